import QtQuick
import Pendra

// A number input without spin buttons: digits only, within bounds, committed on Enter and on
// leaving the field; anything else goes back to the value shown before.
Rectangle {
    id: root

    property real value: 0
    property real from: 0
    property real to: 1e9
    property int decimals: 0
    property string title  // its accessible name
    // The owner applies its own rules to whatever was typed (a fraction or nothing included):
    // `typed` instead of `committed`.
    property bool ownRules: false

    signal committed(real value)
    signal typed(string text)

    implicitWidth: 64
    implicitHeight: input.implicitHeight + 10
    radius: Theme.radiusSm
    color: Theme.surface2
    border.color: input.activeFocus ? Theme.accent : Theme.border2
    border.width: 1

    function shown(v: real): string {
        return decimals > 0 ? v.toFixed(decimals) : String(Math.round(v))
    }

    function commit() {
        if (ownRules) {
            const text = input.text
            input.text = Qt.binding(() => shown(root.value))
            root.typed(text)
            return
        }
        const typed = Number(input.text.replace(",", "."))
        const usable = input.text.trim() !== "" && isFinite(typed) && typed >= from && typed <= to
        // Back to showing the value, which the owner may have just changed.
        input.text = Qt.binding(() => shown(root.value))
        if (usable && typed !== value)
            root.committed(typed)
    }

    TextInput {
        id: input

        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: TextInput.AlignRight
        text: root.shown(root.value)
        color: Theme.text
        selectionColor: Theme.accentDim
        selectedTextColor: Theme.text
        font.family: Theme.mono
        font.pointSize: Theme.pt(13)
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator {
            regularExpression: root.decimals > 0 || root.ownRules ? /[0-9]*([.,][0-9]*)?/ : /[0-9]*/
        }
        selectByMouse: true
        onEditingFinished: root.commit()  // Enter, or the focus leaving
        Keys.onEscapePressed: (event) => {
            text = root.shown(root.value)
            event.accepted = false
        }

        Accessible.role: Accessible.EditableText
        Accessible.name: root.title
    }
}
