#pragma once
// The windows, all created at start and kept until the end, shown and hidden as their table
// says.

#include <QPoint>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop.h"
#include "window_id.h"

class QQmlComponent;
class QQmlEngine;

namespace pendra::shell {

// How the window's show command brings it up (and whether it has one).
enum class ShowSteps {
    None,       // shown by the shell itself (strip, hotspot, alert)
    Panel,      // below the strip, never focused
    Dialog,     // show, on top, focus
    Add,        // a dialog that the user may resize
    Restoring,  // show, unminimize, focus
};

struct WindowTraits {
    WindowId id;
    QString title;
    QSize size;
    std::optional<QSize> minimumSize = {};
    bool centred = false;
    bool visible = false;  // shown from the start
    bool focused = false;  // takes the keyboard; the others are overlays
    bool resizable = false;
    bool onTop = false;
    bool skipTaskbar = false;
    bool dropShadow = false;
    bool ignoresMouse = false;  // clicks and hovering go to what lies beneath (strip, alert)
    ShowSteps show = ShowSteps::None;
};

const std::vector<WindowTraits>& windowTable();
// Strip, hotspot, panel and alert: never focused, so the window manager is left out of them
// altogether (no focus, no task bar, no Alt+Tab, no closing or resizing by the user).
bool isOverlay(const WindowTraits& traits);
Qt::WindowFlags windowFlags(const WindowTraits& traits);

// Where an overlay of the given width starts on a display of the given logical width (top edge).
int centredOverlayX(int displayLogicalWidth, int windowWidth);

class MouseTransparency;
class BufferRelease;

class WindowSet : public WindowControl {
public:
    // Makes each window of the table with the view component and the flags of its traits: those
    // shown from the start at once, the others once the strip has drawn its first frame (or when
    // one of them is asked for before that), so that the strip is drawn without waiting for them.
    // Strip, hotspot and panel start at the top of the primary display, centred. A window is shown
    // only once its view has loaded; `refused` hears of every show that was refused for want of it.
    WindowSet(QQmlEngine& engine, const QUrl& viewWindow, std::function<void(WindowId)> refused = {});
    ~WindowSet() override;

    // The window of that id, made now if it is not yet; none for an id outside the table.
    QQuickWindow* window(WindowId id);
    std::vector<QQuickWindow*> all();

    // The steps of the window's traits; a missing window does nothing.
    void show(WindowId id) override;
    void hide(WindowId id) override;
    void showPanel();
    void showDialog(WindowId id);  // finish, send, update: show, on top, focus
    void showAdd();
    void showRestoring(WindowId id);  // settings, main: show, unminimize, focus
    void reassertTopmost();

    // Always on top, or not. An overlay that the window manager does not stack is raised instead:
    // its level never changes.
    static void setOnTop(QWindow* window, bool onTop);

private:
    QQuickWindow* make(const WindowTraits& traits);
    void makeTheRest();
    // The window to show, when it exists and has its view; prepared for the window manager.
    QQuickWindow* showable(WindowId id);

    std::function<void(WindowId)> m_refused;
    std::unique_ptr<MouseTransparency> m_mouseTransparency;
    std::unique_ptr<BufferRelease> m_bufferRelease;
    std::unique_ptr<QQmlComponent> m_view;
    std::map<WindowId, std::unique_ptr<QQuickWindow>> m_windows;
    bool m_making = false;  // a window's view is being made
};

}  // namespace pendra::shell
