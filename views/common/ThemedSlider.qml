import QtQuick
import QtQuick.Controls.Basic as Basic
import Pendra

// A range slider: a 4 px track and a 14 px accent thumb with its 3 px ring.
Basic.Slider {
    id: root

    property string title  // its accessible name

    padding: 0
    implicitHeight: 20
    Accessible.name: root.title

    background: Rectangle {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        width: root.availableWidth
        height: 4
        radius: 4
        color: Theme.border2
    }
    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * (root.availableWidth - 14) - 3
        y: root.topPadding + (root.availableHeight - height) / 2
        width: 20
        height: 20
        radius: 10
        color: Theme.accentDim

        Rectangle {
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: 7
            color: Theme.accent
        }
    }
}
