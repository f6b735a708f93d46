import QtQuick
import QtQuick.Shapes
import Pendra

// A simple line drawing on a 24 × 24 grid, scaled to its size: vectors, crisp at every scale.
Item {
    id: root

    property string name  // "pin", "open", "warning"
    property color stroke: Theme.text3
    property color fill: "transparent"
    property real lineWidth: 2  // in pixels of the drawn size

    implicitWidth: 14
    implicitHeight: 14

    readonly property var paths: ({
        "pin": "M9 3 L15 3 L14 9 L18 13 L6 13 L10 9 Z M12 13 L12 21",
        "open": "M14 4 L20 4 L20 10 M20 4 L11 13 M18 14 L18 20 L4 20 L4 6 L10 6",
        "warning": "M12 3 L22 20 L2 20 Z M12 9 L12 14 M12 17 L12 17.5"
    })

    Shape {
        width: 24
        height: 24
        scale: root.width / 24
        transformOrigin: Item.TopLeft
        antialiasing: true

        ShapePath {
            strokeColor: root.stroke
            fillColor: root.fill
            strokeWidth: root.lineWidth * 24 / Math.max(1, root.width)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.paths[root.name] || "" }
        }
    }
}
