import QtQuick
import Pendra

// The finish window's view: the finish dialog that "open-finish" opens.
DialogView {
    windowId: WindowId.Finish
    dialog: Component {
        FinishDialog { bare: true }
    }
}
