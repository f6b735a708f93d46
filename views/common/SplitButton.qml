pragma ComponentBehavior: Bound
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

    // A half: its label is the button, with a mouse area over it. Lighter than a whole button
    // (whose frame the halves share): lists carry a split button in every row.
    component Half: Text {
        id: half

        property string tooltip

        signal clicked()

        function showTip() {
            ToolTips.follow(half, pointer.containsMouse, half.tooltip)
        }
        onTooltipChanged: showTip()

        height: root.buttonHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.ink
        font.family: Theme.font
        opacity: enabled ? 1 : .45

        MouseArea {
            id: pointer

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: half.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
            onClicked: half.clicked()
            onContainsMouseChanged: half.showTip()
        }

        Accessible.role: Accessible.Button
        Accessible.name: ToolTips.controlName(half.text, half.tooltip)
        Accessible.description: half.tooltip
        Accessible.onPressAction: if (half.enabled) half.clicked()
    }

    Half {
        width: root.mainWidth
        text: root.mainText
        tooltip: root.mainTooltip
        font.pointSize: Theme.pt(root.fontPx)
        font.weight: Font.DemiBold
        onClicked: root.mainClicked()
    }
    Half {
        x: root.mainWidth
        width: root.soloWidth
        text: "!"
        tooltip: root.soloTooltip
        font.pointSize: Theme.pt(root.soloFontPx)
        font.weight: Font.ExtraBold
        onClicked: root.soloClicked()
    }
}
