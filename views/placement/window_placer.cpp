/*
 * Fits each window to its content and puts it on the chosen display. A placement call lays out the
 * content, looks up the display, lets the functions of placement.h compute physical pixels, and
 * passes the result to apply(), which converts them to logical ones. The hotspot is derived from
 * the strip window's real geometry, so the strip has to be placed first. When placing() is false
 * the placement calls return without moving a window, while the size limits still answer.
 */
#include "window_placer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "laid_out.h"
#include "numbers.h"
#include "pixels.h"
#include "desktop.h"
#include "event_bus.h"
#include "settings_service.h"
#include "view_engine.h"

namespace pendra {
namespace {

using placement::Display;

// A Display carries the screen's name and no pointer, so the screen is looked up again. An unknown
// name falls back to the primary screen; the result is null when there is no screen at all.
const QScreen* screenOf(const Display& display)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name() == display.name)
            return screen;
    return QGuiApplication::primaryScreen();
}

// g is in physical pixels, while QWindow takes logical ones, so display must be the one g was
// computed for. Its name and scale are read, not its bounds.
void apply(QWindow* window, const Display& display, const placement::Geometry& g)
{
    const QScreen* screen = screenOf(display);
    if (!window || !screen)
        return;
    const QRect r = pixels::logicalRect({g.position, g.size}, screen->geometry(), display.scale);
    // The user may not resize these windows, but the program may: a window manager is told the one
    // size allowed now, so that it follows the program instead of refusing the new size. The
    // overlays have no window manager, and neither has the offscreen platform.
    if (!window->flags().testFlag(Qt::X11BypassWindowManagerHint) && QGuiApplication::platformName() != "offscreen") {
        constexpr int unbounded = (1 << 24) - 1;  // Qt's largest window size
        // The old maximum is lifted first: a window fixed at 300 by 40 that grows to 400 by 40
        // would otherwise get a minimum above its maximum.
        window->setMaximumSize(QSize(unbounded, unbounded));
        window->setMinimumSize(r.size());
        window->setMaximumSize(r.size());
    }
    window->resize(r.size());
    window->setPosition(r.topLeft());
}

}  // namespace

// parts is kept by reference and must outlive the placer. The timer is only configured here and
// starts in keepOnTop(); the bus event is passed on as overlaysMoved, and nothing is placed here
// in response.
WindowPlacer::WindowPlacer(const ViewParts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    m_keepOnTop.setInterval(10'000);
    connect(&m_keepOnTop, &QTimer::timeout, this, [this] { m_parts.reassertTopmost(); });
    connect(&m_parts.bus, &EventBus::placeOverlays, this, &WindowPlacer::overlaysMoved);
}

WindowPlacer* WindowPlacer::create(QQmlEngine* engine, QJSEngine*)
{
    return ViewEngine::handedToQml(ViewEngine::of(engine).placer());
}

QRect WindowPlacer::reportedWorkArea(const Display& display) const
{
    // The four numbers are read as x, y, width and height. They may describe an area without a
    // size, so callers pass the result through effectiveWorkArea() before using it.
    const WorkArea area = m_parts.desktop.workAreaAt(placement::workAreaProbe(display));
    return {area[0], area[1], area[2], area[3]};
}

bool WindowPlacer::placing() const
{
    return m_parts.insideShell;
}

bool WindowPlacer::anchoredBottom(const Display& display) const
{
    return anchorFor(m_parts.settings.current(), display.name.toStdString()) == "bottom";
}

std::vector<Display> WindowPlacer::displays(int* primaryIndex)
{
    std::vector<Display> list;
    *primaryIndex = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen())
            *primaryIndex = int(list.size());
        list.push_back({screen->name(), screen->devicePixelRatio(),
                        pixels::physicalRect(screen->geometry(), screen->geometry(), screen->devicePixelRatio())});
    }
    return list;
}

std::optional<Display> WindowPlacer::chosenDisplay() const
{
    int primary = -1;
    const auto list = displays(&primary);
    const Settings& s = m_parts.settings.current();
    const auto preferred =
        s.preferredDisplay ? std::optional(QString::fromStdString(*s.preferredDisplay)) : std::nullopt;
    return placement::chosenDisplay(list, primary, preferred);
}

template <typename Place>
void WindowPlacer::placeOnChosenDisplay(QQuickItem* content, Place place) const
{
    if (!content || !content->window() || !placing())
        return;
    // Layout runs before the size is read, so that the window fits the current content.
    pixels::layOut(content);
    const QSizeF size(content->width(), content->height());
    // Content without a size yet (a dialog before its first layout) places nothing: a window is
    // never made empty.
    if (size.width() < 1 || size.height() < 1)
        return;
    const auto display = chosenDisplay();
    if (!display) {
        content->window()->resize(ceiledInt(size.width()), ceiledInt(size.height()));
        return;
    }
    apply(content->window(), *display, place(size, *display));
}

