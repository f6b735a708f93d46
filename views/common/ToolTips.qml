pragma Singleton
import QtQuick

// The one hover text of all windows: asked for by a button itself and by other controls through a
// HoverTip, shown after 600 ms above every other item of the control's window, kept inside the window, and gone when the control
// withdraws it. The bubble is built only while it is shown. (The bubble is a file of its own and
// this singleton does not import the module: the module's other singleton, the theme, would make
// the two depend on each other.)
QtObject {
    id: root

    // Cleared when the control goes, and the bubble with it: a control need not withdraw its text
    // as it goes.
    property Item host: null
    property string text
    property Item bubble: null
    property Component bubbleComponent: null

    readonly property Timer delay: Timer {
        interval: 600
        onTriggered: root.show()
    }

    onHostChanged: if (!host) {
        delay.stop()
        hide()
    }

    function request(control: Item, text: string) {
        if (host !== control)
            hide()
        host = control
        root.text = text
        if (!bubble)
            delay.restart()
    }
    function update(control: Item, text: string) {
        if (host === control)
            root.text = text
    }
    // For a control that keeps no HoverTip of its own: asked for while hovered with a text,
    // withdrawn otherwise.
    function follow(control: Item, hovered: bool, text: string) {
        hovered && text !== "" ? request(control, text) : withdraw(control)
    }
    // A control's accessible name: its words, or its hover text when it shows only a symbol (✕, ▶,
    // ❚❚, +, ⤢, !).
    function controlName(text: string, tooltip: string): string {
        return /[0-9A-Za-zÀ-ž]/.test(text) || tooltip === "" ? text : tooltip
    }
    function withdraw(control: Item) {
        if (host !== control)
            return
        delay.stop()
        hide()
        host = null
    }

    function show() {
        let top = host
        while (top.parent)
            top = top.parent
        if (!bubbleComponent)
            bubbleComponent = Qt.createComponent("TipBubble.qml")
        bubble = bubbleComponent.createObject(top, {host: host, text: Qt.binding(() => root.text)})
    }
    function hide() {
        if (bubble)
            bubble.destroy()
        bubble = null
    }
}
