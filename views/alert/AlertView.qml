import QtQuick
import Pendra

// The blinking red frame round the work area while nothing is logged; it never takes the mouse.
Item {
    id: root

    AlertController {
        id: alert

        area: root
    }

    Item {
        id: frame

        anchors.fill: parent
        visible: alert.due

        // The inner glow: bands fading inwards from the frame, cheap for a software renderer.
        Repeater {
            model: App.composited ? 10 : 0
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: alert.frameWidth + index * 7
                color: "transparent"
                border.width: 7
                border.color: Qt.rgba(1, 60 / 255, 60 / 255, .45 * Math.pow(1 - index / 10, 2) / 3)
            }
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: alert.frameWidth
            border.color: Theme.danger
        }
        RedBlink {
            target: frame
            running: frame.visible
        }
    }
}
