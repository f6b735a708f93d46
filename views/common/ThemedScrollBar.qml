import QtQuick
import Pendra

// A 9 px scroll bar with a rounded thumb over the right edge of its flickable, there only while
// the content is taller than the view. The thumb is dragged; a press on the track brings the
// thumb's middle there.
Item {
    id: root

    required property Flickable flickable
    readonly property real size: flickable.visibleArea.heightRatio
    readonly property real thumbSize: Math.max(size, .08)
    readonly property bool active: area.pressed || flickable.moving

    parent: flickable
    x: flickable.width - width
    z: 1
    width: 9
    height: flickable.height
    visible: size < 1

    Accessible.role: Accessible.ScrollBar
    Accessible.name: "Posuvník"

    // Moves the view so that the thumb's top is at `top` of the track.
    function scrollTo(top) {
        const room = height * (1 - thumbSize)
        const fraction = room > 0 ? Math.max(0, Math.min(1, top / room)) : 0
        flickable.contentY = flickable.originY + fraction * Math.max(0, flickable.contentHeight - flickable.height)
    }

    Rectangle {
        id: thumb

        y: root.size < 1 ? root.flickable.visibleArea.yPosition / (1 - root.size) * (1 - root.thumbSize) * root.height : 0
        width: 9
        height: root.thumbSize * root.height
        radius: 6
        color: Theme.border2
        opacity: root.active || area.containsMouse ? 1 : .75
    }
    MouseArea {
        id: area

        property real grip: 0  // where in the thumb it was taken

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: (mouse) => {
            const onThumb = mouse.y >= thumb.y && mouse.y < thumb.y + thumb.height
            grip = onThumb ? mouse.y - thumb.y : thumb.height / 2
            root.scrollTo(mouse.y - grip)
        }
        onPositionChanged: (mouse) => {
            if (pressed)
                root.scrollTo(mouse.y - grip)
        }
    }
}
