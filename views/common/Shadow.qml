pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The soft shadow under floating surfaces (0 18px 50px in the theme's shadow colour), drawn as a
// few widening rounded layers of falling opacity: no effect pass, no texture, no GPU cost to speak of.
Item {
    id: root

    property Rectangle target  // the shadow takes its corners
    readonly property int layers: 6

    x: target ? target.x : 0
    y: target ? target.y + Theme.shadowY : 0
    width: target ? target.width : 0
    height: target ? target.height : 0
    z: target ? target.z - 1 : 0

    Repeater {
        model: root.layers
        Rectangle {
            required property int index
            // Each layer reaches a further step of the blur and adds its share of the colour.
            readonly property real spread: (index + 1) * Theme.shadowBlur / (2 * root.layers)
            x: -spread
            y: -spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: (root.target ? root.target.radius : 0) + spread
            color: Qt.rgba(Theme.shadowColor.r, Theme.shadowColor.g, Theme.shadowColor.b,
                           Theme.shadowColor.a / (root.layers + 1))
        }
    }
}
