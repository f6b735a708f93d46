/*
 * Passes the shared update flow's state on to one view and repeats the flow's check on the view's
 * own timer. The getters read the flow each time; only the last version announced is kept here, to
 * tell a new offer from other changes.
 */
#include "update_watcher.h"

#include "updater.h"

namespace pendra {

UpdateWatcher::UpdateWatcher(QObject* parent)
    : QObject(parent)
{
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        if (m_flow)
            m_flow->check(true);
    });
}

UpdateWatcher::UpdateWatcher(UpdateFlow* flow, QObject* parent)
    : UpdateWatcher(parent)
{
    watch(flow);
}

void UpdateWatcher::connectParts()
{
    watch(parts().updates);
}

void UpdateWatcher::watch(UpdateFlow* flow)
{
    m_flow = flow;
    // Without a flow the watcher still answers: no version, not busy, no error.
    if (!m_flow)
        return;
    // Taken before connecting, so an offer that is already there is not announced as new at the
    // next change.
    m_shownVersion = version();
    connect(m_flow, &UpdateFlow::changed, this, [this] {
        if (version() != m_shownVersion) {
            m_shownVersion = version();
            emit versionChanged();
        }
        emit changed();
    });
}

QString UpdateWatcher::version() const
{
    return m_flow && m_flow->offer() ? m_flow->offer()->version : QString();
}

bool UpdateWatcher::busy() const
{
    return m_flow && m_flow->busy();
}

QString UpdateWatcher::error() const
{
    return m_flow ? m_flow->error() : QString();
}

void UpdateWatcher::setPeriod(int ms)
{
    if (ms == m_period)
        return;
    m_period = ms;
    if (m_recheck.isActive())
        m_recheck.start(ms);
    emit periodChanged();
}

int UpdateWatcher::recheckMs()
{
    return UpdateFlow::RECHECK_MS;
}

void UpdateWatcher::start()
{
    if (m_flow)
        m_flow->check(false);
    // A period of 0 starts no timer.
    if (m_period > 0)
        m_recheck.start(m_period);
}

void UpdateWatcher::apply()
{
    if (m_flow)
        m_flow->apply();
}

void UpdateWatcher::dismiss()
{
    if (m_flow)
        m_flow->dismiss();
}

}  // namespace pendra
