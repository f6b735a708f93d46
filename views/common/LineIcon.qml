import QtQuick
import QtQuick.Shapes
import Pendra

// A simple line drawing on a 24 × 24 grid, scaled to its size: vectors, crisp at every scale.
Item {
    id: root

    property string name  // one of `paths`
    property color stroke: Theme.text3
    property color fill: "transparent"
    property real lineWidth: 2  // in pixels of the drawn size

    implicitWidth: 14
    implicitHeight: 14

    readonly property var paths: ({
        "pin": "M9 3 L15 3 L14 9 L18 13 L6 13 L10 9 Z M12 13 L12 21",
        "open": "M14 4 L20 4 L20 10 M20 4 L11 13 M18 14 L18 20 L4 20 L4 6 L10 6",
        "warning": "M12 3 L22 20 L2 20 Z M12 9 L12 14 M12 17 L12 17.5",
        "calendar": "M4 6 L20 6 L20 20 L4 20 Z M4 10 L20 10 M8 3 L8 7 M16 3 L16 7",
        "trash": "M4 7 L20 7 M9 7 L9 4 L15 4 L15 7 M6 7 L7 20 L17 20 L18 7 M10 11 L10 16 M14 11 L14 16",
        "play": "M7 4 L19 12 L7 20 Z",
        "pause": "M8 5 L8 19 M16 5 L16 19",
        "magnifier": "M10.5 4 A 6.5 6.5 0 1 1 10.49 4 Z M15.5 15.5 L20 20",
        "person": "M12 4 A 4 4 0 1 1 11.99 4 Z M4 20 C 5 15, 19 15, 20 20",
        "menu": "M12 5 L12 5.5 M12 12 L12 12.5 M12 19 L12 19.5",
        "up": "M6 15 L12 9 L18 15",
        "down": "M6 9 L12 15 L18 9",
        "check": "M5 12.5 L10 17 L19 7"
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
