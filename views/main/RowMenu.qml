import QtQuick
import Pendra

// A request's or history entry's menu at the pointer: removal, confirmed when unsent time would
// be lost.
Item {
    id: root

    required property MainModel model
    required property string tno
    required property real held   // seconds not yet sent
    required property real pointerX
    required property real pointerY

    signal closed()

    property bool confirming: false
    readonly property point at: model.rowMenuAt(pointerX, pointerY, width, height)

    anchors.fill: parent
    z: 200

    function remove(): void {
        Tracker.removeByTno(root.tno)
        root.closed()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: root.closed()
    }

    Shadow { target: box }

    Rectangle {
        id: box

        x: root.at.x
        y: root.at.y
        z: 1
        width: Math.max(236, content.implicitWidth + 10)
        height: content.implicitHeight + 10
        color: Theme.surfaceSolid
        border.color: Theme.border2
        border.width: Theme.bw
        radius: Theme.radiusSm

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
        }

        Column {
            id: content

            x: 5
            y: 5
            width: box.width - 10

            KitButton {
                visible: !root.confirming
                width: parent.width
                height: removeRow.implicitHeight + 16
                text: ""
                tooltip: ""
                border.width: 0
                color: hovered.hovered ? Qt.rgba(1, 93 / 255, 93 / 255, .14) : "transparent"
                radius: Theme.radiusSm - 3
                Accessible.name: "Odstranit z Pendry"
                onClicked: root.held > 0 ? root.confirming = true : root.remove()
                HoverHandler { id: hovered }
                Row {
                    id: removeRow

                    x: 11
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 9
                    LineIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13
                        height: 13
                        name: "trash"
                        stroke: Theme.danger
                    }
                    Text {
                        text: "Odstranit z Pendry"
                        color: Theme.danger
                        font.pointSize: Theme.pt(12)
                        font.weight: Font.DemiBold
                    }
                }
            }

            Column {
                visible: root.confirming
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                topPadding: 2
                bottomPadding: 4
                Text {
                    width: parent.width - 8
                    leftPadding: 6
                    rightPadding: 6
                    topPadding: 5
                    bottomPadding: 9
                    wrapMode: Text.Wrap
                    lineHeight: 1.45
                    textFormat: Text.StyledText
                    text: "Zahodí se naložený čas <b><font color=\"" + Theme.danger + "\" face=\"" + Theme.mono + "\">" + Tracker.clock(root.held) +
                          "</font></b>, který ještě není odeslán do Kvarnu. Opravdu odstranit?"
                    color: Theme.text2
                    font.pointSize: Theme.pt(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Zahodí se naložený čas " + Tracker.clock(root.held) + ", který ještě není odeslán do Kvarnu. Opravdu odstranit?"
                }
                Row {
                    spacing: 6
                    KitButton {
                        width: (content.width - 8 - 6) / 2
                        text: "Zrušit"
                        padY: 7
                        onClicked: root.closed()
                    }
                    KitButton {
                        width: (content.width - 8 - 6) / 2
                        text: "Odstranit"
                        fontWeight: Font.Bold
                        padY: 7
                        color: Theme.danger
                        border.width: 0
                        textColor: "white"
                        onClicked: root.remove()
                    }
                }
            }
        }
    }
}
