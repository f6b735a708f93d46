import QtQuick
import Pendra

// A 15 px check box in the accent colour, with its words after it when it has any; a click asks
// for the opposite state, the owner decides.
Row {
    id: root

    property bool checked: false
    property string text
    property string name: text  // its accessible name

    signal clicked()

    spacing: 7
    opacity: enabled ? 1 : .5

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 15
        height: 15
        radius: 3
        color: root.checked ? Theme.accent : "transparent"
        border.width: 1
        border.color: root.checked ? Theme.accent : Theme.border2

        LineIcon {
            anchors.centerIn: parent
            visible: root.checked
            width: 11
            height: 11
            name: "check"
            stroke: Theme.accentFg
            lineWidth: 2.2
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text !== ""
        text: root.text
        color: Theme.text2
        font.pointSize: Theme.pt(11)
        font.weight: Font.DemiBold
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.clicked()
    }

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.name
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()
}
