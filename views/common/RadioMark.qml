import QtQuick
import Pendra

// The round mark of a chosen or not chosen option; the option row around it takes the input.
Rectangle {
    id: root

    property bool on: false

    implicitWidth: 16
    implicitHeight: 16
    radius: width / 2
    color: "transparent"
    border.width: 2
    border.color: on ? Theme.accent : Theme.border2
    Behavior on border.color { ColorAnimation { duration: 150 } }

    Rectangle {
        anchors.centerIn: parent
        visible: root.on
        width: 8
        height: 8
        radius: 4
        color: Theme.accent
    }
}
