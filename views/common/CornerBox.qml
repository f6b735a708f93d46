import QtQuick
import QtQuick.Shapes
import Pendra

// A box whose left and right corners are rounded apart, with a frame that may leave out its right
// side: the halves of a split button and the ends of a segmented row.
Shape {
    id: root

    property color fillColor: "transparent"
    property color frameColor: "transparent"
    property real frameWidth: 1
    property real radius: Theme.radiusSm
    property bool roundLeft: true
    property bool roundRight: true
    property bool rightFrame: true

    antialiasing: true

    // The outline, drawn through the middle of the frame; open at the right when it has no frame there.
    function outline(closed: bool): string {
        const o = frameWidth / 2
        const w = width - o
        const h = height - o
        // As in CSS, corners never take more than the side they sit on.
        const r = Math.max(0, Math.min(radius, height / 2, roundLeft && roundRight ? width / 2 : width) - o)
        const rl = roundLeft ? r : 0
        const rr = roundRight ? r : 0
        let p = "M " + w + " " + (h - rr)
        p += rr > 0 ? " A " + rr + " " + rr + " 0 0 1 " + (w - rr) + " " + h : ""
        p += " L " + (o + rl) + " " + h
        p += rl > 0 ? " A " + rl + " " + rl + " 0 0 1 " + o + " " + (h - rl) : ""
        p += " L " + o + " " + (o + rl)
        p += rl > 0 ? " A " + rl + " " + rl + " 0 0 1 " + (o + rl) + " " + o : ""
        p += " L " + (w - rr) + " " + o
        p += rr > 0 ? " A " + rr + " " + rr + " 0 0 1 " + w + " " + (o + rr) : ""
        return closed ? p + " Z" : p
    }

    ShapePath {
        strokeColor: "transparent"
        strokeWidth: 0
        fillColor: root.fillColor
        PathSvg { path: root.width > 0 ? root.outline(true) : "" }
    }
    ShapePath {
        strokeColor: root.frameColor
        strokeWidth: root.frameWidth
        fillColor: "transparent"
        PathSvg { path: root.width > 0 ? root.outline(root.rightFrame) : "" }
    }
}
