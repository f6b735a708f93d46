pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The blinking red frame round the work area while nothing is logged; it never takes the mouse.
// The frame is four windows, one along each edge; each draws the whole frame where the work area
// lies in its coordinates and shows its edge's part. The frame and its glow are thin strips, never
// an item over the whole screen: the blink then repaints only them.
Item {
    id: root

    required property int windowId

    AlertController {
        id: alert

        area: root
        window: root.windowId
    }

    Item {
        id: frame

        x: alert.workArea.x
        y: alert.workArea.y
        width: alert.workArea.width
        height: alert.workArea.height
        visible: alert.due

        // With a compositing manager the window's own opacity blinks: the compositor blends it and
        // nothing is repainted; the windows are only the band along the edges. Without one,
        // transparent pixels show as their colour over black, so the frame is drawn opaque in the
        // colour it would show: it covers what it repaints, and no step has to clear the window
        // beneath it first. A platform without window opacity (Wayland) composites, but the
        // frame's colour carries the blink.
        readonly property real level: blink.value
        readonly property bool windowBlinks: Windows.composited && Windows.windowOpacity
        readonly property real drawnLevel: windowBlinks ? 1 : level

        Binding {
            target: root.Window.window
            property: "opacity"
            value: frame.level
            when: frame.windowBlinks && root.Window.window !== null
        }

        // The inner glow: bands fading inwards from the frame, cheap for a software renderer.
        Repeater {
            model: Windows.composited ? 10 : 0
            Ring {
                required property int index
                inset: alert.frameWidth + index * alert.glowWidth / 10
                thickness: alert.glowWidth / 10
                color: Qt.rgba(1, 60 / 255, 60 / 255, .45 * Math.pow(1 - index / 10, 2) / 3)
            }
        }
        Ring {
            inset: 0
            thickness: alert.frameWidth
            color: Qt.rgba(Theme.danger.r * frame.drawnLevel, Theme.danger.g * frame.drawnLevel, Theme.danger.b * frame.drawnLevel, 1)
        }
        // Four steps a cycle (low, half, high, half) read as the blink; each step costs a repaint
        // of the frame when the compositor does not blend it.
        Pulse {
            id: blink

            from: Theme.redblinkLow
            to: Theme.redblinkHigh
            duration: Theme.redblinkMs
            easeInOut: true
            framesPerSecond: 4000 / Theme.redblinkMs
            running: frame.visible
        }
    }

    // A band of that thickness, `inset` from the window's edges: four strips that do not overlap.
    component Ring: Item {
        id: ring

        property real inset
        property real thickness
        property color color

        anchors.fill: parent
        Rectangle { x: ring.inset; y: ring.inset; width: ring.width - 2 * ring.inset; height: ring.thickness; color: ring.color }
        Rectangle { x: ring.inset; y: ring.height - ring.inset - ring.thickness; width: ring.width - 2 * ring.inset; height: ring.thickness; color: ring.color }
        Rectangle { x: ring.inset; y: ring.inset + ring.thickness; width: ring.thickness; height: ring.height - 2 * (ring.inset + ring.thickness); color: ring.color }
        Rectangle { x: ring.width - ring.inset - ring.thickness; y: ring.inset + ring.thickness; width: ring.thickness; height: ring.height - 2 * (ring.inset + ring.thickness); color: ring.color }
    }
}
