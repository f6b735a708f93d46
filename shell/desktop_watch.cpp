/*
 * Turns screen notifications of Qt and a poll of the X server into one changed signal for each
 * watcher. DisplayWatch lets the screen events restart a single timer and reports when it runs
 * out; CompositorWatch compares each poll with the last state and reports only a difference.
 */
#include "desktop_watch.h"

#include <QGuiApplication>
#include <QScreen>

#include "x11_desktop.h"

namespace pendra::shell {

DisplayWatch::DisplayWatch(QObject* parent)
    : QObject(parent)
{
    // A monitor plugged in changes several screens at once: one report when they have settled.
    m_settle.setSingleShot(true);
    // Each event starts the wait anew: events at 0, 100 and 200 ms give one report at about 450
    // ms.
    m_settle.setInterval(250);
    connect(&m_settle, &QTimer::timeout, this, &DisplayWatch::changed);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        m_settle.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, &m_settle, qOverload<>(&QTimer::start));
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &m_settle, qOverload<>(&QTimer::start));
    for (const QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void DisplayWatch::watch(const QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::logicalDotsPerInchChanged, &m_settle, qOverload<>(&QTimer::start));
}

CompositorWatch::CompositorWatch(QObject* parent)
    : QObject(parent)
    , m_running(x11::compositorRunning())
{
    // After this return the timer never starts, so running() keeps its first value.
    if (!x11::running())
        return;
    m_poll.setInterval(5000);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        const bool now = x11::compositorRunning();
        if (now != m_running) {
            m_running = now;
            emit changed();
        }
    });
    m_poll.start();
}

}  // namespace pendra::shell
