pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// The always visible line: the unlogged time and the requests collecting time now.
Item {
    id: root

    implicitWidth: row.width
    implicitHeight: row.height

    StripModel { id: strip }

    Rectangle {
        anchors.fill: row
        color: Theme.surface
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
            text: "|"
            color: Theme.border2
        }

        Row {
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter

            Repeater {
                model: strip.rows

                Row {
                    id: request

                    required property var modelData

                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: request.modelData.color
                    }
                    StripText {
                        visible: text.length > 0
                        text: request.modelData.text
                        color: Theme.text2
                    }
                }
            }
            StripText {
                visible: strip.rows.length === 0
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
        Qt.callLater(root.placeNow)
    }

    function placeNow(): void {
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
