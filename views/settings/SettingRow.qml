import QtQuick
import QtQuick.Layouts
import Pendra

// A setting: its title over a description at the left, its control at the right.
RowLayout {
    id: root

    property string title
    property string description
    default property alias control: holder.data

    spacing: 10

    Column {
        Layout.fillWidth: true
        Text {
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            color: Theme.text
            font.pointSize: Theme.pt(12.5)
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: root.description
            wrapMode: Text.Wrap
            color: Theme.text3
            font.pointSize: Theme.pt(10.5)
        }
    }
    Row {
        id: holder

        Layout.alignment: Qt.AlignVCenter
        spacing: 6
    }
}
