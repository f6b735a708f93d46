import QtQuick
import Pendra

// The finish dialog of the fixture's first request, as the finish window holds it.
Window {
    id: root

    property string requestId

    width: dialog.implicitWidth
    height: dialog.implicitHeight
    color: "transparent"

    FinishDialog {
        id: dialog

        bare: true
        requestId: root.requestId
    }
}
