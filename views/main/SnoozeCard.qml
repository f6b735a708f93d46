pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// While paused: silence the red frame for a while.
Rectangle {
    id: root

    required property string label      // the pause status
    required property string countdown  // while a snooze runs, else empty
    required property var choices       // minutes

    implicitHeight: flow.implicitHeight + 20
    radius: Theme.radiusSm
    color: Qt.rgba(1, 60 / 255, 60 / 255, .1)
    border.color: Qt.rgba(1, 60 / 255, 60 / 255, .32)
    border.width: 1

    Flow {
        id: flow

        x: 13
        y: 10
        width: parent.width - 26
        spacing: 12

        Row {
            id: left

            spacing: 8
            height: right.height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "❚❚"
                color: Theme.danger
                font.family: Theme.mono
                font.pointSize: Theme.pt(13)
                font.bold: true
                font.letterSpacing: -.5
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                color: Theme.text
                font.pointSize: Theme.pt(12)
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.countdown !== ""
                textFormat: Text.StyledText
                text: "upozornění odloženo · zbývá <font color=\"" + Theme.idle + "\" face=\"" + Theme.mono + "\">" + root.countdown + "</font>"
                color: Theme.text2
                font.pointSize: Theme.pt(11)
            }
        }
        // Pushed to the end of the line when it fits there.
        Item {
            width: Math.max(0, flow.width - left.width - right.width - 2 * flow.spacing)
            height: 1
            visible: width > 0
        }
        Row {
            id: right

            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "odložit upozornění"
                color: Theme.text3
                font.pointSize: Theme.pt(10.5)
            }
            Repeater {
                model: root.choices
                KitButton {
                    required property int index
                    readonly property int minutes: root.choices[index]
                    text: minutes + "m"
                    fontPx: 11
                    padX: 10
                    padY: 5
                    color: Theme.surface2
                    onClicked: Tracker.snooze(minutes)
                }
            }
        }
    }
}
