pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// Chooses the days a request's time is booked on: a click adds or removes a day, the wheel makes
// its share larger or smaller, and each chosen day shows what it would receive now.
ModalFrame {
    id: root

    property alias requestId: calendar.requestId

    cardWidth: 470

    DayCalendarModel { id: calendar }

    DialogHeader {
        visible: calendar.exists
        title: calendar.project
        subtitle: calendar.desc
        onClosed: root.closed()
    }

    Column {
        id: sheet

        visible: calendar.exists
        x: 15
        width: parent.width - 30
        topPadding: 14
        bottomPadding: 14

        // Summary: the held time over the number of days, and "Rovnoměrně".
        Item {
            width: parent.width
            height: summary.implicitHeight + 12

            Column {
                id: summary

                Text {
                    bottomPadding: 2
                    text: "ROZLOŽIT DO DNÍ"
                    color: Theme.text3
                    font.pointSize: Theme.pt(9.5)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 9.5 * .07
                }
                Row {
                    spacing: 10
                    Text {
                        text: calendar.held
                        color: Theme.text
                        font.family: Theme.mono
                        font.pointSize: Theme.pt(24)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        anchors.baseline: parent.children[0].baseline
                        text: calendar.dayCount + " dní"
                        color: Theme.text2
                        font.pointSize: Theme.pt(11)
                    }
                }
            }
            KitButton {
                anchors.right: parent.right
                anchors.verticalCenter: summary.verticalCenter
                text: "Rovnoměrně"
                fontPx: 10.5
                padX: 10
                padY: 6
                color: Theme.surface2
                onClicked: calendar.equalize()
            }
        }

        // Month: "‹", the month and year, "›".
        Item {
            width: parent.width
            height: 24 + 9

            KitButton {
                id: previous

                width: 26
                height: 24
                text: "‹"
                tooltip: "Předchozí měsíc"
                fontPx: 13
                color: Theme.surface2
                onClicked: calendar.previousMonth()
            }
            Text {
                anchors.left: previous.right
                anchors.leftMargin: 8
                anchors.right: next.left
                anchors.rightMargin: 8
                height: 24
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: calendar.monthTitle
                color: Theme.text
                font.pointSize: Theme.pt(12)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            KitButton {
                id: next

                anchors.right: parent.right
                width: 26
                height: 24
                text: "›"
                tooltip: "Další měsíc"
                fontPx: 13
                color: Theme.surface2
                onClicked: calendar.nextMonth()
            }
        }

        readonly property real cellWidth: (width - 6 * 3) / 7

        // Weekday headings.
        Row {
            spacing: 3
            bottomPadding: 5
            Repeater {
                model: calendar.weekdays
                Text {
                    required property int index
                    readonly property string weekday: calendar.weekdays[index]
                    width: sheet.cellWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: weekday
                    color: Theme.text3
                    font.pointSize: Theme.pt(9)
                    font.bold: true
                    font.letterSpacing: 9 * .04
                }
            }
        }

        // The six weeks.
        Grid {
            id: grid

            columns: 7
            spacing: 3
            bottomPadding: 11

            Repeater {
                // The cells keep their delegates while the running time fills them.
                model: calendar.cells
                Rectangle {
                    id: cell

                    required property string date
                    required property int day
                    required property bool inMonth
                    required property bool future
                    required property bool chosen
                    required property bool over
                    required property string amount

                    width: sheet.cellWidth
                    height: 42
                    radius: Theme.radiusSm
                    color: chosen ? Theme.accentDim : Theme.surface2
                    border.width: 1
                    border.color: over ? Theme.danger : chosen ? Theme.accent : Theme.border
                    opacity: future ? .3 : inMonth ? 1 : .45

                    Text {
                        x: 5
                        y: 3
                        text: cell.day
                        color: cell.chosen ? "#fff" : cell.inMonth ? Theme.text2 : Theme.text3
                        font.pointSize: Theme.pt(11)
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 3
                        visible: text !== ""
                        text: cell.amount
                        color: cell.over ? Theme.danger : Theme.accent
                        font.family: Theme.mono
                        font.pointSize: Theme.pt(9.5)
                        font.weight: Font.DemiBold
                    }
                    HoverHandler {
                        cursorShape: cell.future ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: calendar.click(cell.date)
                    }
                    WheelHandler {
                        onWheel: (event) => calendar.wheel(cell.date, event.angleDelta.y > 0)
                    }

                    Accessible.role: Accessible.CheckBox
                    Accessible.name: cell.date + (cell.amount ? " " + cell.amount : "")
                    Accessible.checkable: !cell.future
                    Accessible.checked: cell.chosen
                    Accessible.onPressAction: calendar.click(cell.date)
                    Accessible.onToggleAction: calendar.click(cell.date)
                    Accessible.onIncreaseAction: calendar.wheel(cell.date, true)
                    Accessible.onDecreaseAction: calendar.wheel(cell.date, false)
                }
            }
        }

        // Legend and status.
        Item {
            width: parent.width
            height: Math.max(legend.implicitHeight, status.implicitHeight) + 13

            Row {
                id: legend

                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    radius: 3
                    color: Theme.accentDim
                    border.color: Theme.accent
                }
                Text {
                    text: "klik přepíná · kolečko mění poměr"
                    color: Theme.text3
                    font.pointSize: Theme.pt(10.5)
                }
            }
            Text {
                id: status

                anchors.right: parent.right
                text: calendar.statusText
                color: calendar.statusDanger ? Theme.danger : Theme.text2
                font.pointSize: Theme.pt(10.5)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        KitButton {
            width: parent.width
            text: "Hotovo"
            fontPx: 12
            fontWeight: Font.Bold
            padY: 9
            color: Theme.accent
            border.width: 0
            textColor: Theme.accentFg
            onClicked: root.closed()
        }
    }
}
