import QtQuick

// Opacity 1 → .45 → 1, forever: live status dots.
SequentialAnimation {
    id: root

    required property Item target
    property int duration: 1600

    loops: Animation.Infinite
    running: true
    NumberAnimation { target: root.target; property: "opacity"; from: 1; to: Theme.pulseLow; duration: root.duration / 2 }
    NumberAnimation { target: root.target; property: "opacity"; from: Theme.pulseLow; to: 1; duration: root.duration / 2 }
}
