import QtQuick
import Pendra

// One of the ten windows; its label selects the view it shows.
Window {
    id: root

    required property string label
    // The main and settings windows build their views when first shown (most days they never are),
    // and keep them from then on.
    readonly property bool lazy: label === "main" || label === "settings"
    property bool shownOnce: false
    // The shell shows a window only once its view is there.
    readonly property bool hasView: lazy || view.status === Loader.Ready && view.sourceComponent !== pending

    onVisibleChanged: if (visible) shownOnce = true

    // The main window reopens where it was left and answers "cs:reset-positions" even before its
    // view is first built; after the shell has given the window its first size and place.
    MainGeometry { id: mainGeometry }
    Component.onCompleted: if (label === "main") Qt.callLater(() => mainGeometry.attach(root.contentItem))

    color: "transparent"

    // The add and settings windows turn the system's close into their own, so that they are
    // hidden, never destroyed.
    onClosing: (close) => {
        if ((root.label === "add" || root.label === "settings") && view.item) {
            close.accepted = false
            view.item.close()
        }
    }

    Loader {
        id: view

        active: !root.lazy || root.shownOnce
        // The view takes the keys (Escape) from the moment its window is active.
        focus: true
        // The overlays take their content's size; the other windows give theirs to the view.
        anchors.fill: root.label === "strip" || root.label === "panel" ? undefined : parent
        sourceComponent: {
            switch (root.label) {
            case "strip": return stripView
            case "hotspot": return hotspotView
            case "panel": return panelView
            case "alert": return alertView
            case "finish": return finishView
            case "send": return sendView
            case "add": return addView
            case "main": return mainView
            case "settings": return settingsView
            case "update": return updateView
            default: return desktopPreview
            }
        }
    }

    Component { id: stripView; StripView {} }
    Component { id: hotspotView; HotspotView {} }
    Component { id: panelView; PanelView {} }
    Component { id: alertView; AlertView {} }
    Component { id: finishView; DialogView { label: "finish"; dialog: Component { FinishDialog { bare: true } } } }
    Component { id: addView; AddView {} }
    Component { id: sendView; DialogView { label: "send"; dialog: Component { SendDialog { bare: true } } } }
    Component { id: mainView; MainView {} }
    Component { id: settingsView; SettingsView {} }
    Component { id: updateView; UpdateView {} }
    Component { id: desktopPreview; DesktopPreview {} }
    // Windows whose views are not built yet show nothing.
    Component { id: pending; Item {} }
}
