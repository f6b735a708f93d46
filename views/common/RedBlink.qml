import QtQuick

// Opacity .15 → .95 → .15 in 1.05 s, ease-in-out, forever: the alert frame.
SequentialAnimation {
    id: root

    required property Item target

    loops: Animation.Infinite
    running: true
    NumberAnimation { target: root.target; property: "opacity"; from: Theme.redblinkLow; to: Theme.redblinkHigh; duration: Theme.redblinkMs / 2; easing.type: Easing.InOutQuad }
    NumberAnimation { target: root.target; property: "opacity"; from: Theme.redblinkHigh; to: Theme.redblinkLow; duration: Theme.redblinkMs / 2; easing.type: Easing.InOutQuad }
}
