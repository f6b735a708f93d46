#include "panel_model.h"

#include <QFutureWatcher>
#include <algorithm>
#include <cmath>

#include "accounting.h"
#include "app_context.h"
#include "command_table.h"
#include "numbers.h"
#include "selectors.h"
#include "settings_service.h"
#include "shown_text.h"
#include "store.h"

namespace pendra {

PanelContent panelContent(const TrackerState& state, const Settings& settings, EpochMs now)
{
    const double total = totalHeld(state);
    const PauseStatus status = pauseStatus(state);
    PanelContent content;
    content.total = QString::fromStdString(formatClock(total));
    content.activeTotal = QString::fromStdString(formatClock(activeHeld(state)));
    content.paused = status.paused;
    content.pauseDisabled = status.pauseDisabled;
    content.statusLabel = QString::fromStdString(status.label);
    content.statusColor = QString::fromStdString(status.color);
    if (const auto remaining = snoozeRemaining(state.snoozeUntil, now))
        content.snoozeCountdown = QString::fromStdString(*remaining);
    for (std::size_t i = 0; i < state.requests.size(); ++i) {
        const TrackedRequest& r = state.requests[i];
        if (r.status == "historical")
            continue;
        QStringList texts;
        for (const std::string& text : fieldTexts(r, settings.appFields))
            texts << shownText(text);
        PanelRow row;
        row.id = QString::fromStdString(r.id);
        row.tno = QString::fromStdString(r.tno);
        row.color = QString::fromUtf8(requestColor(int(i)).data());
        row.active = r.isActive();
        row.firstField = texts.value(0);
        row.otherFields = texts.mid(1).join(" · ");
        row.fieldsTooltip = texts.join(" · ");
        row.fields = texts;
        row.dayCount = static_cast<int>(r.days.size());
        content.rows.push_back(row);
        content.times.push_back({QString::fromStdString(formatClock(r.held)), r.held, total > 0 ? r.held / total * 100 : 0});
    }
    return content;
}

PanelModel::PanelModel(QObject* parent) : QObject(parent)
{
    if (AppContext* app = AppContext::instance()) {
        connect(app, &AppContext::stateChanged, this, &PanelModel::refresh);
        connect(app, &AppContext::settingsChanged, this, &PanelModel::refresh);
    }
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &PanelModel::refresh);
    refresh();
}

QVariantList PanelModel::rows() const
{
    QVariantList list;
    for (const PanelRow& row : m_content.rows)
        list << QVariantMap{{"id", row.id},
                            {"tno", row.tno},
                            {"color", row.color},
                            {"active", row.active},
                            {"firstField", row.firstField},
                            {"otherFields", row.otherFields},
                            {"fieldsTooltip", row.fieldsTooltip},
                            {"fields", row.fields},
                            {"dayCount", row.dayCount}};
    return list;
}

QList<int> PanelModel::rowPositions(bool active) const
{
    QList<int> positions;
    for (int i = 0; i < int(m_content.rows.size()); ++i)
        if (m_content.rows[std::size_t(i)].active == active)
            positions << i;
    return positions;
}

QVariantMap PanelModel::timeAt(int index) const
{
    if (index < 0 || index >= int(m_content.times.size()))
        return {{"held", QString()}, {"heldSeconds", 0}, {"share", 0}, {"sharePercent", 0}, {"shareText", QString()}};
    const PanelRowTime& time = m_content.times[std::size_t(index)];
    const int percent = saturatingCast<int>(std::round(time.share));
    return {{"held", time.held},
            {"heldSeconds", time.heldSeconds},
            {"share", time.share},
            {"sharePercent", percent},
            {"shareText", QString::number(percent) + "%"}};
}

QList<int> PanelModel::snoozeChoices() const
{
    return {SNOOZE_CHOICES.begin(), SNOOZE_CHOICES.end()};
}

void PanelModel::refresh()
{
    const AppContext* app = AppContext::instance();
    if (!app)
        return;
    PanelContent next = panelContent(app->store().state(), app->settings().current(), nowMs());
    const bool rowsDiffer = next.rows != m_content.rows;
    m_content = std::move(next);
    ++m_revision;
    if (m_content.snoozeCountdown && !m_countdown.isActive())
        m_countdown.start();
    else if (!m_content.snoozeCountdown)
        m_countdown.stop();
    emit contentChanged();
    if (rowsDiffer)
        emit rowsChanged();
}

PanelController::PanelController(QObject* parent) : QObject(parent)
{
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, [this] {
        if (hidePanel)
            hidePanel();
    });
    hidePanel = [] {
        if (AppContext* app = AppContext::instance())
            app->command("hide_panel");
    };
    isSchemeRegistered = []() -> std::optional<bool> {
        const AppContext* app = AppContext::instance();
        if (!app || !app->insideShell())
            return true;  // outside the program the scheme counts as registered
        auto answer = app->commands().invoke("is_url_scheme_registered", Json::object());
        if (!answer.isFinished() || !answer.result().succeeded() || !answer.result().value.is_boolean())
            return std::nullopt;
        return answer.result().value.get<bool>();
    };
    registerSchemeCommand = [this](std::function<void(const QString&)> done) {
        const AppContext* app = AppContext::instance();
        if (!app)
            return done({});
        auto* watcher = new QFutureWatcher<CommandResult>(this);
        connect(watcher, &QFutureWatcher<CommandResult>::finished, this, [watcher, done] {
            watcher->deleteLater();
            const CommandResult result = watcher->result();
            const QString error = result.error.value_or(QString());
            done(result.succeeded() ? QString() : error.isEmpty() ? QStringLiteral("Registrace se nezdařila.") : error);
        });
        watcher->setFuture(app->commands().invoke("register_url_scheme", Json::object()));
    };
}

int PanelController::hideDelayMs() const
{
    const AppContext* app = AppContext::instance();
    const double delay = app ? app->settings().current().panelHideDelayMs : 50;
    return std::clamp(saturatingCast<int>(delay), 0, 10'000);
}

void PanelController::pointerEntered()
{
    m_hide.stop();
    checkScheme();
}

void PanelController::pointerLeft()
{
    if (m_pinned)
        return;
    m_hide.start(hideDelayMs());
}

void PanelController::togglePin()
{
    m_pinned = !m_pinned;
    if (m_pinned)
        m_hide.stop();
    emit pinnedChanged();
}

void PanelController::close()
{
    m_hide.stop();
    if (m_pinned) {
        m_pinned = false;
        emit pinnedChanged();
    }
    if (hidePanel)
        hidePanel();
}

void PanelController::hide()
{
    m_hide.stop();
    if (hidePanel)
        hidePanel();
}

void PanelController::checkScheme()
{
    const std::optional<bool> registered = isSchemeRegistered ? isSchemeRegistered() : true;
    const bool now = registered.value_or(true);  // a failed question counts as registered
    if (m_schemeRegistered != now) {
        m_schemeRegistered = now;
        emit schemeChanged();
    }
}

void PanelController::registerScheme()
{
    if (m_schemeBusy || !registerSchemeCommand)
        return;
    m_schemeBusy = true;
    m_schemeError.clear();
    emit schemeChanged();
    registerSchemeCommand([this](const QString& error) {
        m_schemeBusy = false;
        if (error.isEmpty())
            checkScheme();
        else
            m_schemeError = error;
        emit schemeChanged();
    });
}

}  // namespace pendra
