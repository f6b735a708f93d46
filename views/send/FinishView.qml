import QtQuick
import Pendra

// The finish window: the dialog of the request named by "open-finish", or its day calendar in the
// dialog's place; centred on its content whenever that changes size.
Item {
    id: root

    implicitWidth: window.shown ? content.implicitWidth : 1
    implicitHeight: window.shown ? content.implicitHeight : 1

    DialogWindow {
        id: window

        label: "finish"
        onChanged: root.place()
    }

    Item {
        id: content

        property Item dialog: null

        visible: window.shown
        implicitWidth: calendar.visible ? calendar.implicitWidth : dialog ? dialog.implicitWidth : 1
        implicitHeight: calendar.visible ? calendar.implicitHeight : dialog ? dialog.implicitHeight : 1
        onImplicitWidthChanged: root.place()
        onImplicitHeightChanged: root.place()

        // A fresh dialog for every new opening; kept, hidden, while the calendar is open.
        Repeater {
            model: window.shown ? [window.generation] : []
            onItemAdded: (index, item) => content.dialog = item
            onItemRemoved: (index, item) => { if (content.dialog === item) content.dialog = null }
            FinishDialog {
                visible: window.calendarId === ""
                bare: true
                requestId: window.requestId
                onClosed: window.close()
                onOpenCalendar: (id) => window.openCalendar(id)
            }
        }
        DayCalendar {
            id: calendar

            visible: window.calendarId !== ""
            bare: true
            requestId: window.calendarId
            onClosed: window.closeCalendar()
        }
    }

    Keys.onEscapePressed: window.close()
    focus: true

    function place(): void {
        Qt.callLater(root.placeNow)
    }
    function placeNow(): void {
        if (!window.shown)
            return
        content.width = content.implicitWidth
        content.height = content.implicitHeight
        Placement.placeCentered(content)
        App.command("show_finish")
        root.forceActiveFocus()
    }
}
