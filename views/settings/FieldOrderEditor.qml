import QtQuick
import QtQuick.Layouts
import Pendra

// The order and visibility of the request fields: up, down and a switch per field.
Column {
    id: root

    required property var fields  // [{label, show, main}]
    property bool highlightFirst: false

    signal moved(int index, int delta)
    signal toggled(int index)

    spacing: 5

    Repeater {
        model: root.fields.length
        Rectangle {
            id: row

            required property int index
            readonly property var modelData: root.fields[index] || ({label: "", show: false, main: false})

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
                    text: row.modelData.label
                    color: row.modelData.show ? Theme.text : Theme.text3
                    font.pointSize: Theme.pt(12)
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    visible: root.highlightFirst && row.modelData.main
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
                Repeater {
                    model: [{delta: -1, tooltip: "Posunout nahoru", icon: "up"}, {delta: 1, tooltip: "Posunout dolů", icon: "down"}]
                    KitButton {
                        required property var modelData
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 17
                        radius: 5
                        tooltip: modelData.tooltip
                        enabled: modelData.delta < 0 ? row.index > 0 : row.index < root.fields.length - 1
                        disabledOpacity: .3
                        onClicked: root.moved(row.index, modelData.delta)
                        LineIcon {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            name: parent.modelData.icon
                            stroke: Theme.text2
                        }
                    }
                }
                ToggleSwitch {
                    size: "sm"
                    on: row.modelData.show
                    title: row.modelData.show ? "Skrýt" : "Zobrazit"
                    onChanged: root.toggled(row.index)
                }
            }
        }
    }
}
