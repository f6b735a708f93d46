import QtQuick
import Pendra

// A warning with an action: not signed in, the link scheme not registered.
Rectangle {
    id: root

    property string title
    property string description
    property string error
    property string actionText
    property string actionTooltip
    property bool busy: false

    signal action()

    implicitHeight: Math.max(texts.implicitHeight, button.implicitHeight) + 20
    radius: Theme.radiusSm
    color: Qt.rgba(1, 176 / 255, 32 / 255, .12)
    border.color: Qt.rgba(1, 176 / 255, 32 / 255, .5)
    border.width: 1

    LineIcon {
        id: icon

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        name: "warning"
        stroke: Theme.accent
    }
    Column {
        id: texts

        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: button.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: root.title
            color: Theme.text
            font.pointSize: Theme.pt(11.5)
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: root.description
            color: Theme.text2
            font.pointSize: Theme.pt(10)
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }
        Text {
            visible: root.error !== ""
            topPadding: 3
            width: parent.width
            text: root.error
            color: Theme.danger
            font.pointSize: Theme.pt(10)
            wrapMode: Text.Wrap
        }
    }
    KitButton {
        id: button

        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.actionText
        tooltip: root.actionTooltip
        enabled: !root.busy
        disabledOpacity: .6
        padX: 13
        padY: 8
        fontPx: 11
        fontWeight: Font.Bold
        color: Theme.accent
        border.width: 0
        textColor: Theme.accentFg
        onClicked: root.action()
    }
}
