/*
 * Builds the panel's content from state, settings and time, and controls when the panel hides.
 * Store changes, settings changes and the snooze timer all lead to PanelModel::refresh(), which
 * builds a complete PanelContent, then either drops it or replaces the rows and signals. Two
 * filters over the same rows give the active and the paused requests. PanelController is separate
 * from that: it reaches the window, the settings and the desktop through replaceable functions,
 * which connectParts() fills in.
 */
#include "panel_model.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "accounting.h"
#include "desktop.h"
#include "window_actions.h"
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
    // Without a running snooze the optional stays empty, and its presence is what starts and stops
    // the model's timer.
    if (const auto remaining = snoozeRemaining(state.snoozeUntil, now))
        content.snoozeCountdown = QString::fromStdString(*remaining);
    double shareStart = 0;
    for (std::size_t i = 0; i < state.requests.size(); ++i) {
        const TrackedRequest& r = state.requests[i];
        // Skipped before either list is added to, so rows and times keep matching indexes. The
        // colour below uses the position in the whole state, so skipped requests count there too.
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
        // With no fields to show, value(0) gives an empty string and mid(1) an empty list, so no
        // size check is needed.
        row.firstField = texts.value(0);
        row.otherFields = texts.mid(1).join(" · ");
        row.fieldsTooltip = texts.join(" · ");
        row.fields = texts;
        row.dayCount = static_cast<int>(r.days.size());
        content.rows.push_back(row);
        // A total of zero would mean dividing by zero, so the share is 0 then. With 1800 and 5400
        // seconds held of 7200, the shares are 25 and 75 and their starts 0 and 25.
        const double share = total > 0 ? r.held / total * 100 : 0;
        content.times.push_back({QString::fromStdString(formatClock(r.held)), r.held, share, shareStart});
        shareStart += share;
    }
    return content;
}

bool sameButForTheFigures(const PanelContent& a, const PanelContent& b)
{
    // For the snooze only its presence is compared: its start or end makes a difference, a new
    // countdown text does not.
    return a.paused == b.paused && a.pauseDisabled == b.pauseDisabled && a.statusLabel == b.statusLabel &&
           a.statusColor == b.statusColor && a.snoozeCountdown.has_value() == b.snoozeCountdown.has_value() &&
           a.rows == b.rows;
}

PanelModel::PanelModel(QObject* parent)
    : QObject(parent)
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &PanelModel::refresh);
}

void PanelModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &PanelModel::refresh);
    connect(&parts().settings, &SettingsService::changed, this, &PanelModel::refresh);
    refresh();
}

QHash<int, QByteArray> RequestRows::roleNames() const
{
    return {{RequestIdRole, "requestId"},         {TnoRole, "tno"},
            {DotColorRole, "dotColor"},           {ActiveRole, "active"},
            {FirstFieldRole, "firstField"},       {OtherFieldsRole, "otherFields"},
            {FieldsTooltipRole, "fieldsTooltip"}, {FieldsRole, "fields"},
            {DayCountRole, "dayCount"},           {HeldRole, "held"},
            {HeldSecondsRole, "heldSeconds"},     {ShareRole, "share"},
            {ShareStartRole, "shareStart"},       {SharePercentRole, "sharePercent"},
            {ShareTextRole, "shareText"}};
}

QVariant RequestRows::value(const ShownRequest& request, int role) const
{
    const PanelRow& row = request.row;
    // Rounded for the percent number and its text, while ShareRole keeps the exact value for
    // drawing. Three equal shares read 33% each, so the shown numbers need not add up to 100.
    const int percent = saturatingCast<int>(std::round(request.time.share));
    switch (role) {
    case RequestIdRole: return row.id;
    case TnoRole: return row.tno;
    case DotColorRole: return row.color;
    case ActiveRole: return row.active;
    case FirstFieldRole: return row.firstField;
    case OtherFieldsRole: return row.otherFields;
    case FieldsTooltipRole: return row.fieldsTooltip;
    case FieldsRole: return row.fields;
    case DayCountRole: return row.dayCount;
    case HeldRole: return request.time.held;
    case HeldSecondsRole: return request.time.heldSeconds;
    case ShareRole: return request.time.share;
    case ShareStartRole: return request.time.shareStart;
    case SharePercentRole: return percent;
    case ShareTextRole: return QString::number(percent) + "%";
    default: return {};
    }
}

RequestFilter::RequestFilter(RequestRows* rows, bool active, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_active(active)
{
    // Naming the role lets a change of other roles pass without filtering again.
    setFilterRole(RequestRows::ActiveRole);
    // Attached last, when m_active and the filter role are already set, so the first filtering
    // uses the right values.
    setSourceModel(rows);
}

bool RequestFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(RequestRows::ActiveRole).toBool() == m_active;
}

