#include "windows.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <algorithm>

#include "laid_out.h"
#include "log_categories.h"
#include "x11_desktop.h"

namespace pendra::shell {

const std::vector<WindowTraits>& windowTable()
{
    // The alert frame's windows, one along each edge.
    const auto alertWindow = [](WindowId id, const char* title) {
        return WindowTraits{
            .id = id, .title = title, .size = {100, 100}, .onTop = true, .skipTaskbar = true, .ignoresMouse = true};
    };
    static const std::vector<WindowTraits> table = {
        {.id = WindowId::Strip,
         .title = "Pendra",
         .size = {760, 24},
         .visible = true,
         .onTop = true,
         .skipTaskbar = true,
         .ignoresMouse = true},
        {.id = WindowId::Hotspot,
         .title = "hotspot",
         .size = {120, 3},
         .visible = true,
         .onTop = true,
         .skipTaskbar = true},
        {.id = WindowId::Panel,
         .title = "panel",
         .size = {580, 340},
         .onTop = true,
         .skipTaskbar = true,
         .show = ShowSteps::Panel},
        {.id = WindowId::Finish,
         .title = "Dokončit požadavek",
         .size = {480, 420},
         .centred = true,
         .focused = true,
         .onTop = true,
         .skipTaskbar = true,
         .show = ShowSteps::Dialog},
        {.id = WindowId::Send,
         .title = "Odeslat čas",
         .size = {820, 560},
         .centred = true,
         .focused = true,
         .onTop = true,
         .skipTaskbar = true,
         .show = ShowSteps::Dialog},
        {.id = WindowId::Add,
         .title = "Přidat požadavek",
         .size = {1320, 720},
         .minimumSize = QSize(720, 480),
         .centred = true,
         .focused = true,
         .resizable = true,
         .show = ShowSteps::Add},
        {.id = WindowId::Settings,
         .title = "Nastavení",
         .size = {480, 560},
         .centred = true,
         .focused = true,
         .skipTaskbar = true,
         .show = ShowSteps::Restoring},
        {.id = WindowId::Update,
         .title = "Nová verze",
         .size = {440, 220},
         .centred = true,
         .focused = true,
         .onTop = true,
         .skipTaskbar = true,
         .show = ShowSteps::Dialog},
        alertWindow(WindowId::Alert, "alert top"),
        alertWindow(WindowId::AlertRight, "alert right"),
        alertWindow(WindowId::AlertBottom, "alert bottom"),
        alertWindow(WindowId::AlertLeft, "alert left"),
        {.id = WindowId::Main,
         .title = "Pendra",
         .size = {900, 640},
         .minimumSize = QSize(560, 420),
         .centred = true,
         .focused = true,
         .resizable = true,
         .dropShadow = true,
         .show = ShowSteps::Restoring},
    };
    return table;
}

namespace {

// The traits of that window; none for an id outside the table.
const WindowTraits* traitsOf(WindowId id)
{
    const auto found =
        std::find_if(windowTable().begin(), windowTable().end(), [id](const WindowTraits& t) { return t.id == id; });
    return found == windowTable().end() ? nullptr : &*found;
}

}  // namespace

bool isOverlay(const WindowTraits& traits)
{
    return !traits.focused;
}

Qt::WindowFlags windowFlags(const WindowTraits& traits)
{
    if (isOverlay(traits))
        return Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
               Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    flags |= traits.skipTaskbar ? Qt::Tool : Qt::Window;
    if (traits.onTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (!traits.dropShadow)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

int centredOverlayX(int displayLogicalWidth, int windowWidth)
{
    return std::max(0, (displayLogicalWidth - windowWidth) / 2);
}

namespace {

// The strip and what hangs from it; their views place them once they know their content's size.
bool startsCentredAtTheTop(WindowId id)
{
    return id == WindowId::Strip || id == WindowId::Hotspot || id == WindowId::Panel;
}

}  // namespace

// Keeps the windows it watches out of the mouse's way on every native window made for them. The
// toolkit's flag alone does not: Qt's X platform makes a new native window under the same window
// at times (a show after the stays-on-top flag changed) and leaves the new one taking the mouse,
// over the whole screen for the alert. So the input region is emptied again whenever a native
// window is made, shown or exposed.
class MouseTransparency : public QObject {
public:
    void watch(QWindow& window)
    {
        window.setFlag(Qt::WindowTransparentForInput, true);
        window.installEventFilter(this);
        x11::clearInputRegion(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        switch (event->type()) {
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
                x11::clearInputRegion(*window);
            break;
        case QEvent::Show:
            // Sent before the native show, which may make the native window anew.
            QMetaObject::invokeMethod(
                window, [window] { x11::clearInputRegion(*window); }, Qt::QueuedConnection);
            break;
        case QEvent::Expose: x11::clearInputRegion(*window); break;
        default: break;
        }
        return false;
    }
};

// A hidden window gives its buffer back. The software renderer keeps a window's buffer, shared
// with the X server, at the window's size until the window is destroyed, and most windows are
// hidden most of the day (the alert's covers the screen: 32 MB at 3840x2160). A frame drawn at the
// smallest size makes the buffer that small; the next show draws at the window's size again.
class BufferRelease : public QObject {
public:
    void watch(QQuickWindow& window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            auto* window = static_cast<QQuickWindow*>(watched);
            QMetaObject::invokeMethod(
                window, [window] { release(*window); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void release(QQuickWindow& window)
    {
        const QSize size = window.size();
        if (window.isVisible() || size == QSize(1, 1))
            return;
        window.resize(1, 1);
        static_cast<void>(window.grabWindow());
        window.resize(size);
    }
};

WindowSet::WindowSet(QQmlEngine& engine, const QUrl& viewWindow, std::function<void(WindowId)> refused)
    : m_refused(std::move(refused))
    , m_mouseTransparency(std::make_unique<MouseTransparency>())
    , m_bufferRelease(std::make_unique<BufferRelease>())
    , m_view(std::make_unique<QQmlComponent>(&engine, viewWindow))
{
    for (const WindowTraits& traits : windowTable())
        if (traits.visible)
            window(traits.id);
    QQuickWindow* strip = window(WindowId::Strip);
    if (strip && strip->isVisible())
        QObject::connect(
            strip, &QQuickWindow::frameSwapped, m_view.get(), [this] { makeTheRest(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        QMetaObject::invokeMethod(
            m_view.get(), [this] { makeTheRest(); }, Qt::QueuedConnection);
}

QQuickWindow* WindowSet::make(const WindowTraits& traits)
{
    m_making = true;
    // The title before the view's bindings, so that a view may set its own (the main window's).
    QObject* created = m_view->createWithInitialProperties({{"windowId", int(traits.id)}, {"title", traits.title}});
    m_making = false;
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        delete created;
        qFatal("cannot create window %s: %s", qPrintable(windowLabel(traits.id)), qPrintable(m_view->errorString()));
    }
    window->setColor(Qt::transparent);
    window->setFlags(windowFlags(traits));
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The user cannot resize a window without a frame; the views size those that are not
    // resizable, and a fixed minimum and maximum here would make a window manager refuse that.
    // The work area wins over a minimum size larger than it (a small screen at scale 2).
    if (traits.minimumSize)
        window->setMinimumSize(primary ? traits.minimumSize->boundedTo(primary->availableGeometry().size())
                                       : *traits.minimumSize);
    // A centred window fits the display's work area (at scale 2 a 1080p display is 540 logical
    // pixels high), down to its minimum size and below it where the area is smaller; its view
    // scrolls what does not fit. Qt's screen geometry is already logical: the physical width
    // divided by the scale factor.
    if (traits.centred && primary)
        window->setGeometry(
            pixels::fittedCentred(traits.size, traits.minimumSize.value_or(QSize()), primary->availableGeometry()));
    else if (primary && startsCentredAtTheTop(traits.id))
        window->setGeometry(QRect(primary->geometry().topLeft() +
                                      QPoint(centredOverlayX(primary->geometry().width(), traits.size.width()), 0),
                                  traits.size));
    else if (primary)
        window->setGeometry(QRect(primary->geometry().topLeft(), traits.size));
    else
        window->resize(traits.size);
    m_windows[traits.id].reset(window);
    if (traits.ignoresMouse)
        m_mouseTransparency->watch(*window);
    m_bufferRelease->watch(*window);
    if (traits.visible && showable(traits.id))
        window->show();
    return window;
}

void WindowSet::makeTheRest()
{
    for (const WindowTraits& traits : windowTable())
        window(traits.id);
}

QQuickWindow* WindowSet::showable(WindowId id)
{
    QQuickWindow* w = window(id);
    if (!w)
        return nullptr;
    if (!w->property("hasView").toBool()) {
        if (m_refused)
            m_refused(id);
        return nullptr;
    }
    const WindowTraits* traits = traitsOf(id);
    if (traits && traits->skipTaskbar && !isOverlay(*traits))
        x11::addStatesBeforeShow(*w, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    qCDebug(lcShell) << "show" << windowLabel(id);
    return w;
}

WindowSet::~WindowSet() = default;

QQuickWindow* WindowSet::window(WindowId id)
{
    if (const auto it = m_windows.find(id); it != m_windows.end())
        return it->second.get();
    // A view being made that asks for another window finds none yet, as before it is made.
    const WindowTraits* traits = traitsOf(id);
    return traits && !m_making ? make(*traits) : nullptr;
}

std::vector<QQuickWindow*> WindowSet::all()
{
    makeTheRest();
    std::vector<QQuickWindow*> list;
    for (const auto& [id, window] : m_windows)
        list.push_back(window.get());
    return list;
}

void WindowSet::setOnTop(QWindow* window, bool onTop)
{
    // No window manager stacks the overlays: they go above the others themselves. Their flag stays
    // as it was made: a change of it makes Qt's X platform create a new native window at the next
    // show, which forgets what was set on the old one.
    if (window->flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        if (onTop && window->isVisible())
            window->raise();
        return;
    }
    window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void WindowSet::showPanel()
{
    if (QQuickWindow* w = showable(WindowId::Panel)) {
        w->show();
        setOnTop(w, false);
        setOnTop(w, true);
    }
}

void WindowSet::showDialog(WindowId id)
{
    if (QQuickWindow* w = showable(id)) {
        w->show();
        setOnTop(w, true);
        w->requestActivate();
    }
}

void WindowSet::showAdd()
{
    if (QQuickWindow* w = showable(WindowId::Add)) {
        setOnTop(w, false);
        w->show();
        w->requestActivate();
    }
}

void WindowSet::showRestoring(WindowId id)
{
    if (QQuickWindow* w = showable(id)) {
        w->show();
        w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
        w->requestActivate();
    }
}

void WindowSet::show(WindowId id)
{
    const WindowTraits* traits = traitsOf(id);
    switch (traits ? traits->show : ShowSteps::None) {
    case ShowSteps::None: break;
    case ShowSteps::Panel: showPanel(); break;
    case ShowSteps::Dialog: showDialog(id); break;
    case ShowSteps::Add: showAdd(); break;
    case ShowSteps::Restoring: showRestoring(id); break;
    }
}

void WindowSet::hide(WindowId id)
{
    qCDebug(lcShell) << "hide" << windowLabel(id);
    if (QQuickWindow* w = window(id))
        w->hide();
}

void WindowSet::reassertTopmost()
{
    // The overlays in the table's order, so the alert's edges end above the strip.
    for (const WindowTraits& traits : windowTable()) {
        if (!isOverlay(traits))
            continue;
        if (QQuickWindow* w = window(traits.id)) {
            setOnTop(w, false);
            setOnTop(w, true);
        }
    }
}

}  // namespace pendra::shell
