import QtQuick
import Pendra

// The pause state's dot: its colour with a ring, pulsing while time is logged.
Rectangle {
    id: root

    property bool paused: false
    property color dotColor: Theme.accent

    width: 14
    height: 14
    radius: 7
    color: paused ? Qt.rgba(1, 93 / 255, 93 / 255, .2) : Theme.accentDim
    opacity: pulse.value

    Rectangle {
        id: dot

        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: root.dotColor
    }
    // Only while someone can see it.
    readonly property bool seen: root.visible && root.Window.window !== null && root.Window.window.visible

    Pulse {
        id: pulse

        running: !root.paused && root.seen
    }
}
