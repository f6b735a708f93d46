/*
 * Turns pointer movement into panel openings, directly or through a single-shot timer that leaving
 * cancels; the clock, pointer test and opening are replaceable functions.
 */
#include "hotspot_controller.h"

#include "window_actions.h"
#include "window_placer.h"

namespace pendra {

HotspotController::HotspotController(QObject* parent)
    : QObject(parent)
{
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    clockMs = [] { return monotonic.elapsed(); };
    pointerInside = [this] { return cursorInWindow(m_area); };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (pointerInside())
            showPanel();
    });
}

void HotspotController::connectParts()
{
    showPanel = [this] { views().windows().showWindow(WindowId::Panel); };
}

void HotspotController::setDelayMs(int delayMs)
{
    if (m_delayMs == delayMs)
        return;
    m_delayMs = delayMs;
    emit delayMsChanged();
}

void HotspotController::pointerMoved()
{
    if (m_delayMs <= 0) {
        const qint64 now = clockMs();
        // A negative time means nothing was opened yet. After an opening at 1000 ms, movement at
        // 1100 is dropped and at 1120 passes.
        if (m_lastShowMs >= 0 && now - m_lastShowMs < 120)
            return;
        m_lastShowMs = now;
        showPanel();
        return;
    }
    // Further movement does not restart the wait, which is capped at three seconds.
    if (!m_timer.isActive())
        m_timer.start(std::min(m_delayMs, 3000));
}

void HotspotController::pointerLeft()
{
    m_timer.stop();
}

}  // namespace pendra
