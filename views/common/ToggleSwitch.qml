import QtQuick
import Pendra

// An on/off switch; a click asks for the opposite value, the owner decides.
Rectangle {
    id: root

    property bool on: false
    property string size: "md"  // or "sm"
    property string title  // its accessible name and tooltip

    signal changed(bool value)

    readonly property bool small: size === "sm"
    readonly property real knobSize: small ? 11 : 18
    readonly property real inset: (height - knobSize) / 2

    implicitWidth: small ? 28 : 42
    implicitHeight: small ? 15 : 23
    radius: height / 2
    color: on ? Theme.accent : Theme.border2
    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.InOutQuad } }

    Rectangle {
        x: root.on ? root.width - root.inset - width : root.inset
        y: root.inset
        width: root.knobSize
        height: root.knobSize
        radius: width / 2
        color: "white"
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

        Rectangle {  // its shadow: 0 1px 2px
            z: -1
            y: 1
            width: parent.width
            height: parent.height
            radius: width / 2
            color: Qt.rgba(0, 0, 0, .35)
            scale: 1 + 2 / parent.width
        }
    }

    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.changed(!root.on)
    }
    HoverTip {
        host: root
        text: root.title
        shown: hover.hovered && root.title !== ""
    }

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.on
    Accessible.onPressAction: root.changed(!root.on)
    Accessible.onToggleAction: root.changed(!root.on)
}
