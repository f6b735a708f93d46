import QtQuick
import QtQuick.Controls.Basic as Basic
import Pendra

// A 9 px scroll bar with a rounded thumb.
Basic.ScrollBar {
    id: root

    padding: 0
    implicitWidth: orientation === Qt.Vertical ? 9 : 0
    implicitHeight: orientation === Qt.Horizontal ? 9 : 0
    minimumSize: .08
    policy: size < 1 ? Basic.ScrollBar.AsNeeded : Basic.ScrollBar.AlwaysOff

    background: Item {}
    contentItem: Rectangle {
        implicitWidth: 9
        implicitHeight: 9
        radius: 6
        color: Theme.border2
        opacity: root.active || root.hovered ? 1 : .75
    }
}
