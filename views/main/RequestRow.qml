// Delegates here read the ids around them. Qt 6.4 cannot make this file's components bound
// (pragma ComponentBehavior: Bound) where a list or a loader makes them, so qmllint's check of
// those reads stays off here.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import Pendra

// One open request in the main window: its fields, share, time, days and controls, and under
// them, while editing, the exact total editor.
Rectangle {
    id: root

    required property string requestId
    required property string tno
    required property string dotColor
    required property bool active
    required property list<string> fields
    required property int dayCount
    required property string held
    required property real heldSeconds
    required property int sharePercent
    required property string shareText
    property bool editing: false

    signal toggleEditing()
    signal openCalendar()
    signal openFinish()
    signal menuRequested(real x, real y)

    implicitHeight: column.implicitHeight + 16
    radius: Theme.radiusSm
    color: Theme.surface2
    border.color: editing ? Theme.accent : Theme.border
    border.width: editing ? 2 : 1
    opacity: active ? 1 : .82

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => {
            const p = root.mapToItem(null, mouse.x, mouse.y)
            root.menuRequested(p.x, p.y)
        }
    }

    Column {
        id: column

        x: 11
        y: 8
        width: parent.width - 22

        RowLayout {
            width: parent.width
            spacing: 10

            Rectangle {
                width: 9
                height: 9
                radius: 4.5
                color: root.dotColor
            }
            Column {
                Layout.fillWidth: true
                Repeater {
                    model: root.fields
                    Text {
                        required property int index
                        readonly property string field: root.fields[index]
                        width: parent.width
                        text: field
                        elide: Text.ElideRight
                        color: index === 0 ? Theme.text : index === 1 ? Theme.text2 : Theme.text3
                        font.pointSize: Theme.pt(index === 0 ? 12.5 : index === 1 ? 11 : 10)
                        font.weight: index === 0 ? Font.DemiBold : Font.Normal
                    }
                }
            }
            OpenRequestButton {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                tno: root.tno
            }
            Rectangle {
                implicitWidth: tnoText.implicitWidth + 10
                implicitHeight: tnoText.implicitHeight + 4
                radius: 3
                color: Theme.surface3
                Text {
                    id: tnoText

                    anchors.centerIn: parent
                    text: root.tno
                    color: Theme.text3
                    font.family: Theme.mono
                    font.pointSize: Theme.pt(9.5)
                }
            }
            ThemedSlider {
                Layout.preferredWidth: 100
                from: 0
                to: 100
                stepSize: 1
                value: root.sharePercent
                title: "Podíl " + root.tno
                onMoved: Tracker.redistribute(root.requestId, value / 100)
            }
            Text {
                Layout.preferredWidth: 38
                horizontalAlignment: Text.AlignRight
                text: root.shareText
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
            Text {
                Layout.preferredWidth: 70
                horizontalAlignment: Text.AlignRight
                text: root.held
                color: Theme.text
                font.family: Theme.mono
                font.pointSize: Theme.pt(13)
                font.weight: Font.DemiBold
            }
            KitButton {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                tooltip: "Dny rozložení času (kalendář)"
                onClicked: root.openCalendar()
                LineIcon {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    name: "calendar"
                    stroke: Theme.text2
                }
                Rectangle {
                    visible: root.dayCount > 1
                    x: parent.width - width + 5
                    y: -5
                    width: Math.max(14, dayBadge.implicitWidth + 6)
                    height: 14
                    radius: 7
                    color: Theme.accent
                    Text {
                        id: dayBadge

                        anchors.centerIn: parent
                        text: root.dayCount
                        color: Theme.accentFg
                        font.pointSize: Theme.pt(9)
                        font.bold: true
                    }
                }
            }
            KitButton {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                text: "✎"
                tooltip: "Upravit celkový čas"
                fontPx: 12
                textColor: root.editing ? Theme.accent : Theme.text2
                border.color: root.editing ? Theme.accent : Theme.border2
                onClicked: root.toggleEditing()
            }
            SplitButton {
                visible: !root.active
                buttonHeight: 26
                mainWidth: 28
                soloWidth: 17
                fontPx: 10
                soloFontPx: 10
                mainText: "▶"
                mainTooltip: "Spustit — vrátit mezi aktivní"
                soloTooltip: "Spustit jen tento — pozastavit všechny ostatní aktivní"
                onMainClicked: Tracker.resumeRow(root.requestId)
                onSoloClicked: Tracker.soloRow(root.requestId)
            }
            KitButton {
                visible: root.active
                Layout.preferredWidth: 45
                Layout.preferredHeight: 26
                text: "❚❚"
                tooltip: "Pozastavit — přestane sbírat čas"
                fontPx: 10
                onClicked: Tracker.pauseRow(root.requestId)
            }
            KitButton {
                text: "Hotovo"
                tooltip: "Hotovo — odeslat a uzavřít požadavek"
                fontPx: 10.5
                padX: 10
                padY: 5
                onClicked: root.openFinish()
            }
        }

        // The exact total: from 0 to the live time plus eight hours.
        Loader {
            width: parent.width
            active: root.editing
            visible: active
            sourceComponent: Column {
                width: parent ? parent.width : 0
                topPadding: 9
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
                Item { width: 1; height: 9 }
                RowLayout {
                    width: parent.width
                    spacing: 10
                    SectionHeading {
                        text: "Celkový čas"
                    }
                    ThemedSlider {
                        id: total

                        Layout.fillWidth: true
                        from: 0
                        to: root.heldSeconds + 28800
                        stepSize: 1
                        title: "Celkový čas"
                        // The request's time when the editor opens, then the editor's own.
                        Component.onCompleted: value = root.heldSeconds
                    }
                    Text {
                        Layout.preferredWidth: 80
                        horizontalAlignment: Text.AlignRight
                        text: Tracker.clock(total.value)
                        color: Theme.accent
                        font.family: Theme.mono
                        font.pointSize: Theme.pt(14)
                        font.weight: Font.DemiBold
                    }
                    KitButton {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 26
                        text: "✓"
                        tooltip: "Potvrdit"
                        fontPx: 13
                        color: Theme.accent
                        border.width: 0
                        textColor: Theme.accentFg
                        onClicked: {
                            Tracker.setAbsolute(root.requestId, total.value)
                            root.toggleEditing()
                        }
                    }
                    KitButton {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 26
                        text: "✕"
                        tooltip: "Zrušit"
                        onClicked: root.toggleEditing()
                    }
                }
            }
        }
    }
}
