pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// One choice of a few, side by side; a click asks for that option's value.
Rectangle {
    id: root

    property string value
    property ListModel options  // of elements with a value and a label
    property string title  // what is being chosen, for accessibility tools

    signal changed(string value)

    implicitWidth: row.implicitWidth + 2
    implicitHeight: row.implicitHeight + 2
    radius: Theme.radiusSm
    color: "transparent"
    border.color: Theme.border2
    border.width: 1
    clip: true
    Accessible.role: Accessible.PageTabList
    Accessible.name: root.title

    Row {
        id: row

        x: 1
        y: 1

        Repeater {
            model: root.options
            Row {
                id: segment

                required property string value
                required property string label
                required property int index
                readonly property bool selected: value === root.value

                Rectangle {
                    visible: segment.index > 0
                    width: 1
                    height: option.height
                    color: Theme.border2
                }
                Item {
                    id: option

                    implicitWidth: label.implicitWidth + 24
                    implicitHeight: label.implicitHeight + 10

                    // The end options round their outer corners inside the frame's.
                    CornerBox {
                        anchors.fill: parent
                        visible: segment.selected
                        fillColor: Theme.accent
                        radius: Theme.radiusSm - 1
                        roundLeft: segment.index === 0
                        roundRight: segment.index === root.options.count - 1
                    }

                    Text {
                        id: label

                        anchors.centerIn: parent
                        text: segment.label
                        color: segment.selected ? Theme.accentFg : Theme.text2
                        font.pointSize: Theme.pt(11.5)
                        font.weight: Font.DemiBold
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: root.changed(segment.value)
                    }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: segment.label
                    Accessible.checkable: true
                    Accessible.checked: segment.selected
                    Accessible.onPressAction: root.changed(segment.value)
                }
            }
        }
    }
}
