/*
 * Turns one request's tracked time into a month grid with a status line, and passes clicks and
 * wheel turns on as changes of its days. The free functions work out cells, status and the meaning
 * of a click from their arguments alone; DayCalendarModel keeps the shown month, the request id
 * and the warning. Edits go to the tracker, and the store's change signal leads back to refresh(),
 * which rebuilds everything shown.
 */
#include "calendar_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "selectors.h"
#include "tracker_actions.h"
#include "distribution.h"
#include "store.h"
#include "time_helpers.h"

namespace pendra {
namespace {

// The comparison that uses this is strict, so a day at exactly the cap plus one second is not yet
// red.
constexpr double RED_ABOVE_SECONDS = DAY_CAP_SECONDS + 1;  // a day shown in red, as the cap's check counts

const char* const MONTH_NAMES[] = {"leden",    "únor",  "březen", "duben", "květen",   "červen",
                                   "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};

// The zero padding makes text order equal date order ("09" sorts before "10"), which the
// comparisons with today rely on.
std::string keyOf(std::chrono::sys_days day)
{
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

bool isChosen(const TrackedRequest& request, const std::string& date)
{
    return std::any_of(request.days.begin(), request.days.end(), [&](const DayWeight& d) { return d.date == date; });
}

}  // namespace

// The month is 1 to 12. The grid starts on a Monday and runs on into the neighbouring months.
std::vector<CalendarCell> calendarCells(int year, int month, const TrackedRequest& request, const std::string& today)
{
    using namespace std::chrono;
    const sys_days first{std::chrono::year(year) / std::chrono::month(unsigned(month)) / 1};
    // Shifts the count so that Monday is 0 and Sunday 6. A month starting on Wednesday gives (3 +
    // 6) % 7 = 2, so two days of the previous month come first.
    const unsigned offset = (weekday(first).c_encoding() + 6) % 7;  // Sunday = 0
    const DaySeconds spread = spreadOverDays(request.held, request.days);
    std::vector<CalendarCell> cells;
    // Six full weeks hold any month, as the worst case needs 6 + 31 = 37 cells, and the grid never
    // changes its height.
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const sys_days day = first - days(offset) + days(i);
        const year_month_day date(day);
        CalendarCell cell;
        cell.date = keyOf(day);
        cell.day = int(unsigned(date.day()));
        cell.inMonth = date.month() == std::chrono::month(unsigned(month));
        cell.future = cell.date > today;
        cell.chosen = isChosen(request, cell.date);
        // Days outside the month are looked up as well, so a chosen day keeps its amount when it
        // shows at the edge of a neighbouring month.
        const auto seconds = spread.find(cell.date);
        cell.seconds = seconds == spread.end() ? 0 : seconds->second;
        cells.push_back(std::move(cell));
    }
    return cells;
}

// The first match wins: the warning about the last day hides the one about the cap, and the daily
// maximum shows only when neither applies.
CalendarStatus calendarStatus(const TrackedRequest& request, bool warning)
{
    if (warning)
        return {"Musí zůstat aspoň jeden den", true};
    const DaySeconds spread = spreadOverDays(request.held, request.days);
    if (exceedsDayCap(spread))
        return {"Některý den přesahuje 8 h — přidej další den", true};
    return {"Nejvíce " + QString::fromStdString(formatDuration(maxDaySeconds(spread))) + " za den", false};
}

// A future day is ignored even if it is the only one chosen. Otherwise the last remaining day
// cannot be taken away, while a click on a different day still adds it.
DayClick dayClick(const TrackedRequest& request, const std::string& date, const std::string& today)
{
    if (date > today)
        return DayClick::Ignored;
    if (request.days.size() == 1 && request.days.front().date == date)
        return DayClick::Warn;
    return DayClick::Toggle;
}

// Starts at the current local month.
DayCalendarModel::DayCalendarModel(QObject* parent)
    : QObject(parent)
{
    // The key has the year in its first four characters and the month at positions 5 and 6.
    const std::string today = todayKey(nowMs());
    m_year = std::stoi(today.substr(0, 4));
    m_month = std::stoi(today.substr(5, 2));
}

void DayCalendarModel::connectParts()
{
    // The dialogs keep their calendar, hidden and showing no request, most of the day: with none
    // chosen there is nothing a change of the state could show.
    connect(&parts().store, &Store::changed, this, [this] {
        if (!m_id.isEmpty())
            refresh();
    });
    refresh();
}

// The warning belongs to the previous request and goes with it; the month on show stays.
void DayCalendarModel::setRequestId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    m_warning = false;
    emit requestIdChanged();
    refresh();
}

QString DayCalendarModel::project() const
{
    return m_request ? QString::fromStdString(m_request->project) : QString();
}

QString DayCalendarModel::desc() const
{
    return m_request ? QString::fromStdString(m_request->desc) : QString();
}

QString DayCalendarModel::held() const
{
    return m_request ? QString::fromStdString(formatClock(m_request->held)) : QString();
}

QString DayCalendarModel::monthTitle() const
{
    // Relies on the month staying within 1 to 12, which the two month steps below ensure by
    // wrapping.
    return QString::fromUtf8(MONTH_NAMES[m_month - 1]) + ' ' + QString::number(m_year);
}

QHash<int, QByteArray> CalendarCells::roleNames() const
{
    return {{DateRole, "date"},     {DayRole, "day"},   {InMonthRole, "inMonth"}, {FutureRole, "future"},
            {ChosenRole, "chosen"}, {OverRole, "over"}, {AmountRole, "amount"}};
}

// Amount and red marking are given only for chosen days; a chosen day without time has an empty
// amount instead of a zero.
QVariant CalendarCells::value(const CalendarCell& cell, int role) const
{
    switch (role) {
    case DateRole: return QString::fromStdString(cell.date);
    case DayRole: return cell.day;
    case InMonthRole: return cell.inMonth;
    case FutureRole: return cell.future;
    case ChosenRole: return cell.chosen;
    case OverRole: return cell.chosen && cell.seconds > RED_ABOVE_SECONDS;
    case AmountRole:
        return cell.chosen && cell.seconds > 0 ? QString::fromStdString(formatDuration(cell.seconds)) : QString();
    default: return {};
    }
}

QStringList DayCalendarModel::weekdays() const
{
    return {"Po", "Út", "St", "Čt", "Pá", "So", "Ne"};
}

void DayCalendarModel::previousMonth()
{
    // The year is decided from the new month, so this line must come first: 12 after a step back
    // means that January was left.
    m_month = m_month == 1 ? 12 : m_month - 1;
    m_year -= m_month == 12 ? 1 : 0;
    refresh();
}

void DayCalendarModel::nextMonth()
{
    // The same the other way round: 1 after a step forward means that December was left.
    m_month = m_month == 12 ? 1 : m_month + 1;
    m_year += m_month == 1 ? 1 : 0;
    refresh();
}

// An ignored click leaves a standing warning in place; only a toggle or another request removes
// it.
void DayCalendarModel::click(const QString& date)
{
    if (!m_request)
        return;
    switch (dayClick(*m_request, date.toStdString(), todayKey(nowMs()))) {
    case DayClick::Ignored: return;
    case DayClick::Warn:
        m_warning = true;
        refresh();
        return;
    case DayClick::Toggle:
        m_warning = false;
        views().tracker().toggleDay(m_id, date);
        refresh();  // the warning goes even when the state does not change
        return;
    }
}

void DayCalendarModel::wheel(const QString& date, bool up)
{
    // The wheel changes the weight in steps of a quarter and never adds a day: one that is not
    // chosen is left alone.
    if (m_request && isChosen(*m_request, date.toStdString()))
        views().tracker().adjustDayWeight(m_id, date, up ? 0.25 : -0.25);
}

void DayCalendarModel::equalize()
{
    if (m_request)
        views().tracker().equalizeDays(m_id);
}

void DayCalendarModel::refresh()
{
    // Looked up anew each time, as the state may have changed since. If the id matches no request,
    // cells and status become empty, and the signal follows once all parts agree.
    m_request = requestWithId(parts().store.state(), m_id.toStdString());
    const std::string today = todayKey(nowMs());
    m_cells.setRows(m_request ? calendarCells(m_year, m_month, *m_request, today) : std::vector<CalendarCell>{});
    m_status = m_request ? calendarStatus(*m_request, m_warning) : CalendarStatus{};
    emit contentChanged();
}

}  // namespace pendra
