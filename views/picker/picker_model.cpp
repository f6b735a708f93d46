/*
 * Builds the picker's plan and helpdesk lists from the fetched items, the tracked requests, the
 * settings and the search, and offers them to QML as list models. A change of the store, the
 * settings or the search, or the arrival of fetched lists, leads to one refresh, which rebuilds
 * the whole content and then hands it to the models. Adding by number runs apart from this,
 * through the activator, with its own loading flag and error text. Row actions are passed to the
 * tracker.
 */
#include "picker_model.h"

#include <algorithm>
#include <map>

#include "tracker_actions.h"
#include "deep_links.h"
#include "settings_service.h"
#include "store.h"
#include "text.h"
#include "time_helpers.h"

namespace pendra {
namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QStringList fieldsOf(const std::string& tno, const std::string& project, const std::string& desc,
                     const std::optional<std::string>& task, const Settings& settings)
{
    QStringList fields;
    for (const std::string& field : fieldTexts(FieldSource{tno, project, desc, task.value_or("")}, settings.appFields))
        fields << text(field);
    return fields;
}

// An item passes when the search is empty or found in its project, description and number.
bool passes(const std::string& project, const std::string& desc, const std::string& tno, const QString& query)
{
    return query.isEmpty() || text(project + " " + desc + " " + tno).toLower().contains(query);
}

}  // namespace

// An unknown or empty key gets the style of "none", so that entry must stay in the table: at()
// throws without it.
PriorityStyle priorityStyle(const std::string& priority)
{
    static const std::map<std::string, PriorityStyle> styles = {{"critical", {"Kritická", "#e5484d"}},
                                                                {"high", {"Vysoká", "#e8911b"}},
                                                                {"medium", {"Střední", "#3b82c4"}},
                                                                {"low", {"Nízká", "#6b9a4e"}},
                                                                {"none", {"Bez priority", "#6b7682"}}};
    const auto found = styles.find(priority);
    return found == styles.end() ? styles.at("none") : found->second;
}

PickerContent pickerContent(const AssignableLists& lists, const TrackerState& state, const Settings& settings,
                            const QString& search, const std::string& today)
{
    // Trimmed and lower-cased once here, because passes() lower-cases only the item's text and
    // compares the query as it is.
    const QString query = search.trimmed().toLower();
    // The pointers lead into state.requests, so the map is good only within this call. When two
    // requests share a number, emplace keeps the first. Keys are upper-cased, and so must each
    // lookup be.
    std::map<std::string, const TrackedRequest*> tracked;
    for (const TrackedRequest& r : state.requests)
        tracked.emplace(upperCased(r.tno), &r);

    PickerContent content;
    for (const HelpdeskItem& item : lists.helpdesk) {
        // A helpdesk item leaves the queue when its number is tracked at all, even as a historical
        // request. A plan item stays listed and only gains its tracked id and status below.
        if (!passes(item.project, item.desc, item.tno, query) || tracked.count(upperCased(item.tno)))
            continue;
        PickerRow row{text(item.tno), text(item.project), text(item.desc),
                      fieldsOf(item.tno, item.project, item.desc, item.task, settings), item.resolved.value_or(false)};
        // An empty priority becomes "none" so that the row still gets a label. Plan rows leave the
        // field empty, which the label role shows as no label.
        row.priority = text(item.priority.empty() ? "none" : item.priority);
        content.helpdesk.push_back(std::move(row));
    }

    std::map<std::string, std::vector<PickerRow>> byDate;  // ascending dates, items in received order
    for (const PlanItem& item : lists.plan) {
        if (!passes(item.project, item.desc, item.tno, query))
            continue;
        PickerRow row{text(item.tno), text(item.project), text(item.desc),
                      fieldsOf(item.tno, item.project, item.desc, item.task, settings), item.resolved.value_or(false)};
        row.estimate = text(item.est.value_or(""));
        // A historical request leaves both tracked fields empty, so the plan row looks untracked.
        if (const auto found = tracked.find(upperCased(item.tno));
            found != tracked.end() && !found->second->isHistorical()) {
            row.trackedId = text(found->second->id);
            row.trackedStatus = text(found->second->status);
        }
        byDate[item.date].push_back(std::move(row));
        ++content.planCount;
    }
    std::optional<std::string> before;
    std::optional<std::string> after;
    // Dates are compared as text, so they must sort in calendar order and share the form of today.
    // The map runs upwards: the last date before today wins, and the first one after it is kept.
    // With days 13, 14, 17 and 20 and today the 15th, the edges are 14 and 17.
    for (const auto& [date, rows] : byDate) {
        if (date < today)
            before = date;
        else if (date > today && !after)
            after = date;
    }
    // An unset optional equals no date, so a missing neighbour marks no edge. The rows are moved
    // out, which leaves byDate of no use afterwards.
    for (auto& [date, rows] : byDate)
        content.plan.push_back({text(date), text(weekdayDateLabel(date)), text(relativeDayLabel(date, today)),
                                date == today, date == before || date == after, std::move(rows)});
    return content;
}

