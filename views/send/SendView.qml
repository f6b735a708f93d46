import QtQuick
import Pendra

// The send window's view: the send dialog that "open-send" opens.
DialogView {
    windowId: WindowId.Send
    dialog: Component {
        SendDialog { bare: true }
    }
}
