#pragma once
// The ten windows, all created at start and kept until the end, and the window commands.

#include <QPoint>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;

namespace pendra::shell {

struct WindowTraits {
    QString label;
    QString title;
    QSize size;
    std::optional<QSize> minimumSize;
    bool centred = false;
    bool visible = false;
    bool focused = false;
    bool resizable = false;
    bool onTop = false;
    bool skipTaskbar = false;
};

const std::vector<WindowTraits>& windowTable();
Qt::WindowFlags windowFlags(const WindowTraits& traits);

// Where an overlay of the given width starts on a display of the given logical width (top edge).
int centredOverlayX(int displayLogicalWidth, int windowWidth);
// The top-left corner that centres a window of that size on a display.
QPoint centredOn(const QRect& display, const QSize& size);

class WindowSet {
public:
    // Creates every window with the view component and the flags of its traits.
    WindowSet(QQmlEngine& engine, const QUrl& viewWindow);
    ~WindowSet();

    QQuickWindow* window(const QString& label) const;
    std::vector<QQuickWindow*> all() const;

    // Moves strip, hotspot and panel to the top of the primary display, centred.
    void placeOverlaysInitially();
    void makeStripIgnoreMouse();

    // Show and hide commands: the steps in their order; a missing window does nothing.
    void showPanel();
    void showDialog(const QString& label);  // finish, send, update: show, on top, focus
    void showAdd();
    void showRestoring(const QString& label);  // settings, main: show, unminimize, focus
    void hide(const QString& label);
    void reassertTopmost();

    static void setOnTop(QWindow* window, bool onTop);

private:
    std::map<QString, std::unique_ptr<QQuickWindow>> m_windows;
};

}  // namespace pendra::shell
