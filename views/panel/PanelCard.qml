pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The panel's content: pause state, totals, the share of every open request, their controls,
// snoozing while nothing is logged, and the way to the add, send and main windows.
Item {
    id: root

    required property PanelController controller
    property bool pinned: controller.pinned

    signal openApp()
    signal openSend()
    signal openAdd()
    signal togglePin()

    implicitWidth: 560
    implicitHeight: column.implicitHeight + 12 + 13

    PanelModel {
        id: panel

        shown: root.Window.window !== null && root.Window.window.visible
    }
    SignInWatcher { id: signIn }
    UpdateWatcher {
        id: updates

        period: recheckMs
        Component.onCompleted: start()
    }

    // The frame: no line on top, square top corners, rounded bottom ones.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: -Theme.radius
        // Without a compositor the corners outside the curve would be black.
        radius: Windows.composited ? Theme.radius : 0
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
    }

    HoverHandler {
        onHoveredChanged: {
            if (hovered) {
                root.controller.pointerEntered()
                signIn.recheck()
            } else {
                root.controller.pointerLeft()
            }
        }
    }

    KitButton {
        z: 1
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 4
        width: 18
        height: 18
        radius: 6
        color: root.pinned ? Theme.accentDim : Theme.surface2
        border.color: root.pinned ? Theme.accent : Theme.border2
        tooltip: root.pinned ? "Odepnout — panel se zase skryje po odjetí myší" : "Přišpendlit — panel zůstane otevřený"
        onClicked: root.togglePin()

        LineIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: "pin"
            stroke: root.pinned ? Theme.accent : Theme.text3
            fill: root.pinned ? Theme.accent : "transparent"
        }
    }

    Column {
        id: column

        x: 14
        y: 12
        width: parent.width - 28
        spacing: 11

        UpdateBanner {
            width: parent.width
            visible: updates.version !== ""
            version: updates.version
            busy: updates.busy
            error: updates.error
            onApply: updates.apply()
            onDismiss: updates.dismiss()
        }
        NoticeBanner {
            width: parent.width
            visible: signIn.loggedIn === false
            title: "Nejsi přihlášen(a)"
            description: "Bez přihlášení přes Google se neloguje čas ani nejdou přidávat požadavky."
            error: signIn.error
            actionText: signIn.busy ? "Přihlašuji…" : "Přihlásit se"
            actionTooltip: "Otevře přihlášení přes Google v prohlížeči"
            busy: signIn.busy
            onAction: {
                root.controller.hide()
                signIn.login()
            }
        }

        NoticeBanner {
            width: parent.width
            visible: root.controller.schemeRegistered === false
            title: "Protokol pendra:// není zaregistrovaný"
            description: "Bez něj nelze Pendra otevírat z jiných aplikací (např. z Kvarna)."
            error: root.controller.schemeError
            actionText: root.controller.schemeBusy ? "Registruji…" : "Zaregistrovat"
            actionTooltip: "Nastaví Pendru jako výchozí aplikaci pro odkazy pendra:// v tomto uživatelském účtu (xdg-mime) — práva správce nejsou potřeba"
            busy: root.controller.schemeBusy
            onAction: root.controller.registerScheme()
        }

        // The status row, with room on the right for the pin.
        Item {
            width: parent.width - 22
            height: Math.max(totalText.implicitHeight, dot.height)

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                StatusDot {
                    id: dot

                    anchors.verticalCenter: parent.verticalCenter
                    paused: panel.paused
                    dotColor: Theme.tokenColor(panel.statusColor)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.statusLabel
                    color: Theme.tokenColor(panel.statusColor)
                    font.pointSize: Theme.pt(11)
                    font.weight: Font.DemiBold
                    font.letterSpacing: .02 * 11
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Text {
                    id: totalText

                    text: panel.total
                    color: Theme.text
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(22)
                    font.weight: Font.DemiBold
                    font.letterSpacing: -.02 * 22
                    HoverTip {
                        host: totalText
                        text: "Celkem nezalogováno — aktivní i pozastavené požadavky"
                        shown: totalHover.hovered
                    }
                    HoverHandler { id: totalHover }
                }
                Text {
                    id: activeTotal

                    anchors.baseline: totalText.baseline
                    text: "(" + panel.activeTotal + ")"
                    color: Theme.accent
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(12)
                    font.weight: Font.DemiBold
                    HoverTip {
                        host: activeTotal
                        text: "Z toho jen právě aktivní (běžící) požadavky"
                        shown: activeHover.hovered
                    }
                    HoverHandler { id: activeHover }
                }
            }
        }

        // The share bar: one segment per open request, as wide as its share.
        Rectangle {
            id: shareBar

            objectName: "shareBar"
            width: parent.width
            height: 8
            radius: 4
            color: Theme.surface3
            clip: true
            Repeater {
                model: panel.rows
                ShareSegment {
                    required property string dotColor
                    required property bool active
                    required share
                    required property real shareStart

                    barWidth: shareBar.width
                    start: shareStart
                    height: 8
                    color: dotColor
                    opacity: active ? 1 : .4
                }
            }
        }

        Column {
            width: parent.width
            spacing: 4
            visible: panel.rows.count > 0 // qmllint disable type

            Repeater {
                model: panel.rows

                Item {
                    id: row

                    required property string requestId
                    required property string tno
                    required property string dotColor
                    required property bool active
                    required property string firstField
                    required property string otherFields
                    required property string fieldsTooltip
                    required property string held
                    required property string shareText

                    width: parent.width
                    height: 22

                    OpenRequestButton {
                        id: open

                        anchors.verticalCenter: parent.verticalCenter
                        tno: row.tno
                    }
                    Rectangle {
                        id: rowDot

                        anchors.left: open.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: row.dotColor
                        opacity: row.active ? 1 : .4
                    }
                    Row {
                        id: fields

                        anchors.left: rowDot.right
                        anchors.leftMargin: 8
                        anchors.right: controls.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        clip: true
                        Text {
                            id: first

                            width: Math.min(implicitWidth, fields.width)
                            text: row.firstField
                            color: Theme.text
                            font.pointSize: Theme.pt(11)
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Text {
                            width: Math.max(0, Math.min(implicitWidth, fields.width - first.width - 4))
                            visible: text !== ""
                            text: row.otherFields
                            color: Theme.text3
                            font.pointSize: Theme.pt(11)
                            elide: Text.ElideRight
                        }
                        HoverTip {
                            host: fields
                            text: row.fieldsTooltip
                            shown: fieldsHover.hovered
                        }
                        HoverHandler { id: fieldsHover }
                    }
                    Row {
                        id: controls

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.held
                            color: Theme.text2
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(11)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30
                            horizontalAlignment: Text.AlignRight
                            text: row.shareText
                            color: Theme.text3
                            font.pointSize: Theme.pt(10)
                        }
                        KitButton {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.active
                            width: 36
                            height: 17
                            text: "❚❚"
                            tooltip: "Pozastavit"
                            fontPx: 9
                            onClicked: Tracker.pauseRow(row.requestId)
                        }
                        SplitButton {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.active
                            mainText: "▶"
                            mainTooltip: "Spustit"
                            soloTooltip: "Spustit jen tento — pozastavit všechny ostatní aktivní"
                            soloFontPx: 11
                            onMainClicked: Tracker.resumeRow(row.requestId)
                            onSoloClicked: Tracker.soloRow(row.requestId)
                        }
                        KitButton {
                            anchors.verticalCenter: parent.verticalCenter
                            height: 20
                            text: "Hotovo"
                            tooltip: "Hotovo — odeslat a uzavřít"
                            fontPx: 10
                            onClicked: {
                                Windows.openFinish(row.requestId)
                                root.controller.hide()
                            }
                        }
                    }
                }
            }
        }

        // Snoozing the red frame, while nothing is logged.
        Rectangle {
            visible: panel.paused
            width: parent.width
            height: snoozeRow.implicitHeight + 14
            radius: Theme.radiusSm
            color: Qt.rgba(1, 60 / 255, 60 / 255, .1)
            border.color: Qt.rgba(1, 60 / 255, 60 / 255, .3)
            border.width: 1

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Odložit upozornění"
                    color: Theme.danger
                    font.pointSize: Theme.pt(10.5)
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.snoozeCountdown !== ""
                    textFormat: Text.StyledText
                    text: "zbývá <font color=\"" + Theme.idle + "\" face=\"" + Theme.mono + "\">" + panel.snoozeCountdown + "</font>"
                    color: Theme.text2
                    font.pointSize: Theme.pt(10)
                }
            }
            Row {
                id: snoozeRow

                anchors.right: parent.right
                anchors.rightMargin: 9
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Repeater {
                    model: panel.snoozeChoices
                    KitButton {
                        required property int index
                        readonly property int minutes: panel.snoozeChoices[index]
                        text: minutes + "m"
                        fontPx: 10
                        padX: 8
                        padY: 3
                        color: Theme.surface2
                        onClicked: Tracker.snooze(minutes)
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 7

            KitButton {
                id: pauseButton

                text: panel.paused ? "Pokračovat" : "Pauza"
                enabled: !panel.pauseDisabled
                fontPx: 12
                padX: 16
                padY: 8
                color: panel.paused ? Theme.danger : Theme.surface2
                border.color: panel.paused ? Theme.danger : Theme.border2
                textColor: panel.paused ? "white" : Theme.text
                onClicked: Tracker.togglePause()
            }
            KitButton {
                id: addButton

                height: pauseButton.height
                text: "+"
                tooltip: "Přidat požadavek"
                fontPx: 15
                padX: 12
                color: Theme.surface2
                textColor: Theme.text
                onClicked: root.openAdd()
            }
            KitButton {
                height: pauseButton.height
                width: parent.width - pauseButton.width - addButton.width - expandButton.width - 3 * parent.spacing
                text: "Odeslat čas"
                fontPx: 11.5
                color: Theme.accent
                border.width: 0
                textColor: Theme.accentFg
                onClicked: root.openSend()
            }
            KitButton {
                id: expandButton

                height: pauseButton.height
                text: "⤢"
                tooltip: "Rozbalit aplikaci"
                fontPx: 13
                padX: 11
                color: Theme.surface2
                textColor: Theme.text
                onClicked: root.openApp()
            }
        }
    }

    SlideDown {
        id: entering

        target: column
    }
    Component.onCompleted: {
        controller.checkScheme()
        entering.start()
    }
}
