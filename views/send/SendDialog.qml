pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// Sends the collected time of every open request at once: which requests, and how much of each.
ModalFrame {
    id: root

    signal openCalendar(string id)

    cardWidth: 800

    SendModel {
        id: send

        onDone: root.closed()
    }

    DialogHeader {
        id: header

        title: "Odeslat zalogovaný čas"
        onClosed: root.closed()
    }

    Flickable {
        id: body

        width: parent.width
        // What the card leaves between the header and the footer; the rest scrolls.
        height: Math.max(0, Math.min(content.implicitHeight, root.maxCardHeight - 2 * Theme.bw - header.height
                                                              - (errorLine.visible ? errorLine.height : 0) - footerBar.height))
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ThemedScrollBar { flickable: body }
        StepWheel { flickable: body }

        Column {
            id: content

            x: 15
            width: body.width - 30
            topPadding: 15
            bottomPadding: 15

            SplitBar { width: parent.width }

            Item {
                width: parent.width
                height: sums.implicitHeight + 14
                Text {
                    id: sums

                    textFormat: Text.StyledText
                    text: "k odeslání <b><font color=\"" + Theme.accent + "\">" + send.toSend + "</font></b>"
                    color: Theme.text3
                    font.pointSize: Theme.pt(10.5)
                }
                Text {
                    anchors.right: parent.right
                    textFormat: Text.StyledText
                    text: "zahodí se <b><font color=\"" + Theme.danger + "\">" + send.discarded + "</font></b>"
                    color: Theme.text3
                    font.pointSize: Theme.pt(10.5)
                }
            }

            NoteField {
                id: note

                width: parent.width
                enabled: !send.runner.sending
                bottomPadding: 14
            }

            Item {
                width: parent.width
                height: reset.height + 13

                KitCheckBox {
                    anchors.verticalCenter: reset.verticalCenter
                    text: "Zahrnout vše"
                    checked: send.allIncluded
                    onClicked: send.toggleAll()
                }
                KitButton {
                    id: reset

                    anchors.right: parent.right
                    text: "Vynulovat"
                    padX: 11
                    padY: 6
                    onClicked: send.resetAll()
                }
            }

            Column {
                width: parent.width
                spacing: 6

                Repeater {
                    // A tick changes the rows' figures, never their delegates (a slider being
                    // dragged stays).
                    model: send.rows
                    Rectangle {
                        id: row

                        required property string requestId
                        required property string project
                        required property string desc
                        required property string dotColor
                        required property bool active
                        required property int dayCount
                        required property real held
                        required property string heldText
                        required property real amount
                        required property string amountText
                        required property string discardedText
                        required property bool include

                        width: parent.width
                        implicitHeight: lines.implicitHeight + 18
                        radius: Theme.radiusSm
                        color: Theme.surface2
                        border.color: Theme.border
                        opacity: include ? 1 : .5

                        Column {
                            id: lines

                            x: 11
                            y: 9
                            width: row.width - 22
                            spacing: 7

                            Row {
                                width: parent.width
                                spacing: 9

                                KitCheckBox {
                                    anchors.verticalCenter: parent.verticalCenter
                                    checked: row.include
                                    name: "Zahrnout " + row.project
                                    onClicked: send.setIncluded(row.requestId, !row.include)
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 9
                                    height: 9
                                    radius: 4.5
                                    color: row.dotColor
                                }
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - x - rowEnd.width - parent.spacing
                                    Text {
                                        width: parent.width
                                        text: row.project
                                        color: Theme.text
                                        font.pointSize: Theme.pt(12)
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        width: parent.width
                                        text: row.desc
                                        color: Theme.text2
                                        font.pointSize: Theme.pt(10.5)
                                        elide: Text.ElideRight
                                    }
                                }
                                Row {
                                    id: rowEnd

                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 9

                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        textFormat: Text.StyledText
                                        text: "celkem <font face=\"" + Theme.mono + "\" color=\""
                                              + (row.active ? Theme.text : Theme.text3) + "\">"
                                              + row.heldText + "</font>"
                                        color: Theme.text3
                                        font.pointSize: Theme.pt(10)
                                    }
                                    DayButton {
                                        anchors.verticalCenter: parent.verticalCenter
                                        dayCount: row.dayCount
                                        onClicked: root.openCalendar(row.requestId)
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 70
                                        horizontalAlignment: Text.AlignRight
                                        text: row.amountText
                                        color: Theme.accent
                                        font.family: Theme.mono
                                        font.pointSize: Theme.pt(14)
                                        font.weight: Font.DemiBold
                                    }
                                    Column {
                                        spacing: 4
                                        KitButton {
                                            text: "Odeslat & Pokračovat"
                                            padX: 10
                                            padY: 4
                                            fontPx: 10.5
                                            enabled: row.include && !send.runner.sending
                                            disabledOpacity: row.include ? .45 : .5
                                            onClicked: send.sendRow(row.requestId, false, note.text)
                                        }
                                        KitButton {
                                            text: "Odeslat & Archivovat"
                                            padX: 10
                                            padY: 4
                                            fontPx: 10.5
                                            enabled: row.include && !send.runner.sending
                                            disabledOpacity: row.include ? .45 : .5
                                            onClicked: send.sendRow(row.requestId, true, note.text)
                                        }
                                    }
                                }
                            }
                            Row {
                                width: parent.width
                                spacing: 9
                                ThemedSlider {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 90 - parent.spacing
                                    title: "Odeslat z " + row.project
                                    from: 0
                                    to: row.held
                                    value: row.amount
                                    enabled: row.include
                                    onMoved: send.choose(row.requestId, value)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 90
                                    horizontalAlignment: Text.AlignRight
                                    text: "zahodí " + row.discardedText
                                    color: Theme.danger
                                    font.pointSize: Theme.pt(9.5)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: errorLine

        visible: send.runner.error !== ""
        width: parent.width
        height: error.implicitHeight + 16
        color: Theme.surface2
        Rectangle { width: parent.width; height: 1; color: Theme.border }
        Text {
            id: error

            x: 15
            y: 8
            width: parent.width - 30
            text: send.runner.error
            color: Theme.danger
            font.pointSize: Theme.pt(11)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        id: footerBar

        width: parent.width
        height: footer.implicitHeight + 26
        color: Theme.surface2
        Rectangle { width: parent.width; height: 1; color: Theme.border }

        Text {
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.StyledText
            text: "Odešle se <b><font face=\"" + Theme.mono + "\" color=\"" + Theme.text + "\">" + send.toSend
                  + "</font></b> · " + send.included + " požadavků"
            color: Theme.text3
            font.pointSize: Theme.pt(11)
        }
        Row {
            id: footer

            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9

            KitButton {
                text: "Zrušit"
                padX: 14
                padY: 8
                fontPx: 12
                enabled: !send.runner.sending
                onClicked: root.closed()
            }
            KitButton {
                width: Math.max(176, implicitWidth)
                text: send.runner.sending ? "Odesílám…" : "Odeslat & Pokračovat"
                padX: 16
                padY: 8
                fontPx: 12
                enabled: !send.runner.sending
                color: Theme.accentDim
                border.color: Theme.accent
                textColor: Theme.accent
                onClicked: send.sendAll(false, note.text)
            }
            KitButton {
                width: Math.max(176, implicitWidth)
                text: send.runner.sending ? "Odesílám…" : "Odeslat & Archivovat"
                padX: 16
                padY: 8
                fontPx: 12
                fontWeight: Font.Bold
                enabled: !send.runner.sending
                color: Theme.accent
                border.width: 0
                textColor: Theme.accentFg
                onClicked: send.sendAll(true, note.text)
            }
        }
    }
}
