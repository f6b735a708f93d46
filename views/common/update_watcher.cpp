#include "update_watcher.h"

#include "app_context.h"
#include "updater.h"

namespace pendra {

UpdateWatcher::UpdateWatcher(QObject* parent)
    : UpdateWatcher(AppContext::instance() ? AppContext::instance()->updates() : nullptr, parent)
{
}

UpdateWatcher::UpdateWatcher(UpdateFlow* flow, QObject* parent)
    : QObject(parent)
    , m_flow(flow)
{
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        if (m_flow)
            m_flow->check(true);
    });
    if (!m_flow)
        return;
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
