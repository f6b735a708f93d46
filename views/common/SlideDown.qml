import QtQuick

// From opacity 0, 10 px above its place, to its place in 0.14 s, ease-out: the panel card.
ParallelAnimation {
    id: root

    required property Item target

    NumberAnimation { target: root.target; property: "opacity"; from: 0; to: 1; duration: Theme.slidedownMs; easing.type: Easing.OutQuad }
    NumberAnimation { target: root.target; property: "y"; from: -Theme.slidedownOffset; to: 0; duration: Theme.slidedownMs; easing.type: Easing.OutQuad }
}
