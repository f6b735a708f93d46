pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The always visible line: the unlogged time and the requests collecting time now.
Item {
    id: root

    implicitWidth: row.width
    implicitHeight: row.height

    // The widest the strip may become (its display's work area); 0 while unknown. Past it the
    // request texts share what is left and end in an ellipsis; the time always stays whole.
    property int widthLimit: 0
    readonly property real requestTextLimit: {
        const count = strip.rows.count
        if (widthLimit <= 0 || count === 0)
            return Number.POSITIVE_INFINITY
        const fixed = row.leftPadding + row.rightPadding + timeGroup.width + separator.width + 2 * row.spacing
        const perRequest = 5 + 4  // the colour dot and its gap
        const free = widthLimit - fixed - count * perRequest - (count - 1) * requests.spacing
        return Math.max(0, Math.floor(free / count))
    }

    StripModel { id: strip }

    Rectangle {
        anchors.fill: row
        color: Windows.composited ? Theme.surface : Theme.surfaceSolid
    }

    Row {
        id: row

        spacing: 8
        topPadding: 0
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 3

        onWidthChanged: root.place()
        onHeightChanged: root.place()

        Row {
            id: timeGroup

            objectName: "timeGroup"
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.description: strip.timeTooltip

            PauseMark { visible: strip.stopped }
            Text {
                objectName: "time"
                anchors.verticalCenter: parent.verticalCenter
                text: strip.time
                color: Theme.accent
                font.family: Theme.mono
                font.pointSize: Theme.pt(9.5)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.04 * 9.5  // .04em
            }
            PauseMark { visible: strip.stopped }
        }

        StripText {
            id: separator

            text: "|"
            color: Theme.border2
        }

        Row {
            id: requests

            spacing: 10
            anchors.verticalCenter: parent.verticalCenter

            Repeater {
                model: strip.rows

                Row {
                    id: request

                    required property string dotColor
                    required property string text

                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: request.dotColor
                    }
                    StripText {
                        visible: text.length > 0
                        text: request.text
                        color: Theme.text2
                        width: Math.min(implicitWidth, root.requestTextLimit)
                        elide: Text.ElideRight
                    }
                }
            }
            StripText {
                visible: strip.rows.count === 0 // qmllint disable type
                text: strip.emptyText
                color: Theme.text3
            }
        }
    }

    component StripText: Text {
        anchors.verticalCenter: parent.verticalCenter
        font.family: Theme.font
        font.pointSize: Theme.pt(9.5)
        font.weight: Font.DemiBold
    }

    component PauseMark: Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "❚❚"
        color: Theme.danger
        font.pointSize: Theme.pt(8)
        font.letterSpacing: -1.5
    }

    function place(): void {
        Qt.callLater(root.placeNow) // qmllint disable type
    }

    function placeNow(): void {
        root.widthLimit = Placement.edgeWidthLimit()
        Placement.placeAtEdge(row)
        Placement.placeHotspot(row, timeGroup)
    }

    Connections {
        target: Placement
        function onOverlaysMoved() { root.place() }
    }

    Component.onCompleted: {
        place()
        Placement.keepOnTop()
    }
}
