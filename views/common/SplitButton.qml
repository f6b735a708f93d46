pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// Two adjoining buttons, rounded together at the outer corners: the main action, and "!" — this one, and pause every other active request.
// Lists carry one in every row: the frame and both labels are one shared picture, one mouse area
// takes both halves, and each half is a button of its own only to accessibility tools.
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

    // The hover text of the half under the pointer, and none of the other.
    function showTips() {
        ToolTips.follow(main, pointer.over === main, root.mainTooltip)
        ToolTips.follow(solo, pointer.over === solo, root.soloTooltip)
    }
    onMainTooltipChanged: showTips()
    onSoloTooltipChanged: showTips()

    implicitWidth: mainWidth + soloWidth
    implicitHeight: buttonHeight

    SplitFace {
        anchors.fill: parent
        mainText: root.mainText
        soloText: "!"
        mainWidth: root.mainWidth
        radius: Theme.radiusSm
        fillColor: root.tone === "accent" ? Theme.accentDim : "transparent"
        frameColor: root.tone === "accent" ? Theme.accent : Theme.border2
        inkColor: root.tone === "accent" ? Theme.accent : Theme.text2
        mainFont.family: Theme.font
        mainFont.pointSize: Theme.pt(root.fontPx)
        mainFont.weight: Font.DemiBold
        soloFont.family: Theme.font
        soloFont.pointSize: Theme.pt(root.soloFontPx)
        soloFont.weight: Font.ExtraBold
    }

    MouseArea {
        id: pointer

        // The half under the pointer, whose hover text shows.
        readonly property Item over: !containsMouse ? null : mouseX < root.mainWidth ? main : solo

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: (mouse) => mouse.x < root.mainWidth ? root.mainClicked() : root.soloClicked()
        onOverChanged: root.showTips()
    }

    component Half: Item {
        property string label
        property string tooltip

        signal pressed()

        height: root.buttonHeight
        Accessible.role: Accessible.Button
        Accessible.name: ToolTips.controlName(label, tooltip)
        Accessible.description: tooltip
        Accessible.onPressAction: if (root.enabled) pressed()
    }

    Half {
        id: main

        width: root.mainWidth
        label: root.mainText
        tooltip: root.mainTooltip
        onPressed: root.mainClicked()
    }
    Half {
        id: solo

        x: root.mainWidth
        width: root.soloWidth
        label: "!"
        tooltip: root.soloTooltip
        onPressed: root.soloClicked()
    }
}
