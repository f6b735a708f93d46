import QtQuick
import Pendra

// A dialog window (finish, send): the dialog that its event opened, or a request's day calendar in
// the dialog's place; centred on its content whenever that changes size.
FocusScope {
    id: root

    required property int windowId  // a WindowId
    // The dialog, made bare (a window of its own) from the start: a ModalFrame with the signals
    // closed() and openCalendar(id), and a requestId when it is about one request.
    required property Component dialog

    implicitWidth: window.shown ? content.implicitWidth : 1
    implicitHeight: window.shown ? content.implicitHeight : 1

    DialogWindow {
        id: window

        windowId: root.windowId
        onChanged: root.place()
    }

    Item {
        id: content

        property Item dialog: null

        visible: window.shown
        width: implicitWidth
        height: implicitHeight
        implicitWidth: calendar.visible ? calendar.implicitWidth : dialog ? dialog.implicitWidth : 1
        implicitHeight: calendar.visible ? calendar.implicitHeight : dialog ? dialog.implicitHeight : 1
        onImplicitWidthChanged: root.place()
        onImplicitHeightChanged: root.place()

        // A fresh dialog for every new opening; kept, hidden, while the calendar is open.
        Repeater {
            model: window.shown ? [window.generation] : []
            delegate: root.dialog
            onItemAdded: (index, item) => {
                item.visible = Qt.binding(() => window.calendarId === "")
                if (item.requestId !== undefined)
                    item.requestId = window.requestId
                item.closed.connect(window.close)
                item.openCalendar.connect(window.openCalendar)
                content.dialog = item
            }
            onItemRemoved: (index, item) => { if (content.dialog === item) content.dialog = null }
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
        Qt.callLater(root.placeNow) // qmllint disable type
    }
    // Placed from the content as laid out now (the placer lays it out first), then shown.
    function placeNow(): void {
        if (!window.shown)
            return
        Placement.placeCentered(content)
        Windows.showWindow(root.windowId)
        root.forceActiveFocus()
    }
}
