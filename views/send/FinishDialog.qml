import QtQuick
import Pendra

// Sends some or all of one request's collected time, then keeps the request or archives it.
ModalFrame {
    id: root

    property alias requestId: finish.requestId

    signal openCalendar(string id)

    cardWidth: 460

    FinishModel {
        id: finish

        onDone: root.closed()
    }

    DialogHeader {
        visible: finish.exists
        title: "Odeslat čas a uzavřít"
        onClosed: root.closed()
    }

    Column {
        visible: finish.exists
        x: 15
        width: parent.width - 30
        topPadding: 15
        bottomPadding: 15

        // The request as it was when the dialog opened, and its days.
        Item {
            width: parent.width
            height: Math.max(names.implicitHeight, days.height) + 14

            Column {
                id: names

                width: days.x - 9
                Text {
                    width: parent.width
                    text: finish.project
                    color: Theme.text
                    font.pointSize: Theme.pt(13)
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: finish.desc
                    color: Theme.text2
                    font.pointSize: Theme.pt(11)
                    elide: Text.ElideRight
                }
            }
            DayButton {
                id: days

                anchors.right: parent.right
                dayCount: finish.dayCount
                onClicked: root.openCalendar(root.requestId)
            }
        }

        // What goes to the request.
        Item {
            width: parent.width
            height: amount.implicitHeight + 5

            Text {
                anchors.baseline: amountRow.baseline
                text: "ODESLAT NA POŽADAVEK"
                color: Theme.text3
                font.pointSize: Theme.pt(10)
                font.weight: Font.DemiBold
                font.letterSpacing: 10 * .06
            }
            Row {
                id: amountRow

                anchors.right: parent.right
                spacing: 9
                baselineOffset: amount.y + amount.baselineOffset
                Text {
                    anchors.baseline: amount.baseline
                    text: finish.percent + "%"
                    color: Theme.text3
                    font.pointSize: Theme.pt(11)
                }
                Text {
                    id: amount

                    text: finish.amountText
                    color: Theme.accent
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(30)
                    font.weight: Font.DemiBold
                    font.letterSpacing: -30 * .02
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Odeslat na požadavek " + text
                }
            }
        }

        ThemedSlider {
            width: parent.width
            height: 18 + 9
            title: "Odeslat na požadavek"
            from: 0
            to: Math.max(finish.held, 0.0001)
            value: finish.amount
            enabled: !finish.runner.sending
            onMoved: finish.choose(value)
        }

        Item {
            width: parent.width
            height: reset.height + 15

            Text {
                anchors.verticalCenter: resetRow.verticalCenter
                text: "nezalog. " + finish.heldText
                color: Theme.text3
                font.pointSize: Theme.pt(10.5)
            }
            Row {
                id: resetRow

                anchors.right: parent.right
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "zahodí se " + finish.discardedText
                    color: Theme.text3
                    font.pointSize: Theme.pt(10.5)
                }
                KitButton {
                    id: reset

                    text: "Vynulovat"
                    padX: 10
                    padY: 5
                    fontPx: 10.5
                    enabled: !finish.runner.sending
                    onClicked: finish.reset()
                }
            }
        }

        NoteField {
            id: note

            width: parent.width
            enabled: !finish.runner.sending
            focusWhenShown: root.bare
            bottomPadding: 14
        }

        Text {
            visible: finish.runner.error !== ""
            width: parent.width
            bottomPadding: 10
            text: finish.runner.error
            color: Theme.danger
            font.pointSize: Theme.pt(11)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Row {
            id: buttons

            width: parent.width
            spacing: 8

            KitButton {
                id: cancel

                text: "Zrušit"
                padX: 14
                padY: 9
                fontPx: 12
                enabled: !finish.runner.sending
                onClicked: root.closed()
            }
            KitButton {
                id: keep

                visible: finish.keepLabel !== ""
                text: finish.runner.sending ? "Odesílám…" : finish.keepLabel
                padX: 14
                padY: 9
                fontPx: 12
                enabled: !finish.runner.sending
                color: Theme.accentDim
                border.color: Theme.accent
                textColor: Theme.accent
                onClicked: finish.sendAndKeep(note.text)
            }
            KitButton {
                width: buttons.width - cancel.width - (keep.visible ? keep.width + 2 * buttons.spacing : buttons.spacing)
                text: finish.runner.sending ? "Odesílám…" : finish.finishLabel
                padY: 9
                fontPx: 12
                fontWeight: Font.Bold
                enabled: !finish.runner.sending
                color: Theme.accent
                border.width: 0
                textColor: Theme.accentFg
                onClicked: finish.sendAndFinish(note.text)
            }
        }
    }
}
