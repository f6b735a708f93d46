/*
 * Talks to the X server over Qt's own xcb connection about window states, the input region, the
 * active window and the tray. Without a connection the public calls do nothing or give a fixed
 * answer. Queries wait for a reply that a smart pointer frees, and a missing reply is read as
 * nothing found. Requests that change something are flushed at once, as no reply is awaited that
 * would push them out.
 */
#include "x11_desktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <initializer_list>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pendra::shell::x11 {
namespace {

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb hands replies out as malloc memory that the caller owns, so they go back through free, not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    // The 0 lets the server create a name it does not know yet, so NONE comes back when the
    // request itself fails.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window that owns a selection, or XCB_WINDOW_NONE. The monitors of a desktop share the one
// X screen 0, so the desktop's selections are those of screen 0.
xcb_window_t selectionOwner(xcb_connection_t* c, const QByteArray& selection)
{
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, selection)), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

}  // namespace

bool running()
{
    return connection() != nullptr;
}

void addStatesBeforeShow(QWindow& window, const QStringList& states)
{
    xcb_connection_t* c = connection();
    if (!c || window.isVisible())
        return;
    // winId() creates the native window if there is none yet, so the property can be written
    // before the first show.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    // Qt merges its own states into what the window already holds, so these stay when it adds its own.
    std::vector<xcb_atom_t> atoms;
    const ReplyPtr<xcb_get_property_reply_t> current(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A property that is not set comes back with format 0 and leaves the list empty. The length is
    // in bytes and an atom takes four, so 12 bytes are three atoms.
    if (current && current->format == 32) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(held, held + xcb_get_property_value_length(current.get()) / 4);
    }
    for (const QString& state : states) {
        const xcb_atom_t a = atom(c, state.toLatin1());
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

void clearInputRegion(QWindow& window)
{
    xcb_connection_t* c = connection();
    // The handle is checked first because winId() would otherwise create the native window.
    if (!c || !window.handle())
        return;
    // Setting the region to zero rectangles makes it empty rather than removing it; with no input
    // shape at all the whole window would take clicks again.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window.winId()), 0, 0, 0, nullptr);
    xcb_flush(c);
}

bool compositorRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    return selectionOwner(c, "_NET_WM_CM_S0") != XCB_WINDOW_NONE;
}

unsigned activeWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // One window id is 4 bytes; a shorter or absent value means that no active window was
    // published.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

namespace {

// A client message of 32-bit data to `window`, sent to `to` with that event mask.
void sendClientMessage(xcb_connection_t* c, xcb_window_t to, uint32_t mask, xcb_window_t window, const char* type,
                       std::initializer_list<uint32_t> data)
{
    // Zeroed first, so data words that the caller leaves out go as 0. The message has room for
    // five words, the most that data may hold.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, type);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

}  // namespace

void activate(unsigned window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    constexpr uint32_t SOURCE_PAGER = 2;  // a request on the user's behalf: no focus-stealing check
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    sendClientMessage(c, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                      "_NET_ACTIVE_WINDOW", {SOURCE_PAGER, XCB_CURRENT_TIME});
}

unsigned trayManager()
{
    xcb_connection_t* c = connection();
    return c ? selectionOwner(c, "_NET_SYSTEM_TRAY_S0") : 0;
}

void requestTrayDock(unsigned tray, QWindow& icon)
{
    xcb_connection_t* c = connection();
    if (!c || !tray)
        return;
    constexpr uint32_t SYSTEM_TRAY_REQUEST_DOCK = 0;
    // The tray window is both receiver and subject; with an empty event mask the server delivers
    // the event to the client that created that window. The icon travels as the third word.
    sendClientMessage(c, tray, XCB_EVENT_MASK_NO_EVENT, tray, "_NET_SYSTEM_TRAY_OPCODE",
                      {XCB_CURRENT_TIME, SYSTEM_TRAY_REQUEST_DOCK, uint32_t(icon.winId())});
}

}  // namespace pendra::shell::x11
