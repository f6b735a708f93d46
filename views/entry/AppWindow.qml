import QtQuick
import Pendra

// One of the ten windows; its label selects the view it shows.
Window {
    id: root

    required property string label
    // The shell shows a window only once its view is there.
    readonly property bool hasView: view.status === Loader.Ready && view.sourceComponent !== pending

    color: "transparent"

    Loader {
        id: view

        anchors.fill: root.label === "strip" ? undefined : parent
        sourceComponent: {
            switch (root.label) {
            case "strip": return stripView
            case "hotspot": return hotspotView
            case "panel": case "alert": case "finish": case "send": case "add":
            case "settings": case "update": case "main": return pending
            default: return desktopPreview
            }
        }
    }

    Component { id: stripView; StripView {} }
    Component { id: hotspotView; HotspotView {} }
    Component { id: desktopPreview; DesktopPreview {} }
    // Windows whose views are not built yet show nothing.
    Component { id: pending; Item {} }
}
