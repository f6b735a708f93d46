import QtQuick
import Pendra

// The optional note sent with every entry of one send: at most 2000 characters.
Column {
    id: root

    property alias text: area.text
    readonly property int maxLength: 2000
    // Takes the keyboard whenever it is shown: where the note is what the dialog is for.
    property bool focusWhenShown: false

    spacing: 5

    Row {
        Text {
            text: "POZNÁMKA "
            color: Theme.text3
            font.pointSize: Theme.pt(10)
            font.weight: Font.DemiBold
            font.letterSpacing: 10 * .06
        }
        Text {
            text: "(volitelné)"
            color: Theme.text3
            font.pointSize: Theme.pt(10)
            font.letterSpacing: 10 * .06
        }
    }
    Rectangle {
        width: root.width
        height: Math.max(34, area.contentHeight + area.topPadding + area.bottomPadding)
        radius: Theme.radiusSm
        color: Theme.surface2
        border.color: area.activeFocus ? Theme.accent : Theme.border2
        border.width: 1

        TextEdit {
            id: area

            width: parent.width
            topPadding: 8
            bottomPadding: 8
            leftPadding: 10
            rightPadding: 10
            wrapMode: TextEdit.Wrap
            color: Theme.text
            selectionColor: Theme.accentDim
            selectedTextColor: Theme.text
            selectByMouse: true
            font.family: Theme.font
            font.pointSize: Theme.pt(12)
            enabled: root.enabled
            onVisibleChanged: if (visible && root.focusWhenShown) forceActiveFocus()
            Component.onCompleted: if (visible && root.focusWhenShown) forceActiveFocus()
            // A text edit has no length limit of its own: what goes beyond is cut off as it is typed.
            onTextChanged: if (length > root.maxLength) {
                const cursor = Math.min(cursorPosition, root.maxLength)
                remove(root.maxLength, length)
                cursorPosition = cursor
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Poznámka"

            Text {
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                visible: area.length === 0 && area.preeditText === ""
                text: "Co se na požadavku dělalo…"
                color: Theme.text3
                font: area.font
                elide: Text.ElideRight
            }
        }
    }
}
