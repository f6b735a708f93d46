import QtQuick
import Pendra

// A small upper-case heading followed by a line that fills the rest of the row.
Item {
    id: root

    property string text

    implicitHeight: label.implicitHeight
    implicitWidth: label.implicitWidth

    Text {
        id: label

        text: root.text.toUpperCase()
        color: Theme.text3
        font.pointSize: Theme.pt(10)
        font.weight: Font.DemiBold
        font.letterSpacing: 10 * .08
        Accessible.role: Accessible.Heading
        Accessible.name: root.text
    }
    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: label.verticalCenter
        height: 1
        color: Theme.border
    }
}
