pragma ComponentBehavior: Bound
import QtQuick

// One of the ten windows; its label selects the view it shows.
Window {
    id: root

    required property string label

    color: "transparent"

    Text {
        anchors.centerIn: parent
        text: root.label
        color: "#eef1f4"
        font.pixelSize: 11
    }
}
