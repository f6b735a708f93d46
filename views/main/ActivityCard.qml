import QtQuick
import QtQuick.Layouts
import Pendra

// Idle, away or pause time not yet decided on: apply a share of it to the active requests, keep or
// drop it, or correct it per day. A new card starts at 100 %.
Rectangle {
    id: root

    required property activityCard card
    required property color tint       // the kind's colour
    required property string title     // "Nečinnost", "Mimo PC", "Pauza"
    required property string subtitle
    required property string verb      // "odečíst" or "přidat"
    required property string sign      // "−" or "+"
    required property string mainText
    required property color mainTextColor
    required property string secondText
    property bool pulsing: false
    property bool mainEnabled: true
    property string mainTooltip

    signal applied(real amount)
    signal dismissed()
    signal openDays()

    required property MainModel model
    readonly property real amount: model.amount(slider.value, card.total)

    implicitHeight: flow.implicitHeight + 20
    radius: Theme.radiusSm
    color: Qt.rgba(tint.r, tint.g, tint.b, .1)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, .32)
    border.width: 1

    Flow {
        id: flow

        x: 13
        y: 10
        width: parent.width - 26
        spacing: 14

        Row {
            id: heading

            spacing: 8
            height: Math.max(implicitHeight, mainButton.height)
            Rectangle {
                id: dot

                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.tint
                opacity: pulse.value
                Pulse {
                    id: pulse
                    duration: 1400
                    running: root.pulsing
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.StyledText
                text: root.title + " <font color=\"" + root.tint + "\" face=\"" + Theme.mono + "\">" + root.card.totalText + "</font>"
                color: Theme.text
                font.pointSize: Theme.pt(12)
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.subtitle
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
        }

        // The share to apply.
        RowLayout {
            width: Math.max(180, flow.width - heading.width - buttons.width - 2 * flow.spacing)
            height: heading.height
            spacing: 8
            Text {
                text: root.verb
                color: Theme.text3
                font.pointSize: Theme.pt(10.5)
            }
            ThemedSlider {
                id: slider

                Layout.fillWidth: true
                implicitHeight: 14
                from: 0
                to: 100
                stepSize: 1
                value: 100
                title: root.title + " — " + root.verb + " (%)"
            }
            Text {
                Layout.preferredWidth: 60
                horizontalAlignment: Text.AlignRight
                text: root.sign + Tracker.clock(root.amount)
                color: root.tint
                font.family: Theme.mono
                font.pointSize: Theme.pt(11)
            }
        }

        Row {
            id: buttons

            spacing: 6
            KitButton {
                width: 32
                height: 28
                tooltip: "Rozdělení po dnech — upravit nebo smazat"
                textColor: Theme.text2
                onClicked: root.openDays()
                LineIcon {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    name: "calendar"
                    stroke: Theme.text2
                }
                // The number of days holding time, from two days on.
                Rectangle {
                    visible: root.card.dayCount > 1
                    x: parent.width - width + 5
                    y: -5
                    width: Math.max(14, badge.implicitWidth + 6)
                    height: 14
                    radius: 7
                    color: root.tint
                    Text {
                        id: badge

                        anchors.centerIn: parent
                        text: root.card.dayCount
                        color: root.mainTextColor
                        font.pointSize: Theme.pt(9)
                        font.bold: true
                    }
                }
            }
            KitButton {
                id: mainButton

                text: root.mainText
                tooltip: root.mainTooltip
                enabled: root.mainEnabled
                disabledOpacity: .5
                fontPx: 11
                padX: 11
                padY: 6
                color: root.tint
                border.width: 0
                textColor: root.mainTextColor
                onClicked: root.applied(root.amount)
            }
            KitButton {
                height: mainButton.height
                text: root.secondText
                fontPx: 11
                padX: 11
                onClicked: root.dismissed()
            }
        }
    }
}
