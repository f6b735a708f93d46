import QtQuick
import Pendra

// The update window's dialog with an offer, and below it the same after a failed installation.
Window {
    width: 440
    height: column.implicitHeight
    color: "transparent"

    Column {
        id: column

        spacing: 12
        UpdateDialog { version: "2.6.0" }
        UpdateDialog { version: "2.6.0"; error: "the package's signature does not match" }
        UpdateDialog { version: "2.6.0"; busy: true }
    }
}
