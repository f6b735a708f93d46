pragma ComponentBehavior: Bound
import QtQuick
import Pendra

// "Rozdělení nezalogovaného času": a segment per open request as wide as its share, and between
// neighbours a divider that moves collected time from one to the other.
Column {
    id: root

    visible: bar.segments.count > 0 // qmllint disable type

    SplitBarModel { id: bar }

    Item {
        width: root.width
        height: heading.implicitHeight + 9
        SectionHeading {
            id: heading

            width: parent.width
            text: "Rozdělení nezalogovaného času"
        }
    }

    Item {
        id: track

        width: root.width
        height: 26 + 4

        Rectangle {
            id: strip

            width: parent.width
            height: 26
            radius: Theme.radiusSm
            color: Theme.surface3
            clip: true

            Repeater {
                // A tick moves the segments, never rebuilds them.
                model: bar.segments
                ShareSegment {
                    id: segment

                    required start
                    required share
                    required property string shareText
                    required property string dotColor
                    required property bool active
                    required property string tooltip

                    barWidth: strip.width
                    height: strip.height
                    color: dotColor
                    opacity: active ? 1 : .4

                    Text {
                        anchors.centerIn: parent
                        visible: segment.share >= 7
                        text: segment.shareText
                        color: Qt.rgba(0, 0, 0, .6)
                        font.family: Theme.mono
                        font.pointSize: Theme.pt(10)
                        font.bold: true
                    }
                    HoverHandler { id: segmentHover }
                    HoverTip {
                        host: segment
                        text: segment.tooltip
                        shown: segmentHover.hovered
                    }
                }
            }
        }
        // Dividers lie above the segments, reaching 3 px beyond the bar: one after every
        // segment but the last.
        Repeater {
            model: bar.segments
            Item {
                id: divider

                required property int index
                required property real start
                required property real share
                required property bool last

                visible: !last
                x: Math.round(strip.width * (start + share) / 100) - width / 2
                y: -3
                width: 12
                height: strip.height + 6
                z: 1

                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: .42; color: "transparent" }
                        GradientStop { position: .42001; color: Qt.rgba(0, 0, 0, .5) }
                        GradientStop { position: .58; color: Qt.rgba(0, 0, 0, .5) }
                        GradientStop { position: .58001; color: "transparent" }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                MouseArea {
                    id: dragArea

                    property real startX: 0

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.SizeHorCursor
                    preventStealing: true
                    onPressed: (mouse) => {
                        startX = mapToItem(track, mouse.x, 0).x
                        bar.beginDrag(divider.index, strip.width)
                    }
                    onPositionChanged: (mouse) => {
                        if (pressed)
                            bar.drag(mapToItem(track, mouse.x, 0).x - startX)
                    }
                }
                HoverTip {
                    host: divider
                    text: "Táhni pro ruční přesun nasbíraného času mezi sousedními požadavky"
                    shown: dragArea.containsMouse && !dragArea.pressed
                }

                Accessible.role: Accessible.Slider
                Accessible.name: "Táhni pro ruční přesun nasbíraného času mezi sousedními požadavky"
            }
        }
    }

    Text {
        width: root.width
        bottomPadding: 14
        text: "Aktivním požadavkům přibývá čas rovnoměrně · táhni dělítka pro ruční přesun nasbíraného času mezi sousedy."
        color: Theme.text3
        font.pointSize: Theme.pt(10)
        wrapMode: Text.Wrap
    }
}
