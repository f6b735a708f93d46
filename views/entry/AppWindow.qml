import QtQuick
import Pendra

// One of the windows; its id selects the view it shows.
Window {
    id: root

    // A WindowId; none (-1) in the developer's preview, which shows the mock desktop.
    property int windowId: -1
    // The main and settings windows build their views when shown (most days they never are), and
    // release what they built a while after they were closed: kept only while a reopening is likely.
    readonly property bool lazy: windowId === WindowId.Main || windowId === WindowId.Settings
    property int keepClosedViewMs: 15000
    property bool recentlyShown: false
    // The shell shows a window only once its view is there.
    readonly property bool hasView: lazy || view.status === Loader.Ready

    onVisibleChanged: {
        if (visible) {
            release.stop()
            recentlyShown = true
        } else if (lazy) {
            release.restart()
        }
    }
    Timer {
        id: release

        interval: root.keepClosedViewMs
        onTriggered: root.recentlyShown = false
    }

    // The main window reopens where it was left and answers a reset of the positions even before its
    // view is first built; after the shell has given the window its first size and place.
    MainGeometry { id: mainGeometry }
    Component.onCompleted: if (windowId === WindowId.Main) Qt.callLater(() => mainGeometry.attach(root.contentItem)) // qmllint disable type

    color: "transparent"

    // The add and settings windows turn the system's close into their own, so that they are
    // hidden, never destroyed.
    onClosing: (close) => {
        if ((root.windowId === WindowId.Add || root.windowId === WindowId.Settings) && view.item) {
            close.accepted = false
            view.item.close()
        }
    }

    Loader {
        id: view

        active: !root.lazy || root.visible || root.recentlyShown
        // The view takes the keys (Escape) from the moment its window is active.
        focus: true
        // The overlays take their content's size; the other windows give theirs to the view.
        anchors.fill: root.windowId === WindowId.Strip || root.windowId === WindowId.Panel ? undefined : parent
        // Each view is read when its window is made, not with this file: the strip is drawn
        // before the other views have been read.
        Component.onCompleted: {
            switch (root.windowId) {
            case WindowId.Strip: return setSource("../strip/StripView.qml")
            case WindowId.Hotspot: return setSource("../strip/HotspotView.qml")
            case WindowId.Panel: return setSource("../panel/PanelView.qml")
            case WindowId.Alert:
            case WindowId.AlertRight:
            case WindowId.AlertBottom:
            case WindowId.AlertLeft: return setSource("../alert/AlertView.qml", {windowId: root.windowId})
            case WindowId.Finish: return setSource("../send/FinishView.qml")
            case WindowId.Send: return setSource("../send/SendView.qml")
            case WindowId.Add: return setSource("../picker/AddView.qml")
            case WindowId.Main: return setSource("../main/MainView.qml")
            case WindowId.Settings: return setSource("../settings/SettingsView.qml")
            case WindowId.Update: return setSource("../update/UpdateView.qml")
            default: return setSource("DesktopPreview.qml")
            }
        }
    }
}
