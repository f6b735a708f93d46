import QtQuick
import Pendra

// The day calendar of the fixture's first request, as the finish and send windows hold it.
Window {
    id: root

    property string requestId

    width: calendar.implicitWidth
    height: calendar.implicitHeight
    color: "transparent"

    DayCalendar {
        id: calendar

        bare: true
        requestId: root.requestId
    }
}
