#include "update_watcher.h"

#include "app_context.h"
#include "updater.h"

namespace pendra {

UpdateWatcher::UpdateWatcher(QObject* parent)
    : UpdateWatcher(AppContext::instance() ? AppContext::instance()->updates() : nullptr, parent)
{
}

UpdateWatcher::UpdateWatcher(UpdateFlow* flow, QObject* parent) : QObject(parent), m_flow(flow)
{
    connect(&m_recheck, &QTimer::timeout, this, [this] { check(true); });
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
    check(false);
    if (m_period > 0)
        m_recheck.start(m_period);
}

QCoro::Task<> UpdateWatcher::check(bool keepShownOffer)
{
    if (!m_flow)
        co_return;
    QPointer<UpdateWatcher> self(this);
    std::optional<UpdateInfo> found = co_await m_flow->checkForUpdate();
    if (!self || (keepShownOffer && !found))
        co_return;  // a later none does not take a shown offer away
    setUpdate(std::move(found));
}

void UpdateWatcher::setUpdate(std::optional<UpdateInfo> update)
{
    const QString before = version();
    m_update = std::move(update);
    if (version() != before)
        emit versionChanged();
}

QCoro::Task<> UpdateWatcher::applyOffer()
{
    if (!m_update || m_busy || !m_flow)
        co_return;
    m_error.clear();
    m_busy = true;
    emit changed();
    QPointer<UpdateWatcher> self(this);
    QString failure;
    try {
        co_await m_flow->applyUpdate(*m_update);
        co_return;  // the program is restarting: busy stays
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("neznámá chyba");
    }
    m_flow->logError(QStringLiteral("Aktualizace selhala: ") + failure);
    if (!self)
        co_return;
    m_error = failure;
    m_busy = false;
    emit changed();
}

void UpdateWatcher::dismiss()
{
    setUpdate(std::nullopt);
    m_error.clear();
    emit changed();
}

}  // namespace pendra
