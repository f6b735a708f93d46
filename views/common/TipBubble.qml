import QtQuick
import Pendra

// The bubble of a hover text, above its control or below it where there is no room above, and
// inside the window.
Rectangle {
    id: bubble

    required property Item host
    property alias text: label.text
    readonly property point anchor: host.mapToItem(parent, host.width / 2, 0)

    z: 1000
    width: Math.min(label.implicitWidth, parent.width - 8 - 16) + 16
    height: label.implicitHeight + 10
    x: Math.max(4, Math.min(anchor.x - width / 2, parent.width - width - 4))
    y: anchor.y - height - 4 >= 0 ? anchor.y - height - 4 : anchor.y + host.height + 4
    radius: 6
    color: Theme.surfaceSolid
    border.width: 1
    border.color: Theme.border2

    Accessible.role: Accessible.ToolTip
    Accessible.name: label.text

    Text {
        id: label

        x: 8
        y: 5
        width: Math.min(implicitWidth, bubble.parent.width - 8 - 16)
        color: Theme.text
        font.family: Theme.font
        font.pointSize: Theme.pt(11.5)
        wrapMode: Text.Wrap
    }
}
