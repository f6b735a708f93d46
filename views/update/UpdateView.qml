// Delegates here read the ids around them. Qt 6.4 cannot make this file's components bound
// (pragma ComponentBehavior: Bound) where a list or a loader makes them, so qmllint's check of
// those reads stays off here.
// qmllint disable unqualified
import QtQuick
import Pendra

// Offers a newer version once per start: the window shows itself, centred, only with an offer.
Item {
    id: root

    UpdateWatcher {
        id: watcher

        onVersionChanged: if (version !== "") Qt.callLater(root.offerArrived) // qmllint disable type
    }
    Component.onCompleted: watcher.start()

    readonly property bool offered: watcher.version !== ""

    function offerArrived(): void {
        Placement.placeCentered(content)
        Windows.showWindow(WindowId.Update)
        root.forceActiveFocus()
    }
    function recentre(): void {
        Placement.placeCentered(content)
    }
    function close(): void {
        Windows.hideWindow(WindowId.Update)
        watcher.dismiss()
    }

    Keys.onEscapePressed: if (!watcher.busy) root.close()
    focus: true

    // The page: 1 px and empty without an offer, the dialog's size with one. The dialog is built
    // only for an offer: most starts have none.
    Item {
        id: content

        width: frame.item ? (frame.item as Item).implicitWidth : 1
        height: frame.item ? (frame.item as Item).implicitHeight : 1
        onHeightChanged: if (root.offered) Qt.callLater(root.recentre) // qmllint disable type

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
