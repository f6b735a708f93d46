pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The add window: a fresh picker at every opening, filling the window; closing hides the
// window and abandons a sign-in in progress.
FocusScope {
    id: root

    DialogWindow {
        id: add

        windowId: WindowId.Add
        onChanged: if (shown) {
            Windows.showWindow(WindowId.Add)
            root.forceActiveFocus()
        }
    }

    Repeater {
        model: add.shown ? [add.generation] : []
        RequestPicker {
            bare: true
            width: root.width
            height: root.height
            onClosed: root.close()
        }
    }

    function close(): void {
        Desktop.cancelSignIn()
        add.close()
    }

    Keys.onEscapePressed: root.close()
    focus: true
}
