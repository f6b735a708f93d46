import QtQuick
import Pendra

// A themed button: its words, or its tooltip when it shows only a symbol, are its accessible name.
Rectangle {
    id: root

    property string text
    property string tooltip
    property real fontPx: 11
    property int fontWeight: Font.DemiBold
    property color textColor: Theme.text2
    property real padX: 9
    property real padY: 0
    property real disabledOpacity: .45

    signal clicked()

    // The hover text, asked for while the pointer is on the button. Asked for here rather than by
    // a HoverTip: a button is in every row of a list, and the tip would be one more object each.
    function showTip() {
        ToolTips.follow(root, hover.containsMouse, root.tooltip)
    }
    onTooltipChanged: showTip()

    implicitWidth: label.implicitWidth + 2 * padX
    implicitHeight: label.implicitHeight + 2 * padY
    radius: Theme.radiusSm
    color: "transparent"
    border.color: Theme.border2
    border.width: Theme.bw
    opacity: enabled ? 1 : disabledOpacity

    Text {
        id: label

        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.family: Theme.font
        font.pointSize: Theme.pt(root.fontPx)
        font.weight: root.fontWeight
    }

    // Hover and clicks from one mouse area: in this Qt a HoverHandler under a resting pointer grows
    // a list of the pointer's at every frame in which something under it moved, and does not empty
    // it while the pointer rests (half a megabyte in half a minute of scrolling the history).
    MouseArea {
        id: hover

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: root.clicked()
        onContainsMouseChanged: root.showTip()
    }

    Accessible.role: Accessible.Button
    Accessible.name: ToolTips.controlName(root.text, root.tooltip)
    Accessible.description: root.tooltip
    Accessible.onPressAction: if (root.enabled) root.clicked()
}
