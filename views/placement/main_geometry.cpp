/*
 * Keeps the main window's place and size across runs and on the displays at hand. Attaching
 * restores the stored geometry, then listens for moves, resizes, showing and the reset request.
 * Moves and resizes go through one timer to a save, and each showing fits the window to the
 * current work areas.
 */
#include "main_geometry.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include "window_actions.h"
#include "event_bus.h"
#include "persistence.h"
#include "placement.h"
#include "store.h"

namespace pendra {

namespace {

const std::string geometryKey = "cs:winstate:main";

}  // namespace

MainGeometry::MainGeometry(QObject* parent)
    : QObject(parent)
{
    // Each change restarts the timer, so a drag leads to one write, 300 ms after the last
    // movement.
    m_save.setSingleShot(true);
    m_save.setInterval(300);
    connect(&m_save, &QTimer::timeout, this, &MainGeometry::save);
}

void MainGeometry::attach(QQuickItem* item)
{
    m_window = item ? item->window() : nullptr;
    if (!m_window)
        return;
    const StorageRead stored = parts().store.storage().read(geometryKey);
    if (stored.status == StorageRead::Status::Ok) {
        if (const auto g = placement::restoredMainGeometry(stored.text))
            m_window->setGeometry(QRect(g->position, g->size));
    }
    // Connected after the restore, so that putting the stored geometry back does not itself start
    // a save.
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window, changed, &m_save, qOverload<>(&QTimer::start));
    // Each time it is shown, on the displays there are then.
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            keepOnScreen();
    });
    // Covers a window that is already visible and so sends no visibleChanged now.
    keepOnScreen();
    connect(&parts().bus, &EventBus::placeOverlays, this, [this](PlacementCause cause) {
        if (cause == PlacementCause::ResetPositions)
            reset();
    });
}

void MainGeometry::reset()
{
    if (!m_window)
        return;
    // A pending save would write the old geometry back after the key is removed.
    m_save.stop();
    parts().store.storage().remove(geometryKey);
    if (const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        const placement::LogicalGeometry g = placement::resetMainGeometry(screen->availableGeometry());
        // The minimum is lowered first, as it could otherwise hold the window larger than the new
        // size. boundedTo takes the smaller of each dimension: a minimum of 800×600 against
        // 700×650 becomes 700×600.
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(g.size));
        m_window->setGeometry(QRect(g.position, g.size));
    }
    views().windows().showWindow(WindowId::Main);
    m_window->requestActivate();
}

void MainGeometry::keepOnScreen()
{
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    const placement::LogicalGeometry now{m_window->position(), m_window->size()};
    const placement::LogicalGeometry shown = placement::shownMainGeometry(now, areas);
    // A window that already fits is left alone, with its minimum size unchanged and no save
    // started.
    if (shown == now)
        return;
    // The work area wins over the window's minimum size.
    m_window->setMinimumSize(m_window->minimumSize().boundedTo(shown.size));
    m_window->setGeometry(QRect(shown.position, shown.size));
}

void MainGeometry::save()
{
    if (!m_window)
        return;
    parts().store.storage().write(geometryKey, placement::mainGeometryText({m_window->position(), m_window->size()}));
}

}  // namespace pendra
