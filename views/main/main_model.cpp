/*
 * Turns the tracker state and the settings into what the main window shows, and edits the per-day
 * times. Free functions do the calculating, and two models hold the results for QML. MainModel
 * recalculates on a change of the store or the settings, but signals counts, cards and history
 * separately and only where they differ. History rows hold indexes into one shared source, and
 * their texts are made when a role is read. DayAmountsModel works on its own copy of the days,
 * which reaches the tracker through confirm().
 */
#include "main_model.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "accounting.h"
#include "event_bus.h"
#include "tracker_actions.h"
#include "numbers.h"
#include "selectors.h"
#include "settings_service.h"
#include "shown_text.h"
#include "store.h"
#include "time_helpers.h"

namespace pendra {

std::vector<HistoryGroup> historyGroups(const History& history, std::size_t shownGroups, bool* more)
{
    // Date → positions; the map keeps the dates in order, so the newest are at its end.
    std::map<std::string, std::vector<std::size_t>> byDate;
    for (std::size_t i = 0; i < history.size(); ++i)
        byDate[history[i].completedDate].push_back(i);
    // Compared before the loop applies the limit: with 9 dates and 7 shown groups, more is true
    // and the 7 latest dates are returned.
    if (more)
        *more = byDate.size() > shownGroups;
    std::vector<HistoryGroup> groups;
    for (auto it = byDate.rbegin(); it != byDate.rend() && groups.size() < shownGroups; ++it)
        groups.push_back({it->first, std::move(it->second)});
    return groups;
}

QPointF rowMenuPosition(QPointF pointer, QSizeF window)
{
    constexpr qreal boxWidth = 236, edge = 8, lowest = 140;
    // In a window 400 wide the box starts at 156 at most (400 - 236 - 8), so a pointer at 300
    // gives 156 and one at 50 stays at 50. The outer max wins in a narrow window: at width 240 the
    // limit would be -4, and x becomes 6. In a window 600 high, y stops at 460.
    return {std::max<qreal>(6, std::min(pointer.x(), window.width() - boxWidth - edge)),
            std::min(pointer.y(), window.height() - lowest)};
}

DaySeconds activityDays(const TrackerState& state, ActivityKind kind, const std::string& today)
{
    // Idle and pause time have a live part that is merged into today's entry; away time is taken
    // as stored.
    switch (kind) {
    case ActivityKind::Idle: return withLiveToday(state.idleDays, state.idleLive, today);
    case ActivityKind::Away: return state.awayDays;
    case ActivityKind::Pause: return withLiveToday(state.pauseDays, state.pauseLive, today);
    }
    return {};
}

ActivityCard activityCard(const TrackerState& state, ActivityKind kind, const std::string& today)
{
    ActivityCard card;
    const DaySeconds days = activityDays(state, kind, today);
    // A day can be in the map with zero seconds, for instance after an edit down to 0, and such a
    // day is not counted.
    card.dayCount =
        static_cast<int>(std::count_if(days.begin(), days.end(), [](const auto& day) { return day.second > 0; }));
    switch (kind) {
    case ActivityKind::Idle: card.total = idleTotal(state); break;
    case ActivityKind::Away: card.total = awayTotal(state); break;
    case ActivityKind::Pause:
        card.total = pauseTotal(state);
        card.live = pauseStatus(state).paused;
        break;
    }
    // A pause that has just begun may have no seconds yet, so being live is enough to show the
    // card.
    card.shown = card.total > 0 || card.live;
    return card;
}

double cardAmount(double percent, double total)
{
    // For example, 25 percent of 3601 seconds is 900.25, which gives 900.
    return roundHalfUp(percent / 100 * total);
}

std::vector<DayAmountRow> dayAmountRows(const DaySeconds& copy, const DaySeconds& current)
{
    std::vector<DayAmountRow> rows;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        const auto now = current.find(it->first);
        // The limit comes from the current days and not from the copy, so a day of 600 seconds
        // edited down to 300 can still be raised back to 600. A day that is no longer in the
        // current map gets the limit 1.
        rows.push_back({it->first, it->second, std::max(1.0, now == current.end() ? 0.0 : now->second)});
    }
    return rows;
}

namespace {

QString clockText(double seconds)
{
    return QString::fromStdString(formatClock(seconds));
}

}  // namespace

QString ActivityCard::totalText() const
{
    return clockText(total);
}

MainModel::MainModel(QObject* parent)
    : QObject(parent)
{
}

void MainModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &MainModel::refresh);
    connect(&parts().settings, &SettingsService::changed, this, &MainModel::refresh);
    // The connections report later changes only, so the first content has to be made here.
    refresh();
}

QString MainModel::version() const
{
    return parts().version;
}

void MainModel::refreshNames()
{
    emit parts().bus.refreshNames(QStringLiteral("manual"));
}

void MainModel::showMoreHistory()
{
    // The limit goes from 7 to 21, then 35. The rebuild is called directly because refresh() would
    // find the history, day and fields unchanged and skip it.
    m_shownGroups += HISTORY_MORE_GROUPS;
    rebuildHistory();
}

QPointF MainModel::rowMenuAt(qreal x, qreal y, qreal windowWidth, qreal windowHeight) const
{
    return rowMenuPosition({x, y}, {windowWidth, windowHeight});
}

void MainModel::refresh()
{
    const TrackerState& state = parts().store.state();
    int active = 0, paused = 0;
    for (const TrackedRequest& r : state.requests) {
        active += r.isActive() ? 1 : 0;
        paused += r.status == STATUS_PAUSED ? 1 : 0;
    }
    if (active != m_activeCount || paused != m_pausedCount) {
        m_activeCount = active;
        m_pausedCount = paused;
        emit countsChanged();
    }

    const std::string today = todayKey();
    // This order fixes the places in m_cards, which the getters read by number: 0 idle, 1 away, 2
    // pause. Change both together.
    const ActivityKind kinds[] = {ActivityKind::Idle, ActivityKind::Away, ActivityKind::Pause};
    bool cardsDiffer = false;
    for (int i = 0; i < 3; ++i) {
        const ActivityCard card = activityCard(state, kinds[i], today);
        cardsDiffer = cardsDiffer || card != m_cards[i];
        // Stored on every pass, also once a difference is known, so that all three cards are
        // current before the one signal goes out.
        m_cards[i] = card;
    }
    if (cardsDiffer)
        emit cardsChanged();

    // The history is shared between states until it changes, so this is cheap on a tick.
    const std::vector<FieldPref>& fields = parts().settings.current().appFields;
    // The day is compared too, because after midnight the labels relative to today are out of date
    // even if no entry changed.
    if (!(state.history == m_history) || today != m_historyDay || fields != m_historyFields) {
        // These three must be stored before the rebuild, which reads the members and not the
        // state.
        m_history = state.history;
        m_historyDay = today;
        m_historyFields = fields;
        rebuildHistory();
    }
}

void MainModel::rebuildHistory()
{
    bool more = false;
    // A new source is made for every rebuild and the old one is left untouched, so rows still
    // holding it keep matching indexes until they are replaced.
    auto source = std::make_shared<HistorySource>();
    source->history = m_history;
    source->fields = m_historyFields;
    std::vector<HistoryListRow> rows;
    for (const HistoryGroup& group : historyGroups(m_history, m_shownGroups, &more)) {
        // Taken before the push, so it is the index the new day is about to get. Rows keep this
        // number rather than a pointer, since the vector of days may move its elements as it
        // grows.
        const auto day = std::uint32_t(source->days.size());
        source->days.push_back({QString::fromStdString(group.date),
                                QString::fromStdString(dayLabel(group.date, m_historyDay)),
                                QString::fromStdString(daysAgoLabel(group.date, m_historyDay))});
        // The entry is left at its default HEADING, which makes this row the day's heading.
        rows.push_back({source, day});
        for (std::size_t i : group.entries)
            rows.push_back({source, day, std::uint32_t(i)});
    }
    m_rows.setRows(std::move(rows));
    m_moreHistory = more;
    emit historyChanged();
}

QString HistoryRows::key(const HistoryListRow& row) const
{
    const QString& date = row.source->days[row.day].date;
    // A heading's key is the bare date, while an entry's has a space and its tno after it, so a
    // heading does not share a key with the entries below it.
    return row.isHeading() ? date : date + ' ' + QString::fromStdString(row.source->history[row.entry].tno);
}

QVariant HistoryRows::value(const HistoryListRow& row, int role) const
{
    const HistorySource& source = *row.source;
    const HistorySource::Day& day = source.days[row.day];
    // A heading's entry number is no valid position in the history, so it must not be used as an
    // index; the null pointer then selects the heading's answers below.
    const HistoryEntry* entry = row.isHeading() ? nullptr : &source.history[row.entry];
    switch (role) {
    case DayRole: return !entry;
    case DayLabelRole: return entry ? QString() : day.label;
    case DaysAgoRole: return entry ? QString() : day.daysAgo;
    case FirstDayRole: return !entry && row.day == 0;
    case TnoRole: return entry ? QString::fromStdString(entry->tno) : QString();
    case FieldsRole: {
        QStringList texts;
        if (entry)
            for (const std::string& text : fieldTexts(*entry, source.fields))
                texts << shownText(text);
        return texts;
    }
    case LoggedRole: return entry ? clockText(entry->logged) : QString();
    default: return {};
    }
}

