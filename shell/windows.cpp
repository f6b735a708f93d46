#include "windows.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

namespace pendra::shell {

const std::vector<WindowTraits>& windowTable()
{
    // label, title, size, minimum, centred, visible, focused, resizable, on top, hidden from taskbar
    static const std::vector<WindowTraits> table = {
        {"strip", "Pendra", {760, 24}, {}, false, true, false, false, true, true},
        {"hotspot", "hotspot", {120, 3}, {}, false, true, false, false, true, true},
        {"panel", "panel", {580, 340}, {}, false, false, false, false, true, true},
        {"finish", "Dokončit požadavek", {480, 420}, {}, true, false, true, false, true, true},
        {"send", "Odeslat čas", {820, 560}, {}, true, false, true, false, true, true},
        {"add", "Přidat požadavek", {1320, 720}, QSize(720, 480), true, false, true, true, false, false},
        {"settings", "Nastavení", {480, 560}, {}, true, false, true, false, false, true},
        {"update", "Nová verze", {440, 220}, {}, true, false, true, false, true, true},
        {"alert", "alert", {100, 100}, {}, false, false, false, false, true, true},
        {"main", "Pendra", {900, 640}, QSize(560, 420), true, false, true, true, false, false},
    };
    return table;
}

Qt::WindowFlags windowFlags(const WindowTraits& traits)
{
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    flags |= traits.skipTaskbar ? Qt::Tool : Qt::Window;
    if (traits.onTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (traits.label != "main")
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

int centredOverlayX(int displayLogicalWidth, int windowWidth)
{
    return std::max(0, (displayLogicalWidth - windowWidth) / 2);
}

QPoint centredOn(const QRect& display, const QSize& size)
{
    return {display.x() + (display.width() - size.width()) / 2, display.y() + (display.height() - size.height()) / 2};
}

WindowSet::WindowSet(QQmlEngine& engine, const QUrl& viewWindow)
{
    QQmlComponent component(&engine, viewWindow);
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const WindowTraits& traits : windowTable()) {
        QObject* created = component.createWithInitialProperties({{"label", traits.label}});
        auto* window = qobject_cast<QQuickWindow*>(created);
        if (!window) {
            delete created;
            qFatal("cannot create window %s: %s", qPrintable(traits.label), qPrintable(component.errorString()));
        }
        window->setTitle(traits.title);
        window->setColor(Qt::transparent);
        window->setFlags(windowFlags(traits));
        window->resize(traits.size);
        if (traits.minimumSize)
            window->setMinimumSize(*traits.minimumSize);
        if (!traits.resizable) {
            window->setMinimumSize(traits.size);
            window->setMaximumSize(traits.size);
        }
        if (traits.centred && primary)
            window->setPosition(centredOn(primary->geometry(), traits.size));
        else if (primary)
            window->setPosition(primary->geometry().topLeft());
        if (traits.visible)
            window->show();
        if (traits.focused && traits.visible)
            window->requestActivate();
        m_windows[traits.label].reset(window);
    }
}

WindowSet::~WindowSet() = default;

QQuickWindow* WindowSet::window(const QString& label) const
{
    const auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

std::vector<QQuickWindow*> WindowSet::all() const
{
    std::vector<QQuickWindow*> list;
    for (const auto& [label, window] : m_windows)
        list.push_back(window.get());
    return list;
}

void WindowSet::placeOverlaysInitially()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // Qt's screen geometry is already logical: the physical width divided by the scale factor.
    const QRect display = primary->geometry();
    for (const char* label : {"strip", "hotspot", "panel"})
        if (QQuickWindow* w = window(label))
            w->setPosition(display.x() + centredOverlayX(display.width(), w->width()), display.y());
}

void WindowSet::makeStripIgnoreMouse()
{
    if (QQuickWindow* strip = window("strip"))
        strip->setFlag(Qt::WindowTransparentForInput, true);
}

void WindowSet::setOnTop(QWindow* window, bool onTop)
{
    window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void WindowSet::showPanel()
{
    if (QQuickWindow* w = window("panel")) {
        w->show();
        setOnTop(w, false);
        setOnTop(w, true);
    }
}

void WindowSet::showDialog(const QString& label)
{
    if (QQuickWindow* w = window(label)) {
        w->show();
        setOnTop(w, true);
        w->requestActivate();
    }
}

void WindowSet::showAdd()
{
    if (QQuickWindow* w = window("add")) {
        setOnTop(w, false);
        w->show();
        w->requestActivate();
    }
}

void WindowSet::showRestoring(const QString& label)
{
    if (QQuickWindow* w = window(label)) {
        w->show();
        w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->requestActivate();
    }
}

void WindowSet::hide(const QString& label)
{
    if (QQuickWindow* w = window(label))
        w->hide();
}

void WindowSet::reassertTopmost()
{
    for (const char* label : {"strip", "hotspot", "panel", "alert"}) {
        if (QQuickWindow* w = window(label)) {
            setOnTop(w, false);
            setOnTop(w, true);
        }
    }
}

}  // namespace pendra::shell
