/*
 * Answers commands about the running tracker. The store's state and the settings are reduced to a
 * TrackerStatus, which is worded either as one line or as JSON; actions go on to the windows or
 * the tracker instead. Commands come in through run(), which holds them back until the store has
 * loaded and then lets runLoaded() choose the answer. The status is computed anew for each
 * question.
 */
#include "remote_control.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <cmath>

#include "settings_service.h"
#include "store.h"
#include "tracker_actions.h"
#include "window_actions.h"
#include "selectors.h"
#include "settings_service.h"
#include "store.h"
#include "tracker_actions.h"

namespace pendra::app {
namespace {

QString clock(double seconds)
{
    return QString::fromStdString(formatClock(seconds));
}

// "1 aktivní požadavek", "2 aktivní požadavky", "5 aktivních požadavků".
QString activeRequestsText(int count)
{
    if (count == 1)
        return QStringLiteral("1 aktivní požadavek");
    if (count >= 2 && count <= 4)
        return QStringLiteral("%1 aktivní požadavky").arg(count);
    // Zero takes this form too: "0 aktivních požadavků".
    return QStringLiteral("%1 aktivních požadavků").arg(count);
}

QString loggingWords(const TrackerStatus& status)
{
    // A pause counts only while something is active: paused with no active request reads "nic se
    // neloguje".
    return status.logging                       ? QStringLiteral("loguje se")
           : status.paused && status.active > 0 ? QStringLiteral("pozastaveno")
                                                : QStringLiteral("nic se neloguje");
}

}  // namespace

TrackerStatus trackerStatus(const TrackerState& state, const Settings& settings, EpochMs now)
{
    TrackerStatus status;
    status.unlogged = totalHeld(state);
    status.activeUnlogged = activeHeld(state);
    status.active = int(activeRequests(state).size());
    status.paused = state.paused;
    status.logging = !notLogging(state);
    status.panel = panelContent(state, settings, now);
    return status;
}

QString statusLine(const TrackerStatus& status)
{
    return QStringLiteral("%1 · %2 · %3")
        .arg(clock(status.unlogged), activeRequestsText(status.active), loggingWords(status));
}

QJsonObject statusJson(const TrackerStatus& status)
{
    QJsonArray requests;
    QStringList tooltip{QStringLiteral("Nezalogováno %1 · %2").arg(clock(status.unlogged), loggingWords(status))};
    // Entry i of rows and entry i of times describe the same request, so times must be at least as
    // long as rows.
    for (std::size_t i = 0; i < status.panel.rows.size(); ++i) {
        const PanelRow& row = status.panel.rows[i];
        const PanelRowTime& time = status.panel.times[i];
        // Held time goes out in whole seconds, the share to one decimal: 33.333 becomes 333.33,
        // rounds to 333 and leaves as 33.3.
        requests.append(QJsonObject{{"tno", row.tno},
                                    {"fields", QJsonArray::fromStringList(row.fields)},
                                    {"held", std::round(time.heldSeconds)},
                                    {"share", std::round(time.share * 10) / 10},
                                    {"status", row.active ? "active" : "paused"}});
        // One arg() call fills all four places, so a "%1" inside a field's text stays as it is.
        tooltip << QStringLiteral("%1 %2 %3%4")
                       .arg(row.tno, time.held, row.fieldsTooltip,
                            row.active ? QString() : QStringLiteral(" (pozastaveno)"));
    }
    // The class tests its cases in the same order as loggingWords(); change both together. The
    // percentage is the active requests' part of the unlogged time: 900 of 1200 seconds gives 75,
    // and nothing unlogged gives 0 without dividing.
    return {{"text", clock(status.unlogged)},
            {"tooltip", tooltip.join('\n')},
            {"class", status.logging                       ? "logging"
                      : status.paused && status.active > 0 ? "paused"
                                                           : "idle"},
            {"percentage", status.unlogged > 0 ? std::round(status.activeUnlogged / status.unlogged * 100) : 0},
            {"unlogged", std::round(status.unlogged)},
            {"activeUnlogged", std::round(status.activeUnlogged)},
            {"active", status.active},
            {"paused", status.paused},
            {"logging", status.logging},
            {"requests", requests}};
}

RemoteControl::RemoteControl(Store& store, const SettingsService& settings, WindowActions& windows,
                             TrackerActions& tracker)
    : m_store(store)
    , m_settings(settings)
    , m_windows(windows)
    , m_tracker(tracker)
{
}

TrackerStatus RemoteControl::status() const
{
    return trackerStatus(m_store.state(), m_settings.current(), nowMs());
}

QString RemoteControl::statusText(bool json) const
{
    // Compact JSON stays on one line, since the tooltip's line breaks are escaped.
    return json ? QString::fromUtf8(QJsonDocument(statusJson(status())).toJson(QJsonDocument::Compact))
                : statusLine(status());
}

void RemoteControl::run(RemoteCommand command, bool json, const std::function<void(const RemoteAnswer&)>& reply) const
{
    if (m_store.loaded())
        return reply(runLoaded(command, json));
    // The connection fires once, so the command runs and replies a single time. The lambda holds
    // this while the store is the context, so this object must still exist when the state loads.
    QObject::connect(
        &m_store, &Store::stateLoaded, &m_store, [this, command, json, reply] { reply(runLoaded(command, json)); },
        Qt::SingleShotConnection);
}

RemoteAnswer RemoteControl::runLoaded(RemoteCommand command, bool json) const
{
    switch (command) {
    case RemoteCommand::Status: return {exit_code::DONE, statusText(json)};
    case RemoteCommand::Pause: return setPaused(true);
    case RemoteCommand::Resume: return setPaused(false);
    // The toggle becomes a wanted state, read after loading: paused now means setPaused(false).
    case RemoteCommand::TogglePause: return setPaused(!m_store.state().paused);
    case RemoteCommand::Open: m_windows.showWindow(WindowId::Main); return {exit_code::DONE, "Otevřeno hlavní okno."};
    case RemoteCommand::Add: m_windows.openAdd(); return {exit_code::DONE, "Otevřeno přidání požadavku."};
    case RemoteCommand::Send: m_windows.openSend(); return {exit_code::DONE, "Otevřeno odeslání času."};
    }
    // Reached only by a value outside the enum.
    return {exit_code::FAILED, {}};
}

// As the panel's pause button: there is nothing to pause or resume without an active request.
RemoteAnswer RemoteControl::setPaused(bool paused) const
{
    const TrackerState& state = m_store.state();
    if (!hasActive(state))
        return {exit_code::NOT_DONE, "Žádný aktivní požadavek: není co pozastavit ani spustit."};
    // Being in the wanted state already counts as done. Returning here also matters because the
    // call below is a toggle: a repeated pause would otherwise resume.
    if (state.paused == paused)
        return {exit_code::DONE, paused ? "Už je pozastaveno." : "Už se loguje."};
    m_tracker.togglePause();
    return {exit_code::DONE, paused ? "Pozastaveno." : "Loguje se."};
}

}  // namespace pendra::app
