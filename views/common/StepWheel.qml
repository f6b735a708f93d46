import QtQuick

// A wheel step moves its flickable at once by a few lines, as a desktop's lists do: the
// toolkit's eased flick would repaint the whole view at every frame for as long as the wheel
// turns (a quarter of a core over a long history). A touchpad moves it by its own pixels.
WheelHandler {
    id: root

    required property Flickable flickable
    readonly property real lineHeight: 20

    target: null
    onWheel: (event) => {
        const pixels = event.pixelDelta.y !== 0 ? event.pixelDelta.y
                                                : event.angleDelta.y / 120 * Qt.styleHints.wheelScrollLines * lineHeight
        const top = flickable.originY
        const bottom = top + Math.max(0, flickable.contentHeight - flickable.height)
        flickable.contentY = Math.max(top, Math.min(bottom, flickable.contentY - pixels))
    }
}
