import QtQuick

// A value that goes from `from` to `to` and back in `duration`, forever, in steps; a view binds an
// opacity or a colour to it. Every step costs the software renderer a walk of the window's scene
// and the X server an image, about a millisecond of a core whatever changed, so a slow pulse steps
// five times a second (eight steps a cycle of 1.6 s) rather than animating at sixty. Stopped, the
// value is 1.
QtObject {
    id: root

    property real from: 1
    property real to: Theme.pulseLow
    property int duration: 1600
    property bool easeInOut: false
    property bool running: true
    property real value: 1

    property real framesPerSecond: 5

    // The value a time of the cycle gives: there and back, each half eased or straight.
    function valueAt(ms: real): real {
        const half = (ms % duration) / (duration / 2)
        let t = half <= 1 ? half : 2 - half
        if (easeInOut)
            t = t < .5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2
        return from + (to - from) * t
    }

    property Timer ticker: Timer {
        interval: 1000 / root.framesPerSecond
        repeat: true
        running: root.running
        triggeredOnStart: true
        onTriggered: root.value = root.valueAt(Date.now())
        onRunningChanged: if (!running) root.value = 1
    }
}
