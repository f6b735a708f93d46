import QtQuick
import Pendra

// The send dialog over the fixture's requests, as the send window holds it.
Window {
    property string requestId  // unused: the dialog is about every request

    width: dialog.implicitWidth
    height: dialog.implicitHeight
    color: "transparent"

    SendDialog {
        id: dialog

        bare: true
    }
}
