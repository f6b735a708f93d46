import QtQuick
import Pendra

// An invisible band along the strip's outer edge; resting the pointer on it opens the panel.
Rectangle {
    id: root

    // Nearly transparent, so that it still takes the pointer; without a compositor it takes the
    // strip's own solid colour and so lies unseen along the strip's edge.
    color: Windows.composited ? Qt.rgba(0, 0, 0, 0.004) : Theme.surfaceSolid

    HotspotController {
        id: controller

        area: root
        delayMs: Windows.hotspotShowDelayMs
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