QList<int> PanelModel::snoozeChoices() const
{
    return {SNOOZE_CHOICES.begin(), SNOOZE_CHOICES.end()};
}

void PanelModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // Must be set before refresh(), which could otherwise still take the panel for hidden and
    // leave the old figures in place.
    m_shown = shown;
    emit shownChanged();
    if (m_shown)
        refresh();
}

void PanelModel::refresh()
{
    PanelContent content = panelContent(parts().store.state(), parts().settings.current(), nowMs());
    // The panel is hidden most of the day. Hidden, it still follows what sets its size (the rows,
    // the pause, the snooze), so that it comes up at the right size; the figures wait for the show.
    if (!m_shown && sameButForTheFigures(content, m_content))
        return;
    // After the early return above, m_content still holds the older figures, and the getters
    // return those until the panel is shown or something other than the figures changes.
    m_content = std::move(content);
    std::vector<ShownRequest> shown;
    for (std::size_t i = 0; i < m_content.rows.size(); ++i)
        shown.push_back({m_content.rows[i], m_content.times[i]});
    m_rows.setRows(std::move(shown));
    // Starting a running QTimer begins its interval again, so frequent store changes could keep
    // putting off the next tick; hence the check.
    if (m_content.snoozeCountdown && !m_countdown.isActive())
        m_countdown.start();
    else if (!m_content.snoozeCountdown)
        m_countdown.stop();
    emit contentChanged();
}

PanelController::PanelController(QObject* parent)
    : QObject(parent)
{
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, [this] {
        // Checked when the timer fires, because the function is assigned after construction and
        // calling an empty std::function throws.
        if (hidePanel)
            hidePanel();
    });
}

void PanelController::connectParts()
{
    hidePanel = [this] { views().windows().hideWindow(WindowId::Panel); };
    hideDelaySetting = [this] { return parts().settings.current().panelHideDelayMs; };
    isSchemeRegistered = [this]() -> std::optional<bool> {
        if (!parts().insideShell)
            return true;  // outside the program the scheme counts as registered
        return parts().desktop.urlSchemeRegistered();
    };
    registerSchemeCommand = [this](std::function<void(const Result<>&)> done) {
        // The answer may come after the controller is gone. The callback passed on from
        // registerScheme() uses the controller, so it must not be called then, and the QPointer
        // tells.
        parts().desktop.registerUrlScheme([self = QPointer(this), done](const Result<QString>& result) {
            if (!self)
                return;
            if (result)
                return done({});
            // An empty reason is replaced by a fixed text, so that the banner has something to
            // show for the failure.
            done(Failure{result.why().isEmpty() ? QStringLiteral("Registrace se nezdařila.") : result.why()});
        });
    };
}

int PanelController::hideDelayMs() const
{
    // Limits the delay to between 0 and 10 seconds: -5 gives 0 and 15000 gives 10000. The setting
    // function is called unchecked, so it must be assigned before the pointer first leaves.
    return std::clamp(saturatingCast<int>(hideDelaySetting()), 0, 10'000);
}

void PanelController::pointerEntered()
{
    m_hide.stop();
    // Asked at every entry, so a registration made or lost elsewhere in the meantime shows up in
    // the banner.
    checkScheme();
}

void PanelController::pointerLeft()
{
    if (m_pinned)
        return;
    // Leaving again while a hide is pending restarts the full delay.
    m_hide.start(hideDelayMs());
}

void PanelController::togglePin()
{
    m_pinned = !m_pinned;
    // Pinning drops a pending hide. Unpinning starts none, so the panel stays until the pointer
    // next leaves it or it is hidden directly.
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
    // A hide left pending would fire later and could close a panel that had been opened again by
    // then.
    m_hide.stop();
    if (hidePanel)
        hidePanel();
}

void PanelController::checkScheme()
{
    const std::optional<bool> registered = isSchemeRegistered ? isSchemeRegistered() : true;
    const bool now = registered.value_or(true);  // a failed question counts as registered
    // An optional without a value differs from both true and false, so the first answer is always
    // signalled, even when it is true.
    if (m_schemeRegistered != now) {
        m_schemeRegistered = now;
        emit schemeChanged();
    }
}

void PanelController::registerScheme()
{
    if (m_schemeBusy || !registerSchemeCommand)
        return;
    // Set and signalled before the command runs, because the command may answer at once, and the
    // callback must find the busy state already in place to clear it.
    m_schemeBusy = true;
    m_schemeError.clear();
    emit schemeChanged();
    registerSchemeCommand([this](const Result<>& registered) {
        // Cleared first, since checkScheme() may signal by itself and its readers should no longer
        // see a running registration.
        m_schemeBusy = false;
        if (registered)
            checkScheme();
        else
            m_schemeError = registered.why();
        // Needed on success as well: checkScheme() is silent when the answer is the same as
        // before, yet the busy flag has changed.
        emit schemeChanged();
    });
}

}  // namespace pendra
