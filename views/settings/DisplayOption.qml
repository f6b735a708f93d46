import QtQuick
import QtQuick.Layouts
import Pendra

// One display to put the strip and the panel on: a radio mark, its label and name, and on a named
// display the edge it uses there.
Rectangle {
    id: root

    property bool chosen: false
    property bool selectable: true
    property string title
    property string description
    property bool small: false    // a display's row rather than the automatic choice
    property string anchor        // "top" or "bottom"; empty: no edge switch

    signal choose()
    signal anchorChosen(string value)

    implicitHeight: layout.implicitHeight + 16
    radius: Theme.radiusSm
    color: chosen ? Theme.surface2 : "transparent"
    border.color: chosen ? Theme.accent : Theme.border
    border.width: 1

    RowLayout {
        id: layout

        x: 11
        y: 8
        width: parent.width - 22
        spacing: 10

        Item {
            id: choice

            Layout.fillWidth: true
            implicitHeight: texts.implicitHeight
            opacity: root.selectable ? 1 : .5
            RadioMark {
                id: mark

                anchors.verticalCenter: parent.verticalCenter
                on: root.chosen
            }
            Column {
                id: texts

                anchors.left: mark.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                Text {
                    width: parent.width
                    text: root.title
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pointSize: Theme.pt(12.5)
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    text: root.description
                    elide: Text.ElideRight
                    wrapMode: root.small ? Text.NoWrap : Text.Wrap
                    color: Theme.text3
                    font.pointSize: Theme.pt(root.small ? 10 : 10.5)
                }
            }
            HoverHandler { cursorShape: root.selectable ? Qt.PointingHandCursor : Qt.ForbiddenCursor }
            TapHandler {
                enabled: root.selectable
                onTapped: root.choose()
            }
            Accessible.role: Accessible.RadioButton
            Accessible.name: root.title
            Accessible.checkable: true
            Accessible.checked: root.chosen
            Accessible.onPressAction: if (root.selectable) root.choose()
        }
        SegmentedControl {
            visible: root.anchor !== ""
            title: "Okraj — " + root.title
            value: root.anchor
            options: ListModel {
                ListElement { value: "top"; label: "Nahoře" }
                ListElement { value: "bottom"; label: "Dole" }
            }
            onChanged: (value) => root.anchorChosen(value)
        }
    }
}
