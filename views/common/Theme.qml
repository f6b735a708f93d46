pragma Singleton
import QtQuick
import Pendra

// The named style values of every view, for the dark (default) and the light theme.
QtObject {
    id: root

    readonly property bool light: Windows.theme === "light"

    readonly property color surface: light ? Qt.rgba(1, 1, 1, .62) : Qt.rgba(22 / 255, 26 / 255, 32 / 255, .6)
    readonly property color surface2: light ? Qt.rgba(1, 1, 1, .5) : Qt.rgba(32 / 255, 37 / 255, 45 / 255, .55)
    readonly property color surface3: light ? Qt.rgba(15 / 255, 23 / 255, 42 / 255, .06) : Qt.rgba(44 / 255, 50 / 255, 58 / 255, .6)
    readonly property color surfaceSolid: light ? "#ffffff" : "#15181d"
    readonly property color text: light ? "#16202b" : "#eef1f4"
    readonly property color text2: light ? "#4a5663" : "#aab2bd"
    readonly property color text3: light ? "#8a96a4" : "#6b7682"
    readonly property color border: light ? Qt.rgba(15 / 255, 23 / 255, 42 / 255, .1) : Qt.rgba(1, 1, 1, .08)
    readonly property color border2: light ? Qt.rgba(15 / 255, 23 / 255, 42 / 255, .18) : Qt.rgba(1, 1, 1, .16)
    readonly property color accent: light ? "#e6a700" : "#ffd23c"
    readonly property color accentFg: "#1a1400"
    readonly property color accentDim: light ? Qt.rgba(230 / 255, 167 / 255, 0, .18) : Qt.rgba(1, 210 / 255, 60 / 255, .18)
    readonly property color danger: light ? "#d83b3b" : "#ff5d5d"
    readonly property color idle: light ? "#cf7400" : "#ff9d3c"
    readonly property real radius: 14
    readonly property real radiusSm: 10
    readonly property real bw: 1
    readonly property color shadowColor: light ? Qt.rgba(15 / 255, 23 / 255, 42 / 255, .18) : Qt.rgba(0, 0, 0, .55)
    readonly property real shadowY: 18
    readonly property real shadowBlur: 50
    readonly property real headH: 34
    // Page-wide: text in `font` at 13 px in `text`, antialiased; times and numbers in `mono`.
    readonly property real bodyPx: 13
    readonly property string font: "Inter"
    readonly property string mono: "JetBrains Mono"
    readonly property color deskFrom: light ? "#f6f8fc" : "#12151b"
    readonly property color deskTo: light ? "#dde3ec" : "#090b0e"

    readonly property color awayColor: "#4d7cff"
    readonly property color pauseColor: "#8b5cf6"
    readonly property color resolvedColor: "#3ddc84"

    // A colour named by a token reference of the rules ("var(--danger)"), or the text as a colour.
    function tokenColor(reference: string): color {
        const match = /^var\(--([A-Za-z0-9]+)\)$/.exec(reference)
        return match && root[match[1]] !== undefined ? root[match[1]] : reference
    }

    // Sizes are given in CSS pixels; fonts take points so that fractional sizes (9.5 px) stay exact
    // (96 dpi: 1 px = 0.75 pt).
    function pt(px: real): real {
        return px * 0.75
    }

    // The width of "Aktivovat" on the buttons of the picker's and the history's rows (10.5 px,
    // semibold): measured once, not on every row.
    readonly property real activateWidth: activateLabel.advanceWidth
    readonly property TextMetrics activateLabel: TextMetrics {
        text: "Aktivovat"
        font.family: root.font
        font.pointSize: root.pt(10.5)
        font.weight: Font.DemiBold
    }

    // Animations: pulse (live dots), redblink (alert frame), slidedown (panel card).
    readonly property real pulseLow: .45
    readonly property real redblinkLow: .15
    readonly property real redblinkHigh: .95
    readonly property int redblinkMs: 1050
    readonly property int slidedownMs: 140
    readonly property real slidedownOffset: 10
}
