pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The tray's menu: its items from top to bottom (itemId, text; an empty id is the separator),
// chosen with the mouse, or with the arrow keys and Enter; Escape leaves it. `chosen` gives the
// item's id, or "" when the menu was left.
Window {
    id: root

    property QtObject items  // a list model
    property int current: -1  // the item under the pointer or the keyboard

    signal chosen(string id)

    // Not a popup: Qt leaves popups out of what accessibility tools see. Out of the window manager's
    // hands all the same, above everything; the pointer and the keys are grabbed while it is open.
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.BypassWindowManagerHint | Qt.WindowStaysOnTopHint | Qt.NoDropShadowWindowHint
    color: Theme.surfaceSolid
    width: Math.max(200, list.implicitWidth) + 2
    height: list.implicitHeight + 2
    title: "Pendra — nabídka"

    // The next item in that direction, past the separators; the first or the last from none.
    function step(direction: int) {
        const count = entries.count
        let i = current
        for (let tries = 0; tries < count; ++tries) {
            i = i < 0 ? (direction > 0 ? 0 : count - 1) : (i + direction + count) % count
            if (!entries.itemAt(i).separator) {
                current = i
                return
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.border2
    }

    Column {
        id: list

        x: 1
        y: 1
        topPadding: 4
        bottomPadding: 4
        focus: true

        Keys.onDownPressed: root.step(1)
        Keys.onUpPressed: root.step(-1)
        Keys.onReturnPressed: if (root.current >= 0) root.chosen(entries.itemAt(root.current).itemId) // qmllint disable type
        Keys.onEnterPressed: if (root.current >= 0) root.chosen(entries.itemAt(root.current).itemId) // qmllint disable type
        Keys.onEscapePressed: root.chosen("")

        Repeater {
            id: entries

            model: root.items

            Item {
                id: entry

                required property string itemId
                required property string text
                required property int index
                readonly property bool separator: itemId === ""

                width: Math.max(root.width - 2, label.implicitWidth + 32)
                implicitWidth: label.implicitWidth + 32
                height: separator ? 9 : 28

                Rectangle {
                    visible: entry.separator
                    x: 8
                    y: 4
                    width: entry.width - 16
                    height: 1
                    color: Theme.border2
                }
                Rectangle {
                    visible: !entry.separator && root.current === entry.index
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    radius: 4
                    color: Theme.accentDim
                }
                Text {
                    id: label

                    visible: !entry.separator
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.text
                    color: Theme.text
                    font.pointSize: Theme.pt(13)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !entry.separator
                    hoverEnabled: true
                    onEntered: root.current = entry.index
                    onClicked: root.chosen(entry.itemId)
                }

                Accessible.role: entry.separator ? Accessible.Separator : Accessible.MenuItem
                Accessible.name: entry.text
                Accessible.onPressAction: if (!entry.separator) root.chosen(entry.itemId)
            }
        }
    }
}
