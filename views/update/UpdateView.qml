import QtQuick
import Pendra

// Offers a newer version once per start: the window shows itself, centred, only with an offer.
Item {
    id: root

    UpdateWatcher {
        id: watcher

        onVersionChanged: if (version !== "") Qt.callLater(root.offerArrived)
    }
    Component.onCompleted: watcher.start()

    readonly property bool offered: watcher.version !== ""

    function offerArrived(): void {
        Placement.placeCentered(content)
        App.showWindow(WindowId.Update)
        root.forceActiveFocus()
    }
    function recentre(): void {
        Placement.placeCentered(content)
    }
    function close(): void {
        App.hideWindow(WindowId.Update)
        watcher.dismiss()
    }

    Keys.onEscapePressed: if (!watcher.busy) root.close()
    focus: true

    // The page: 1 px and empty without an offer, the dialog's size with one. The dialog is built
    // only for an offer: most starts have none.
    Item {
        id: content

        width: frame.item ? frame.item.implicitWidth : 1
        height: frame.item ? frame.item.implicitHeight : 1
        onHeightChanged: if (root.offered) Qt.callLater(root.recentre)

        Loader {
            id: frame

            active: root.offered
            sourceComponent: UpdateDialog {
                version: watcher.version
                busy: watcher.busy
                error: watcher.error
                onApply: watcher.apply()
                onPostpone: root.close()
            }
        }
    }
}
