import QtQuick

// A window whose view is there (unless a test says otherwise), for the window commands without the views.
Window {
    required property int windowId
    property bool hasView: true

    color: "transparent"
}
