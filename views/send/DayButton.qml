import QtQuick
import Pendra

// Opens the day calendar of a request: a calendar icon and the number of its days.
KitButton {
    id: root

    property int dayCount

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 8
    text: ""
    tooltip: "Rozložení do dní"
    color: Theme.surface2
    Accessible.name: "Rozložení do dní"

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 5
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: "calendar"
            stroke: Theme.text2
        }
        Text {
            text: root.dayCount + " dní"
            color: Theme.text2
            font.pointSize: Theme.pt(10)
            font.weight: Font.DemiBold
        }
    }
}
