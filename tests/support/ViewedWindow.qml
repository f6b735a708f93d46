import QtQuick

// A window whose view is always there, for the window commands without the views.
Window {
    required property string label
    readonly property bool hasView: true

    color: "transparent"
}
