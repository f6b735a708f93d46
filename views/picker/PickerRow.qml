pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// One assignable request: its open button, names, priority or estimate, and the control that
// follows whether it is tracked.
Rectangle {
    id: root

    required property string tno
    required property string project
    required property string desc
    required property list<string> fields
    required property bool resolved
    required property string estimate
    required property string priorityLabel
    required property string priorityColor
    required property string trackedId
    required property string trackedStatus
    property bool planRow: false
    property PickerModel actions

    implicitHeight: Math.max(texts.implicitHeight, 26) + 14

    radius: Theme.radiusSm
    color: Theme.surface2
    border.color: Theme.border

    Row {
        id: start

        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        OpenRequestButton {
            anchors.verticalCenter: parent.verticalCenter
            tno: root.tno
            width: 26
            height: 26
            color: Theme.surface3
            tooltip: "Otevřít " + root.tno + " v Kvarnu (prostřední tlačítko: zkopírovat odkaz)"
        }
        LineIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.resolved
            width: 14
            height: 14
            name: "check"
            stroke: Theme.resolvedColor
            Accessible.role: Accessible.Graphic
            Accessible.name: "Vyřešeno"
        }
    }
    Column {
        id: texts

        anchors.left: start.right
        anchors.leftMargin: 10
        anchors.right: end.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: root.fields
            Text {
                required property int index
                readonly property string field: root.fields[index]
                width: texts.width
                text: field
                color: index === 0 ? Theme.text : Theme.text2
                font.pointSize: Theme.pt(index === 0 ? 12 : 10.5)
                font.weight: index === 0 ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
        }
    }
    Row {
        id: end

        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                anchors.right: parent.right
                visible: !root.planRow
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: root.priorityColor
                }
                Text {
                    text: root.priorityLabel.toUpperCase()
                    color: root.priorityColor
                    font.pointSize: Theme.pt(9)
                    font.bold: true
                    font.letterSpacing: 9 * .04
                }
            }
            Text {
                anchors.right: parent.right
                visible: root.planRow && root.estimate !== ""
                text: "≈" + root.estimate
                color: Theme.text2
                font.family: Theme.mono
                font.pointSize: Theme.pt(13)
                font.bold: true
            }
            Text {
                anchors.right: parent.right
                text: root.tno
                color: Theme.text3
                font.family: Theme.mono
                font.pointSize: Theme.pt(9.5)
            }
        }
        // The control follows the tracked state.
        KitButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.trackedStatus === "active"
            width: 45
            height: 26
            tooltip: "Pozastavit"
            onClicked: root.actions.pause(root.trackedId)
            LineIcon { anchors.centerIn: parent; width: 12; height: 12; name: "pause"; stroke: Theme.text2 }
        }
        SplitButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.trackedStatus === "paused"
            buttonHeight: 26
            mainText: "▶"
            mainWidth: 28
            soloWidth: 17
            fontPx: 11
            mainTooltip: "Spustit"
            soloTooltip: "Spustit jen tento — pozastavit všechny ostatní aktivní"
            onMainClicked: root.actions.resume(root.trackedId, false)
            onSoloClicked: root.actions.resume(root.trackedId, true)
        }
        SplitButton {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.trackedStatus === ""
            buttonHeight: 26
            mainText: "Aktivovat"
            mainWidth: Theme.activateWidth + 22
            soloWidth: 17
            fontPx: 10.5
            mainTooltip: "Aktivovat — začne přijímat logovaný čas"
            soloTooltip: "Aktivovat jen tento — pozastavit všechny ostatní aktivní"
            onMainClicked: root.actions.activate(root.tno, root.project, root.desc, false)
            onSoloClicked: root.actions.activate(root.tno, root.project, root.desc, true)
        }
    }
}
