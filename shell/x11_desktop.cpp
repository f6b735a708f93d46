#include "x11_desktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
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

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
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
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    // Qt merges its own states into what the window already holds, so these stay when it adds its own.
    std::vector<xcb_atom_t> atoms;
    const ReplyPtr<xcb_get_property_reply_t> current(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->format == 32) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(held, held + xcb_get_property_value_length(current.get()) / 4);
    }
    for (const QString& state : states) {
        const xcb_atom_t a = atom(c, state.toLatin1());
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
    xcb_flush(c);
}

bool compositorRunning()
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    // A compositing manager owns the selection "_NET_WM_CM_S<screen>"; the monitors of a desktop
    // share the one X screen 0.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace pendra::shell::x11