void WindowPlacer::placeAtEdge(QQuickItem* content)
{
    placeOnChosenDisplay(content, [this](const QSizeF& size, const Display& display) {
        const QRect area = placement::effectiveWorkArea(display, reportedWorkArea(display));
        return placement::edgePlacement(size, display, area, anchoredBottom(display));
    });
}

void WindowPlacer::placeHotspot(QQuickItem* strip, QQuickItem* timeGroup)
{
    QQuickWindow* hotspot = placing() ? m_parts.window(WindowId::Hotspot) : nullptr;
    if (!strip || !timeGroup || !strip->window() || !hotspot)
        return;
    const auto display = chosenDisplay();
    const QScreen* screen = strip->window()->screen();
    if (!display || !screen)
        return;
    // The band must match the strip as it stands on screen, so screen and scale come from the
    // strip's window; the chosen display only decides the edge.
    const qreal scale = strip->window()->devicePixelRatio();
    const QRect stripRect = pixels::physicalRect(strip->window()->geometry(), screen->geometry(), scale);
    const QPointF timeLeft = timeGroup->mapToItem(strip->window()->contentItem(), QPointF(0, 0));
    const auto g = placement::hotspotPlacement(scale, stripRect, timeLeft.x(), timeGroup->width(),
                                               m_parts.settings.current().hotspotFullWidth, anchoredBottom(*display));
    apply(hotspot, {screen->name(), scale, {}}, g);
}

void WindowPlacer::placeCentered(QQuickItem* content)
{
    placeOnChosenDisplay(content, placement::centredPlacement);
}

QRect WindowPlacer::coverWorkAreaEdge(QWindow* window, placement::Edge edge, int frameWidth, int glowWidth) const
{
    if (!window || !placing())
        return {};
    window->setFlag(Qt::WindowTransparentForInput, true);
    const auto display = chosenDisplay();
    const QScreen* screen = display ? screenOf(*display) : nullptr;
    if (!display || !screen)
        return {};
    const QRect area = placement::effectiveWorkArea(*display, reportedWorkArea(*display));
    const QRect r = pixels::logicalRect(area, screen->geometry(), display->scale);
    const bool composited = m_parts.composited();
    // Each edge is a window of its own: the middle of the screen is no window's at all, so it can
    // never take a click there, and a compositing manager repaints only the edges when the frame's
    // opacity steps (it repaints a window's whole rectangle, whatever its shape).
    const QRect band = placement::edgeBand(r, edge, composited ? frameWidth + glowWidth : frameWidth);
    window->setGeometry(band);
    // Moves the work area into the window's coordinates. With an area at (0, 30) of 1920 by 1050
    // and a band of 10, the right window starts at (1910, 40), so the returned rectangle starts at
    // (-1910, -10).
    return r.translated(-band.topLeft());
}

QSize WindowPlacer::workAreaSize() const
{
    const auto display = chosenDisplay();
    if (!display || display->scale <= 0)
        return {};
    const QRect area = placement::effectiveWorkArea(*display, reportedWorkArea(*display));
    // Rounding down keeps the logical size within the area: 1925 physical pixels at scale 1.5 give
    // 1283, not 1284.
    return {int(std::floor(area.width() / display->scale)), int(std::floor(area.height() / display->scale))};
}

int WindowPlacer::edgeWidthLimit() const
{
    return workAreaSize().width();
}

int WindowPlacer::dialogHeightLimit() const
{
    const int available = workAreaSize().height();
    return available > 0 ? roundedInt(available * .92) : 760;
}

int WindowPlacer::dialogWidthLimit() const
{
    const int available = workAreaSize().width();
    return available > 0 ? roundedInt(available * .96) : 1600;
}

void WindowPlacer::keepOnTop()
{
    // A second call leaves a running timer alone; restarting it would delay the next raise.
    if (placing() && !m_keepOnTop.isActive())
        m_keepOnTop.start();
}

bool cursorInWindow(const QQuickItem* item)
{
    if (!item || !item->window())
        return true;
    const QRect frame = item->window()->frameGeometry();
    const QPoint p = QCursor::pos(item->window()->screen());
    // The right and bottom edges lie outside: a frame at 100 that is 50 wide holds x from 100 to
    // 149.
    return p.x() >= frame.left() && p.y() >= frame.top() && p.x() < frame.left() + frame.width() &&
           p.y() < frame.top() + frame.height();
}

}  // namespace pendra
