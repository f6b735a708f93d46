import QtQuick
import Pendra

// Two adjoining buttons, rounded together at the outer corners: the main action, and "!" — this one, and pause every other active request.
Row {
    id: root

    property string mainText
    property string mainTooltip
    property string soloTooltip
    property string tone: "accent"  // or "muted"
    property real buttonHeight: 17
    property real mainWidth: 22
    property real soloWidth: 14
    property real fontPx: 9
    property real soloFontPx: 12

    signal mainClicked()
    signal soloClicked()

    readonly property color frame: tone === "accent" ? Theme.accent : Theme.border2
    readonly property color fill: tone === "accent" ? Theme.accentDim : "transparent"
    readonly property color ink: tone === "accent" ? Theme.accent : Theme.text2

    KitButton {
        width: root.mainWidth
        height: root.buttonHeight
        text: root.mainText
        tooltip: root.mainTooltip
        fontPx: root.fontPx
        color: "transparent"
        border.width: 0
        textColor: root.ink
        onClicked: root.mainClicked()

        CornerBox {
            anchors.fill: parent
            z: -1
            fillColor: root.fill
            frameColor: root.frame
            roundRight: false
            rightFrame: false
        }
    }
    KitButton {
        width: root.soloWidth
        height: root.buttonHeight
        text: "!"
        tooltip: root.soloTooltip
        fontPx: root.soloFontPx
        fontWeight: Font.ExtraBold
        color: "transparent"
        border.width: 0
        textColor: root.ink
        onClicked: root.soloClicked()

        CornerBox {
            anchors.fill: parent
            z: -1
            fillColor: root.fill
            frameColor: root.frame
            roundLeft: false
        }
    }
}
