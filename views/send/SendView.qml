import QtQuick
import Pendra

// The send window's view: the send dialog, fresh at every opening.
DialogView {
    windowId: WindowId.Send
    dialog: Component {
        SendDialog { bare: true }
    }
}
