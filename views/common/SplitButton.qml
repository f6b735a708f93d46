import QtQuick
import Pendra

// Two adjoining buttons, rounded together at the outer corners: the main action, and "!" — this one, and pause every other active request.
// One control: one frame parted by a line, one mouse area, and each half a text that accessibility
// tools press as a button. Lists carry one in every row.
Rectangle {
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

    readonly property color ink: tone === "accent" ? Theme.accent : Theme.text2
    // The half under the pointer: its hover text is the one asked for.
    readonly property Half hovered: !pointer.containsMouse ? null : pointer.mouseX < mainWidth ? main : solo

    implicitWidth: mainWidth + soloWidth
    implicitHeight: buttonHeight
    radius: Theme.radiusSm
    color: tone === "accent" ? Theme.accentDim : "transparent"
    border.color: tone === "accent" ? Theme.accent : Theme.border2
    border.width: 1
    opacity: enabled ? 1 : .45

    onHoveredChanged: {
        ToolTips.withdraw(main)
        ToolTips.withdraw(solo)
        if (hovered && hovered.tip !== "")
            ToolTips.request(hovered, hovered.tip)
    }

    component Half: Text {
        required property string tip

        signal pressed()

        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.font

        Accessible.role: Accessible.Button
        // Words name a half; a lone symbol (▶, ❚❚, !) leaves the name to the tooltip.
        Accessible.name: /[0-9A-Za-zÀ-ž]/.test(text) || tip === "" ? text : tip
        Accessible.description: tip
        Accessible.onPressAction: pressed()
    }

    Half {
        id: main

        width: root.mainWidth
        height: root.buttonHeight
        text: root.mainText
        color: root.ink
        tip: root.mainTooltip
        font.pointSize: Theme.pt(root.fontPx)
        font.weight: Font.DemiBold
        onPressed: if (root.enabled) root.mainClicked()
    }
    Rectangle {
        x: root.mainWidth
        width: 1
        height: root.buttonHeight
        color: root.border.color
    }
    Half {
        id: solo

        x: root.mainWidth
        width: root.soloWidth
        height: root.buttonHeight
        text: "!"
        color: root.ink
        tip: root.soloTooltip
        font.pointSize: Theme.pt(root.soloFontPx)
        font.weight: Font.ExtraBold
        onPressed: if (root.enabled) root.soloClicked()
    }

    MouseArea {
        id: pointer

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: (mouse) => mouse.x < root.mainWidth ? root.mainClicked() : root.soloClicked()
    }
}
