import QtQuick
import Pendra

// An invisible band along the strip's outer edge; resting the pointer on it opens the panel.
Rectangle {
    id: root

    color: Qt.rgba(0, 0, 0, 0.004)

    HotspotController {
        id: controller

        area: root
        delayMs: App.hotspotShowDelayMs
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.ArrowCursor
        onEntered: controller.pointerEntered()
        onPositionChanged: controller.pointerMoved()
        onExited: controller.pointerLeft()
    }
}
