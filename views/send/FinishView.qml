import QtQuick
import Pendra

// The finish window's view: the finish dialog of the request it is opened for.
DialogView {
    windowId: WindowId.Finish
    dialog: Component {
        FinishDialog { bare: true }
    }
}
