pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pendra

// The order and visibility of the request fields: up, down and a switch per field.
Column {
    id: root

    required property FieldRows fields
    property bool highlightFirst: false

    spacing: 5

    Repeater {
        model: root.fields
        Rectangle {
            id: row

            required property int index
            required property string label
            required property bool show
            required property bool main

            width: root.width
            height: 30
            radius: Theme.radiusSm
            color: Theme.surface2
            border.color: Theme.border
            border.width: 1

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                Text {
                    text: row.label
                    color: row.show ? Theme.text : Theme.text3
                    font.pointSize: Theme.pt(12)
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    visible: root.highlightFirst && row.main
                    implicitWidth: mainBadge.implicitWidth + 8
                    implicitHeight: mainBadge.implicitHeight + 2
                    radius: 4
                    color: "transparent"
                    border.color: Theme.accent
                    border.width: 1
                    Text {
                        id: mainBadge

                        anchors.centerIn: parent
                        text: "hlavní"
                        color: Theme.accent
                        font.capitalization: Font.AllUppercase
                        font.pointSize: Theme.pt(8.5)
                        font.bold: true
                        font.letterSpacing: .04 * 8.5
                    }
                }
                Item { Layout.fillWidth: true }
                MoveButton {
                    icon: "up"
                    tooltip: "Posunout nahoru"
                    enabled: row.index > 0
                    onClicked: root.fields.move(row.index, -1)
                }
                MoveButton {
                    icon: "down"
                    tooltip: "Posunout dolů"
                    enabled: row.index < root.fields.count - 1 // qmllint disable type
                    onClicked: root.fields.move(row.index, 1)
                }
                ToggleSwitch {
                    size: "sm"
                    on: row.show
                    title: row.show ? "Skrýt" : "Zobrazit"
                    onChanged: root.fields.toggle(row.index)
                }
            }
        }
    }

    component MoveButton: KitButton {
        required property string icon

        Layout.preferredWidth: 22
        Layout.preferredHeight: 17
        radius: 5
        disabledOpacity: .3
        LineIcon {
            anchors.centerIn: parent
            width: 10
            height: 10
            name: parent.icon
            stroke: Theme.text2
        }
    }
}
