import QtQuick
import Pendra

// The panel window: the card at the strip's edge, hidden shortly after the pointer leaves it.
Item {
    id: root

    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    PanelController { id: controller }

    PanelCard {
        id: card

        controller: controller
        onOpenApp: {
            Windows.showWindow(WindowId.Main)
            controller.close()
        }
        onOpenSend: {
            Windows.openSend()
            controller.close()
        }
        onOpenAdd: {
            Windows.openAdd()
            controller.close()
        }
        onTogglePin: controller.togglePin()
        onImplicitWidthChanged: root.place()
        onImplicitHeightChanged: root.place()
    }

    function place(): void {
        Qt.callLater(root.placeNow) // qmllint disable type
    }
    function placeNow(): void {
        card.width = card.implicitWidth
        card.height = card.implicitHeight
        Placement.placeAtEdge(card)
    }

    Connections {
        target: Placement
        function onOverlaysMoved() { root.place() }
    }
    Component.onCompleted: place()
}
