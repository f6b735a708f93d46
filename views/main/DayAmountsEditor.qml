pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pendra

// Idle, away or pause time per day: a copy edited day by day, then committed at once.
ModalFrame {
    id: root

    property alias kind: days.kind
    property string title
    property color tint

    cardWidth: 440

    DayAmountsModel { id: days }

    // Header: the title over the hint, the copy's sum and the close.
    Rectangle {
        width: parent.width
        height: header.implicitHeight + 26
        color: "transparent"
        RowLayout {
            id: header

            x: 15
            y: 13
            width: parent.width - 30
            spacing: 9
            Column {
                Layout.fillWidth: true
                Text {
                    text: root.title
                    color: Theme.text
                    font.pointSize: Theme.pt(13)
                    font.bold: true
                }
                Text {
                    text: "uprav nebo smaž čas u jednotlivých dní"
                    color: Theme.text2
                    font.pointSize: Theme.pt(10.5)
                }
            }
            Text {
                text: days.sum
                color: root.tint
                font.family: Theme.mono
                font.pointSize: Theme.pt(17)
                font.weight: Font.DemiBold
            }
            KitButton {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 22
                text: "✕"
                tooltip: "Zavřít"
                fontPx: 14
                border.width: 0
                onClicked: root.closed()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    Flickable {
        id: scroller

        width: parent.width
        height: Math.min(list.implicitHeight, 340)
        contentHeight: list.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ThemedScrollBar { flickable: scroller }
        StepWheel { flickable: scroller }

        Column {
            id: list

            x: 15
            width: parent.width - 30
            topPadding: 12
            bottomPadding: 12
            spacing: 6

            Text {
                visible: days.rows.count === 0 // qmllint disable type
                width: parent.width
                topPadding: 16
                bottomPadding: 16
                horizontalAlignment: Text.AlignHCenter
                text: "Žádné dny — vše smazáno."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.text3
                font.pointSize: Theme.pt(11)
            }
            Repeater {
                model: days.rows
                Rectangle {
                    id: row

                    required property string date
                    required property string dayLabel
                    required property string daysAgo
                    required property real value
                    required property string valueText
                    required property real max

                    width: list.width
                    height: 44
                    radius: Theme.radiusSm
                    color: Theme.surface2
                    border.color: Theme.border
                    border.width: 1

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 10
                        Column {
                            Layout.preferredWidth: 92
                            Text {
                                text: row.dayLabel
                                color: Theme.text
                                font.pointSize: Theme.pt(11.5)
                                font.weight: Font.DemiBold
                            }
                            Text {
                                text: row.daysAgo
                                color: Theme.text3
                                font.pointSize: Theme.pt(9.5)
                            }
                        }
                        ThemedSlider {
                            Layout.fillWidth: true
                            from: 0
                            to: row.max
                            value: row.value
                            title: row.dayLabel
                            onMoved: days.setValue(row.date, value)
                        }
                        Text {
                            Layout.preferredWidth: 64
                            horizontalAlignment: Text.AlignRight
                            text: row.valueText
                            color: root.tint
                            font.family: Theme.mono
                            font.pointSize: Theme.pt(12)
                        }
                        KitButton {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            tooltip: "Smazat tento den"
                            onClicked: days.remove(row.date)
                            LineIcon {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                name: "trash"
                                stroke: Theme.text3
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        width: parent.width
        height: confirm.height + 16
        KitButton {
            id: confirm

            x: 15
            y: 2
            width: parent.width - 30
            text: "Potvrdit"
            fontPx: 12
            fontWeight: Font.Bold
            padY: 9
            color: Theme.accent
            border.width: 0
            textColor: Theme.accentFg
            onClicked: {
                days.confirm()
                root.closed()
            }
        }
    }
}
