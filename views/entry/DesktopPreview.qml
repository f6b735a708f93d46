pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Pendra

// The fallback view: a mock desktop with the strip along its top.
Item {
    id: root

    // The desk: an elliptic radial gradient, 150 % of the width by 110 % of the height, centred
    // above the top edge. A circular gradient drawn in a space squashed to the ellipse's proportions.
    Shape {
        id: desk

        readonly property real squash: 1.1 * root.height / (1.5 * Math.max(1, root.width))

        width: root.width
        height: root.height / Math.max(1e-6, squash)
        transform: Scale { yScale: desk.squash }

        ShapePath {
            strokeColor: "transparent"
            strokeWidth: 0
            fillGradient: RadialGradient {
                centerX: desk.width / 2
                centerY: -.2 * desk.height
                centerRadius: 1.5 * desk.width
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Theme.deskFrom }
                GradientStop { position: 1; color: Theme.deskTo }
            }
            startX: 0
            startY: 0
            PathLine { x: desk.width; y: 0 }
            PathLine { x: desk.width; y: desk.height }
            PathLine { x: 0; y: desk.height }
            PathLine { x: 0; y: 0 }
        }
    }

    MockWindow { x: root.width * .07; y: root.height * .24; width: root.width * .38; height: root.height * .42; opacity: .5 }
    MockWindow { x: root.width * (1 - .09 - .30); y: root.height * .38; width: root.width * .30; height: root.height * .40; opacity: .4 }

    Item {
        id: band

        z: 90
        width: root.width
        height: strip.height
        StripView {
            id: strip
            anchors.horizontalCenter: parent.horizontalCenter
        }
        HoverHandler { id: bandHover }
    }

    // The panel hangs from the top edge while the pointer is over the band or the card, or while pinned.
    PanelController { id: panelState }
    PanelCard {
        id: card

        z: 91
        anchors.horizontalCenter: parent.horizontalCenter
        width: implicitWidth
        height: implicitHeight
        visible: bandHover.hovered || cardHover.hovered || panelState.pinned
        controller: panelState
        onTogglePin: panelState.togglePin()
        // The main window and the send dialog do nothing here; "+" opens the picker over the desk.
        onOpenAdd: picker.active = true
        HoverHandler { id: cardHover }
    }

    Loader {
        id: picker

        anchors.fill: parent
        z: 100
        active: false
        sourceComponent: RequestPicker {
            onClosed: picker.active = false
        }
    }

    Text {
        visible: !card.visible
        anchors.horizontalCenter: parent.horizontalCenter
        y: strip.height + 1
        text: "click-through · najeď myší"
        color: Theme.text3
        opacity: .55
        font.pointSize: Theme.pt(8)
        font.letterSpacing: .08 * 8
        font.capitalization: Font.AllUppercase
    }

    component MockWindow: Rectangle {
        radius: 10
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
    }
}
