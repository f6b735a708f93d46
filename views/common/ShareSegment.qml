import QtQuick

// A segment of a bar of shares: from `start` to `start + share` percent of `barWidth`, on whole
// pixels. The shares move by a fraction of a pixel each second, which then leaves the bar as it is
// drawn, with nothing to paint again; neighbours meet at the same pixel.
Rectangle {
    property real barWidth: 0
    property real start: 0
    property real share: 0

    readonly property int leftEdge: Math.round(barWidth * start / 100)
    readonly property int rightEdge: Math.round(barWidth * (start + share) / 100)

    x: leftEdge
    width: rightEdge - leftEdge
}