// One pass over the plan in whatever order it came, ending early when today turns up. If today is
// the 15th, days 12, 14 and 18 give 14, while 18 and 20 give 18: with nothing earlier, the
// earliest date is also the nearest one ahead.
std::optional<std::string> focusDate(const std::vector<PlanItem>& plan, const std::string& today)
{
    if (plan.empty())
        return std::nullopt;
    std::optional<std::string> before;
    std::string earliest = plan.front().date;
    for (const PlanItem& item : plan) {
        if (item.date == today)
            return today;
        if (item.date < today && (!before || item.date > *before))
            before = item.date;
        earliest = std::min(earliest, item.date);
    }
    return before ? *before : earliest;
}

PickerModel::PickerModel(QObject* parent)
    : QObject(parent)
{
}

void PickerModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &PickerModel::refresh);
    connect(&parts().settings, &SettingsService::changed, this, &PickerModel::refresh);
    // Fills the content once from what the store and settings hold already, without waiting for
    // their first change.
    refresh();
}

void PickerModel::setSearch(const QString& search)
{
    // Setting the same text again neither signals nor rebuilds the lists. The search is stored as
    // typed; trimming happens in pickerContent.
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

// Before a fetch succeeds m_lists is empty, and the result is simply empty lists. The signal goes
// out last, so its receivers find both models and the plan count up to date.
void PickerModel::refresh()
{
    m_content = pickerContent(m_lists, parts().store.state(), parts().settings.current(), m_search, todayKey(nowMs()));
    m_plan.setDays(m_content.plan);
    m_helpdesk.setRows(m_content.helpdesk);
    emit contentChanged();
}

QHash<int, QByteArray> PickerRows::roleNames() const
{
    return {{TnoRole, "tno"},
            {ProjectRole, "project"},
            {DescRole, "desc"},
            {FieldsRole, "fields"},
            {ResolvedRole, "resolved"},
            {EstimateRole, "estimate"},
            {PriorityLabelRole, "priorityLabel"},
            {PriorityColorRole, "priorityColor"},
            {TrackedIdRole, "trackedId"},
            {TrackedStatusRole, "trackedStatus"}};
}

QVariant PickerRows::value(const PickerRow& row, int role) const
{
    switch (role) {
    case TnoRole: return row.tno;
    case ProjectRole: return row.project;
    case DescRole: return row.desc;
    case FieldsRole: return row.fields;
    case ResolvedRole: return row.resolved;
    case EstimateRole: return row.estimate;
    case PriorityLabelRole: return row.priority.isEmpty() ? QString() : priorityStyle(row.priority.toStdString()).label;
    // Plan rows have no priority, so they get the colour of "none" here, although their label is
    // empty.
    case PriorityColorRole: return priorityStyle(row.priority.toStdString()).color;
    case TrackedIdRole: return row.trackedId;
    case TrackedStatusRole: return row.trackedStatus;
    default: return {};
    }
}

QHash<int, QByteArray> PlanDays::roleNames() const
{
    return {{DateRole, "date"},   {LabelRole, "label"}, {RelativeRole, "relative"},
            {TodayRole, "today"}, {EdgeRole, "edge"},   {RowsRole, "rows"}};
}

QVariant PlanDays::value(const PlanGroup& day, int role) const
{
    switch (role) {
    case DateRole: return day.date;
    case LabelRole: return day.label;
    case RelativeRole: return day.relative;
    case TodayRole: return day.today;
    case EdgeRole: return day.edge;
    case RowsRole: return QVariant::fromValue(rowsOf(day.date));
    default: return {};
    }
}

// Called from the const value(), yet it creates a day's list on first use, hence the mutable map
// and the const_cast. Later calls for the same date return the same object, so a view of that day
// keeps its model while the rows change.
PickerRows* PlanDays::rowsOf(const QString& date) const
{
    PickerRows*& rows = m_rowsOf[date];
    if (!rows)
        rows = new PickerRows(const_cast<PlanDays*>(this));
    return rows;
}

void PlanDays::setDays(std::vector<PlanGroup> days)
{
    // The rows first, so that a day shown anew comes with them.
    for (const PlanGroup& day : days)
        rowsOf(day.date)->setRows(day.rows);
    // Passed without a move, since the clean-up below still reads the days.
    setRows(days);
    // Lists of dates no longer shown are dropped only after the day rows have been replaced. A
    // date that comes back later gets a new list.
    std::erase_if(m_rowsOf, [&days](const auto& entry) {
        if (std::any_of(days.begin(), days.end(), [&entry](const PlanGroup& day) { return day.date == entry.first; }))
            return false;
        entry.second->deleteLater();  // its delegates may go after this
        return true;
    });
}

void PickerModel::fetch()
{
    fetchLists();
}

QCoro::Task<> PickerModel::fetchLists()
{
    Backend* backend = parts().backend;
    if (!backend)
        co_return;
    Result<AssignableLists> lists = co_await backend->fetchAssignable();
    if (!lists)
        co_return;  // the lists stay empty; the number entry still works
    m_lists = std::move(lists).value();
    // The focus comes from the whole fetched plan, not from the days the search lets through.
    m_focus = text(focusDate(m_lists.plan, todayKey(nowMs())).value_or(""));
    refresh();
    // Sent after the refresh, so that whoever reads focusDate on this signal finds the days
    // already in the model.
    emit listsArrived();
}

void PickerModel::addByNumber(const QString& entry)
{
    add(entry);
}

QCoro::Task<bool> PickerModel::add(QString entry)
{
    RequestActivator* activator = parts().activator;
    // While one entry is being looked up a second is refused, with the error text and signals left
    // untouched.
    if (entry.trimmed().isEmpty() || m_loading || !activator)
        co_return false;
    m_error.clear();
    m_loading = true;
    // Loading and error share this signal. It is sent once when the wait starts and again when
    // both hold their final values, before `added`.
    emit entryChanged();
    const Result<> activated = co_await activator->activateByNumber(entry);
    m_loading = false;
    if (!activated)
        m_error = activated.why().isEmpty() ? QStringLiteral("Požadavek se nepodařilo načíst.") : activated.why();
    emit entryChanged();
    if (activated)
        emit added();
    co_return activated.ok();
}

QString PickerModel::numberIn(const QString& pasted) const
{
    return extractTno(pasted).value_or(QString());
}

void PickerModel::activate(const QString& tno, const QString& project, const QString& desc, bool solo)
{
    // The fourth field stays empty because the row passes only number, project and description.
    views().tracker().activateAssignable({tno.toStdString(), project.toStdString(), desc.toStdString(), {}}, solo);
}

void PickerModel::pause(const QString& id)
{
    views().tracker().pauseRow(id);
}

void PickerModel::resume(const QString& id, bool solo)
{
    TrackerActions& tracker = views().tracker();
    solo ? tracker.soloRow(id) : tracker.resumeRow(id);
}

}  // namespace pendra
