import QtQuick
import Pendra

// The frame of every dialog. Overlay (inside the main window and the preview): a dark layer over
// the whole window, a click outside the card closes it. Bare (a dialog window of its own): only the
// card, as high as its content up to 92 % of the screen and at most 96 % of its width. Bare and fill
// (the add window): the card is the window. What does not fit scrolls.
Item {
    id: root

    property real cardWidth: 420
    property bool bare: false
    property bool fill: false
    default property alias content: column.data
    readonly property alias cardItem: card

    signal closed()

    // A bare card fits the screen its window goes to; an overlay card the window it lies in.
    readonly property real maxCardHeight: bare ? Placement.dialogHeightLimit() : height * .88

    anchors.fill: bare ? undefined : parent
    z: bare ? 0 : 100
    // A bare card gives the window its size; an overlay takes its parent's.
    implicitWidth: bare ? card.width : 0
    implicitHeight: bare ? card.height : 0

    Rectangle {
        anchors.fill: parent
        visible: !root.bare
        color: Qt.rgba(0, 0, 0, .55)
        MouseArea {
            anchors.fill: parent
            onClicked: root.closed()
        }
    }

    Shadow {
        target: card
        visible: !root.fill
    }

    Rectangle {
        id: card

        // Centred (a bare card in a larger window, the add window's sign-in gate, sits in its
        // middle); a card that fills the window starts at its corner, also after the gate.
        x: root.fill ? 0 : Math.round((root.width - width) / 2)
        y: root.fill ? 0 : Math.round((root.height - height) / 2)
        width: root.fill ? root.width : root.bare ? Math.min(root.cardWidth, Placement.dialogWidthLimit()) : Math.min(root.cardWidth, (root.width - 40) * .94)
        height: root.fill ? root.height : Math.min(column.implicitHeight + 2 * border.width, root.maxCardHeight)
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
        radius: Theme.radius
        clip: true

        // Clicks on the card stay with it, never reaching the layer below.
        MouseArea {
            anchors.fill: parent
        }

        // A card taller than its screen or window scrolls rather than being cut.
        Flickable {
            id: scroller

            x: card.border.width
            y: card.border.width
            width: card.width - 2 * card.border.width
            height: card.height - 2 * card.border.width
            contentHeight: column.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column

                width: scroller.width
            }
        }
        ThemedScrollBar { flickable: scroller }
        StepWheel { flickable: scroller }
    }
}
