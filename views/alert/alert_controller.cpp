#include "alert_controller.h"

#include <QQuickWindow>

#include "event_bus.h"
#include "selectors.h"
#include "store.h"
#include "view_engine.h"
#include "window_placer.h"

namespace pendra {

std::optional<placement::Edge> alertEdge(WindowId window)
{
    switch (window) {
    case WindowId::Alert: return placement::Edge::Top;
    case WindowId::AlertRight: return placement::Edge::Right;
    case WindowId::AlertBottom: return placement::Edge::Bottom;
    case WindowId::AlertLeft: return placement::Edge::Left;
    default: return std::nullopt;
    }
}

AlertController::AlertController(QObject* parent)
    : QObject(parent)
{
    m_showDelay.setSingleShot(true);
    m_showDelay.setInterval(ALERT_SHOW_DELAY_MS);
    connect(&m_showDelay, &QTimer::timeout, this, [this] {
        if (coverAndShow)
            coverAndShow();
    });
}

void AlertController::connectParts()
{
    // Only from the loaded state: before it, the empty state says nothing is logged, and a long
    // history would show the frame for as long as it takes to load.
    isDue = [this] {
        const Store& store = parts().store;
        return store.loaded() && shouldAlert(store.state(), nowMs());
    };
    coverAndShow = [this] {
        const auto edge = alertEdge(m_window);
        if (!m_area || !m_area->window() || !edge)
            return;
        const QRect area =
            views().placer().coverWorkAreaEdge(m_area->window(), *edge, ALERT_FRAME_WIDTH, ALERT_GLOW_WIDTH);
        if (area != m_workArea) {
            m_workArea = area;
            emit workAreaChanged();
        }
        m_area->window()->show();
    };
    hide = [this] {
        if (m_area && m_area->window())
            m_area->window()->hide();
    };
    connect(&parts().store, &Store::changed, this, &AlertController::refresh);
    // Displays and settings that move the overlays cover the work area again while due.
    connect(&parts().bus, &EventBus::placeOverlays, this, [this] {
        if (m_due && !m_showDelay.isActive() && coverAndShow)
            coverAndShow();
    });
}

void AlertController::setArea(QQuickItem* area)
{
    if (m_area == area)
        return;
    m_area = area;
    emit areaChanged();
    refresh();
}

void AlertController::refresh()
{
    setDue(isDue && isDue());
}

void AlertController::setDue(bool due)
{
    // State changes that leave the answer the same must not restart the timer, or frequent ones
    // would keep putting the frame off.
    if (due == m_due)
        return;
    m_due = due;
    if (due) {
        m_showDelay.start();
    } else {
        // An alert that ends within the delay, after 200 ms say, is never seen.
        m_showDelay.stop();
        if (hide)
            hide();
    }
    emit dueChanged();
}

}  // namespace pendra