QHash<int, QByteArray> HistoryRows::roleNames() const
{
    return {{DayRole, "day"}, {DayLabelRole, "dayLabel"}, {DaysAgoRole, "daysAgo"}, {FirstDayRole, "firstDay"},
            {TnoRole, "tno"}, {FieldsRole, "fields"},     {LoggedRole, "logged"}};
}

QHash<int, QByteArray> DayAmountRows::roleNames() const
{
    return {{DateRole, "date"},   {DayLabelRole, "dayLabel"},   {DaysAgoRole, "daysAgo"},
            {ValueRole, "value"}, {ValueTextRole, "valueText"}, {MaxRole, "max"}};
}

QVariant DayAmountRows::value(const ShownDayAmount& day, int role) const
{
    switch (role) {
    case DateRole: return QString::fromStdString(day.row.date);
    case DayLabelRole: return day.dayLabel;
    case DaysAgoRole: return day.daysAgo;
    case ValueRole: return day.row.value;
    case ValueTextRole: return clockText(day.row.value);
    case MaxRole: return day.row.max;
    default: return {};
    }
}

DayAmountsModel::DayAmountsModel(QObject* parent)
    : QObject(parent)
{
}

void DayAmountsModel::connectParts()
{
    // The limits follow the live tally while the editor is open.
    connect(&parts().store, &Store::changed, this, &DayAmountsModel::showRows);
}

void DayAmountsModel::setKind(ActivityKind kind)
{
    // The kind has to be set before copyEdited(), because showRows() reads it for the limits.
    // Setting the same kind again is not skipped: it drops the edits and starts again from the
    // store's days.
    m_kind = kind;
    m_copy = activityDays(parts().store.state(), kind, todayKey());
    copyEdited();
}

QString DayAmountsModel::sum() const
{
    double total = 0;
    for (const auto& [date, seconds] : m_copy)
        total += seconds;
    return clockText(total);
}

void DayAmountsModel::setValue(const QString& date, double seconds)
{
    const auto& rows = m_rows.rows();
    // The search goes through the rows because they carry the limit. A date without a row is
    // ignored, so the assignment below changes an existing day and adds none.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&date](const ShownDayAmount& r) { return r.row.date == date.toStdString(); });
    if (row == rows.end())
        return;
    // With a limit of 600, an input of 750 becomes 600 and -5 becomes 0. The limit is at least 1,
    // so the clamp's bounds are never reversed. A day set to 0 stays in the copy; remove() is what
    // takes it out.
    m_copy[row->row.date] = std::clamp(roundHalfUp(seconds), 0.0, row->row.max);
    copyEdited();
}

void DayAmountsModel::remove(const QString& date)
{
    m_copy.erase(date.toStdString());
    copyEdited();
}

void DayAmountsModel::confirm()
{
    // The whole copy is handed over, not the differences, so a removed day is simply absent from
    // it.
    TrackerActions& tracker = views().tracker();
    switch (m_kind) {
    case ActivityKind::Idle: tracker.commitIdleDays(m_copy); break;
    case ActivityKind::Away: tracker.commitAwayDays(m_copy); break;
    case ActivityKind::Pause: tracker.commitPauseDays(m_copy); break;
    }
}

void DayAmountsModel::copyEdited()
{
    // The rows are replaced before the signal, so whoever reacts to it finds rows and sum in
    // agreement.
    showRows();
    emit copyChanged();
}

void DayAmountsModel::showRows()
{
    // This also runs on a store change, where the edits in the copy are kept and only limits and
    // labels are made anew. The sum depends on the copy alone, so that path needs no copyChanged.
    const DaySeconds current = activityDays(parts().store.state(), m_kind, todayKey());
    const std::string today = todayKey();
    std::vector<ShownDayAmount> shown;
    for (const DayAmountRow& row : dayAmountRows(m_copy, current))
        shown.push_back({row, QString::fromStdString(dayLabel(row.date, today)),
                         QString::fromStdString(daysAgoLabel(row.date, today))});
    m_rows.setRows(std::move(shown));
}

}  // namespace pendra
