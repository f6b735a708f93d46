import QtQuick
import Pendra

// Two adjoining buttons, rounded together at the outer corners: the main action, and "!" — this one, and pause every other active request.
// One frame round both, parted by a line: lists carry one in every row.
Item {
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
    readonly property color ink: tone === "accent" ? Theme.accent : Theme.text2

    implicitWidth: mainWidth + soloWidth
    implicitHeight: buttonHeight

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusSm
        color: root.tone === "accent" ? Theme.accentDim : "transparent"
        border.color: root.frame
        border.width: 1
    }
    Rectangle {
        x: root.mainWidth
        width: 1
        height: root.buttonHeight
        color: root.frame
    }

    KitButton {
        width: root.mainWidth
        height: root.buttonHeight
        text: root.mainText
        tooltip: root.mainTooltip
        fontPx: root.fontPx
        border.width: 0
        textColor: root.ink
        onClicked: root.mainClicked()
    }
    KitButton {
        x: root.mainWidth
        width: root.soloWidth
        height: root.buttonHeight
        text: "!"
        tooltip: root.soloTooltip
        fontPx: root.soloFontPx
        fontWeight: Font.ExtraBold
        border.width: 0
        textColor: root.ink
        onClicked: root.soloClicked()
    }
}
