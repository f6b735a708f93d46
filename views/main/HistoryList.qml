import QtQuick
import Pendra

// The finished requests by the day they were finished, newest first; a few days at a time.
Column {
    id: root

    required property MainModel model

    signal menuRequested(string tno, real x, real y)

    spacing: 13

    Text {
        visible: root.model.historyGroups.length === 0
        text: "Zatím žádná historie."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Theme.text3
        font.pointSize: Theme.pt(11)
    }

    Repeater {
        model: root.model.historyGroups.length
        Column {
            id: group

            required property int index
            readonly property var modelData: root.model.historyGroups[index]

            width: root.width
            spacing: 4

            Row {
                width: parent.width
                spacing: 8
                bottomPadding: 2
                Text {
                    id: day

                    text: group.modelData.dayLabel
                    color: Theme.text
                    font.pointSize: Theme.pt(11.5)
                    font.bold: true
                }
                Text {
                    anchors.baseline: day.baseline
                    text: group.modelData.daysAgo
                    color: Theme.text3
                    font.pointSize: Theme.pt(10)
                }
                Rectangle {
                    anchors.verticalCenter: day.verticalCenter
                    width: Math.max(0, parent.width - x)
                    height: 1
                    color: Theme.border
                }
            }

            Repeater {
                model: group.modelData.entries.length
                Rectangle {
                    id: entry

                    required property int index
                    readonly property var modelData: group.modelData.entries[index]

                    width: group.width
                    height: Math.max(fields.implicitHeight, 26) + 12
                    radius: Theme.radiusSm
                    color: Theme.surface2
                    border.color: Theme.border
                    border.width: 1

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.RightButton
                        onClicked: (mouse) => {
                            const p = entry.mapToItem(null, mouse.x, mouse.y)
                            root.menuRequested(entry.modelData.tno, p.x, p.y)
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
                            tno: entry.modelData.tno
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.tno
                            color: Theme.text3
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(9.5)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 60
                            horizontalAlignment: Text.AlignRight
                            text: entry.modelData.logged
                            color: Theme.text2
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(12)
                        }
                        SplitButton {
                            anchors.verticalCenter: parent.verticalCenter
                            tone: "muted"
                            buttonHeight: 26
                            mainWidth: Math.ceil(activateWidth.advanceWidth) + 20
                            soloWidth: 17
                            fontPx: 10.5
                            soloFontPx: 10.5
                            mainText: "Aktivovat"
                            mainTooltip: "Aktivovat — vrátit mezi aktivní"
                            soloTooltip: "Aktivovat jen tento — pozastavit všechny ostatní aktivní"
                            onMainClicked: App.dispatch("activate", {tno: entry.modelData.tno})
                            onSoloClicked: App.dispatch("soloActivate", {tno: entry.modelData.tno})
                            TextMetrics {
                                id: activateWidth

                                font.family: Theme.font
                                font.pointSize: Theme.pt(10.5)
                                font.weight: Font.DemiBold
                                text: "Aktivovat"
                            }
                        }
                    }
                    Column {
                        id: fields

                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: controls.x - 21
                        Repeater {
                            model: entry.modelData.fields
                            Text {
                                required property string modelData
                                required property int index
                                width: parent.width
                                text: modelData
                                elide: Text.ElideRight
                                color: index === 0 ? Theme.text : index === 1 ? Theme.text2 : Theme.text3
                                font.pointSize: Theme.pt(index === 0 ? 12 : index === 1 ? 10.5 : 9.5)
                                font.weight: index === 0 ? Font.DemiBold : Font.Normal
                            }
                        }
                    }
                }
            }
        }
    }

    KitButton {
        visible: root.model.moreHistory
        width: root.width
        text: "Zobrazit více · další měsíc"
        fontPx: 11.5
        padY: 9
        color: Theme.surface2
        onClicked: root.model.showMoreHistory()
    }
}
