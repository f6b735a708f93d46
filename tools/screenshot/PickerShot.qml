import QtQuick
import Pendra

// The request picker in the add window's size, over the demo back end's lists.
Window {
    property string requestId  // unused

    width: 900
    height: 620
    color: "transparent"

    RequestPicker {
        bare: true
        width: parent.width
        height: parent.height
    }
}
