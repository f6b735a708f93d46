import QtQuick
import Pendra

// Opens the request in the work-log application; the middle button copies its link instead.
// The frame and the icon are one drawing, and one mouse area takes both buttons: lists carry the
// button in every row.
FramedIcon {
    id: root

    required property string tno
    property string tooltip: "Otevřít požadavek v Kvarnu (prostřední tlačítko: zkopírovat odkaz)"

    function showTip() {
        ToolTips.follow(root, pointer.containsMouse, root.tooltip)
    }
    onTooltipChanged: showTip()

    borderColor: Theme.border2
    name: "open"
    stroke: Theme.text3

    MouseArea {
        id: pointer

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.MiddleButton
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => mouse.button === Qt.MiddleButton ? Desktop.copyText(Desktop.requestLinkText(root.tno))
                                                               : Desktop.openRequest(root.tno)
        onContainsMouseChanged: root.showTip()
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip
    Accessible.onPressAction: Desktop.openRequest(root.tno)
}
