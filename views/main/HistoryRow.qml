// Delegates here read the ids around them. Qt 6.4 cannot make this file's components bound
// (pragma ComponentBehavior: Bound) where a list or a loader makes them, so qmllint's check of
// those reads stays off here.
// qmllint disable unqualified
import QtQuick
import Pendra

// A row of the history list: a day's heading (with the gap above it), or a finished request.
// Only the part the row is builds its items.
Item {
    id: root

    required property bool day
    required property string dayLabel
    required property string daysAgo
    required property bool firstDay
    required property string tno
    required property list<string> fields
    required property string logged

    signal menuRequested(string tno, real x, real y)

    // The shown fields as one script value, made once when the row is given them: each line reads
    // it, where reading `fields` itself would make a new script list for every read, and scrolling
    // reuses rows many times a second.
    readonly property var fieldLines: fields

    implicitHeight: part.item ? (part.item as Item).height + part.y : 0
    // A row the list keeps for reuse is out of sight, and out of reach of accessibility tools.
    ListView.onPooled: visible = false
    ListView.onReused: visible = true

    Loader {
        id: part

        // Days 13 px apart, a heading 6 px above its entries, entries 4 px apart.
        y: root.day ? (root.firstDay ? 0 : 13) : 4
        width: root.width
        sourceComponent: root.day ? heading : entry
    }

    component FieldLine: Text {
        required property int line

        width: parent ? parent.width : 0
        visible: line < root.fieldLines.length
        text: visible ? root.fieldLines[line] : ""
        elide: Text.ElideRight
        color: line === 0 ? Theme.text : line === 1 ? Theme.text2 : Theme.text3
        font.pointSize: Theme.pt(line === 0 ? 12 : line === 1 ? 10.5 : 9.5)
        font.weight: line === 0 ? Font.DemiBold : Font.Normal
    }

    Component {
        id: heading

        Row {
            spacing: 8
            bottomPadding: 2
            Text {
                id: label

                text: root.dayLabel
                color: Theme.text
                font.pointSize: Theme.pt(11.5)
                font.bold: true
            }
            Text {
                anchors.baseline: label.baseline
                text: root.daysAgo
                color: Theme.text3
                font.pointSize: Theme.pt(10)
            }
            Rectangle {
                anchors.verticalCenter: label.verticalCenter
                width: Math.max(0, root.width - x)
                height: 1
                color: Theme.border
            }
        }
    }

    Component {
        id: entry

        Rectangle {
            id: box

            height: Math.max(names.implicitHeight, 26) + 12
            radius: Theme.radiusSm
            color: Theme.surface2
            border.color: Theme.border
            border.width: 1

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: (mouse) => {
                    const p = box.mapToItem(null, mouse.x, mouse.y)
                    root.menuRequested(root.tno, p.x, p.y)
                }
            }

            Row {
                id: controls

                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 11
                OpenRequestButton {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    tno: root.tno
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tno
                    color: Theme.text3
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(9.5)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60
                    horizontalAlignment: Text.AlignRight
                    text: root.logged
                    color: Theme.text2
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(12)
                }
                SplitButton {
                    anchors.verticalCenter: parent.verticalCenter
                    tone: "muted"
                    buttonHeight: 26
                    mainWidth: Math.ceil(Theme.activateWidth) + 20
                    soloWidth: 17
                    fontPx: 10.5
                    soloFontPx: 10.5
                    mainText: "Aktivovat"
                    mainTooltip: "Aktivovat — vrátit mezi aktivní"
                    soloTooltip: "Aktivovat jen tento — pozastavit všechny ostatní aktivní"
                    onMainClicked: Tracker.activate(root.tno)
                    onSoloClicked: Tracker.soloActivate(root.tno)
                }
            }
            Column {
                id: names

                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: controls.x - 21
                // A line per shown field (at most four): fixed lines, not a repeater, since every
                // row in view carries them and a repeater brings a model of its own.
                FieldLine { line: 0 }
                FieldLine { line: 1 }
                FieldLine { line: 2 }
                FieldLine { line: 3 }
            }
        }
    }
}
