import QtQuick
import Pendra

// The top row of a dialog: its title (or a request's names: the title over a subtitle), and "✕"
// to close it.
Item {
    id: root

    property string title
    property string subtitle

    signal closed()

    implicitHeight: Math.max(label.implicitHeight, close.height) + 26
    width: parent ? parent.width : implicitWidth

    Column {
        id: label

        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: close.x - (root.subtitle !== "" ? 9 : 10) - x
        Text {
            width: parent.width
            text: root.title
            color: Theme.text
            font.pointSize: Theme.pt(root.subtitle !== "" ? 13 : 14)
            font.bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            color: Theme.text2
            font.pointSize: Theme.pt(10.5)
            elide: Text.ElideRight
        }
    }
    KitButton {
        id: close

        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 24
        text: "✕"
        tooltip: "Zavřít"
        fontPx: 14
        fontWeight: Font.Normal
        border.width: 0
        textColor: Theme.text2
        onClicked: root.closed()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }
}
