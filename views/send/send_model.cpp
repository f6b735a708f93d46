/*
 * Computes what the dialogs show from the store's state and the user's choices, and sends
 * collected time. Choices are kept as given and clamped again on each store change, so an amount
 * follows the held time until one is chosen. Sending builds worklog entries, hands them to a
 * SendRunner and commits to the tracker in its onSent callback, after the server accepted or when
 * there was nothing to submit. A drag on the share bar goes straight to the tracker instead.
 * DialogWindow tells by a generation number when an opening needs a fresh dialog.
 */
#include "send_model.h"

#include <algorithm>
#include <cmath>
#include <QPointer>

#include "selectors.h"
#include "tracker_actions.h"
#include "window_actions.h"
#include "distribution.h"
#include "event_bus.h"
#include "store.h"
#include "time_helpers.h"

#include "log_categories.h"

namespace pendra {

// An amount above zero can still yield no entry: what counts is the time commitRequest() reports
// as logged, not the amount asked for.
std::optional<WorklogEntry> worklogEntry(const TrackedRequest& request, double amount, bool keepRest,
                                         const std::string& note)
{
    const Commit commit = commitRequest(request, amount, keepRest);
    if (commit.result.logged <= 0)
        return std::nullopt;
    return WorklogEntry{request.tno, commit.result.perDay, commit.result.logged, note};
}

SendRunner::SendRunner(QObject* parent)
    : QObject(parent)
{
}

// Entries and callbacks are taken by value because the coroutine goes on after the caller's
// statement while it waits for the server. With no entries it does not suspend, so both callbacks
// have run before the call returns.
QCoro::Task<bool> SendRunner::run(Backend* backend, std::vector<WorklogEntry> entries, std::function<void()> onSent,
                                  std::function<void()> onDone)
{
    if (m_sending)
        co_return false;
    m_error.clear();
    m_sending = true;
    emit changed();
    QString failure;
    if (!entries.empty()) {
        // Starts as a failure, so a null backend takes the same error path as a refused
        // submission.
        Result<> sent = Failure{};
        if (backend)
            sent = co_await backend->submit(std::move(entries));
        if (!sent)
            failure = sent.why().isEmpty() ? QStringLiteral("Odeslání selhalo.") : sent.why();
    }
    // Sending ends before onSent runs, and changed follows it, so listeners see the finished
    // runner after the commit callback has run. onDone comes last, since it may close the dialog.
    m_sending = false;
    if (!failure.isEmpty()) {
        m_error = failure;
        emit changed();
        co_return false;
    }
    if (onSent)
        onSent();
    emit changed();
    if (onDone)
        onDone();
    co_return true;
}

// Negative held time is raised to 0 first, because std::clamp needs an upper bound that is not
// below the lower one. With 3600 held and 900 chosen the amount is 900, 25 percent, and 2700 is
// discarded; untouched, the amount is the whole 3600.
FinishFigures finishFigures(double held, bool touched, double chosen)
{
    FinishFigures figures;
    figures.held = std::max(0.0, held);
    figures.amount = std::clamp(touched ? chosen : figures.held, 0.0, figures.held);
    figures.percent = figures.held > 0 ? int(std::lround(figures.amount / figures.held * 100)) : 0;
    figures.discarded = figures.held - figures.amount;
    return figures;
}

FinishModel::FinishModel(QObject* parent)
    : QObject(parent)
{
}

void FinishModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &FinishModel::refresh);
}

// Opening takes a snapshot of the names; the live request may change or vanish afterwards.
void FinishModel::setRequestId(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    const auto request = liveRequest();
    m_exists = request.has_value();
    m_project = request ? QString::fromStdString(request->project) : QString();
    m_desc = request ? QString::fromStdString(request->desc) : QString();
    // A choice belongs to one request, so a new id starts with its full held time. Setting the
    // same id again returned above and kept the choice.
    m_touched = false;
    m_chosen = 0;
    emit requestIdChanged();
    refresh();
}

std::optional<TrackedRequest> FinishModel::liveRequest() const
{
    return m_id.isEmpty() ? std::nullopt : requestWithId(parts().store.state(), m_id.toStdString());
}

// The chosen value is not overwritten by the clamped one: with 900 chosen, a held time of 600
// shows 600, and 900 again once enough is held. A vanished request counts as 0 held.
void FinishModel::refresh()
{
    const auto request = liveRequest();
    m_figures = finishFigures(request ? request->held : 0, m_touched, m_chosen);
    emit changed();
}

QString FinishModel::heldText() const
{
    return QString::fromStdString(formatClock(m_figures.held));
}

QString FinishModel::amountText() const
{
    return QString::fromStdString(formatClock(m_figures.amount));
}

QString FinishModel::discardedText() const
{
    return QString::fromStdString(formatClock(m_figures.discarded));
}

int FinishModel::dayCount() const
{
    const auto request = liveRequest();
    return request ? int(request->days.size()) : 0;
}

QString FinishModel::keepLabel() const
{
    if (m_figures.amount <= 0)
        return {};
    const auto request = liveRequest();
    return request && request->status == STATUS_PAUSED ? QStringLiteral("Odeslat")
                                                       : QStringLiteral("Odeslat & Pokračovat");
}

QString FinishModel::finishLabel() const
{
    return m_figures.amount > 0 ? QStringLiteral("Odeslat & Archivovat") : QStringLiteral("Archivovat bez času");
}

// Clamping is left to finishFigures(). reset() also comes through here with 0, so the amount then
// stays 0 instead of following the held time again.
void FinishModel::choose(double seconds)
{
    m_touched = true;
    m_chosen = seconds;
    refresh();
}

void FinishModel::sendAndKeep(const QString& note)
{
    send(false, note);
}

void FinishModel::sendAndFinish(const QString& note)
{
    send(true, note);
}

void FinishModel::send(bool finish, const QString& note)
{
    const auto request = liveRequest();
    if (!request) {
        if (finish)
            emit done();  // the request is gone: the dialog only closes
        return;
    }
    const double amount = m_figures.amount;
    if (!finish && amount <= 0)
        return;
    // Finishing with an amount of 0 leaves the list empty; the runner counts that as success, so
    // commitSingle() still runs, with the mode finishNoTime.
    std::vector<WorklogEntry> entries;
    if (auto entry = worklogEntry(*request, amount, !finish, note.toStdString()))
        entries.push_back(std::move(*entry));
    const QString mode = !finish ? "continue" : amount > 0 ? "finish" : "finishNoTime";
    const QString id = m_id;
    // id, amount and mode are copied, since the held time and the slider may change while the
    // server answers; the commit then uses the amount chosen at sending.
    m_runner.run(
        parts().backend, std::move(entries),
        [tracker = &views().tracker(), id, amount, mode] { tracker->commitSingle(id, amount, mode); },
        [self = QPointer(this)] {
            if (self)
                emit self->done();
        });
}

namespace {

QString clock(double seconds)
{
    return QString::fromStdString(formatClock(seconds));
}

}  // namespace

// A request without a stored choice is included and untouched. With 3600 and 1800 held, 600 chosen
// for the first and the second excluded, toSend is 600, discarded 3000 and included 1; the
// excluded row is still listed.
SendFigures sendFigures(const std::vector<TrackedRequest>& requests,
                        const std::map<std::string, SendRowChoice>& choices)
{
    SendFigures figures;
    for (const TrackedRequest& r : requests) {
        if (r.isHistorical() || r.held <= 0)
            continue;
        const auto found = choices.find(r.id);
        const SendRowChoice choice = found == choices.end() ? SendRowChoice{} : found->second;
        // An untouched row follows the running time; a chosen amount shrinks only with the held time.
        const double amount = std::clamp(choice.touched ? choice.amount : r.held, 0.0, r.held);
        figures.rows.push_back({r.id, r.held, amount, choice.include});
        if (choice.include) {
            figures.toSend += amount;
            figures.discarded += r.held - amount;
            ++figures.included;
        }
    }
    return figures;
}

// Shares are percentages of total. Share 20 of a pair of 50, moved by 40, would reach 60 and stops
// at 47; of a total of 10000 the pair gets 4700 and 300, the same 5000 as before.
std::pair<double, double> draggedPair(double share, double pairShare, double movedPercent, double total)
{
    const double moved = std::min(pairShare - 3, std::max(3.0, share + movedPercent));
    return {total * moved / 100, total * (pairShare - moved) / 100};
}

SendModel::SendModel(QObject* parent)
    : QObject(parent)
{
}

void SendModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &SendModel::refresh);
    refresh();
}

void SendModel::refresh()
{
    m_figures = sendFigures(parts().store.state().requests, m_choices);
    m_rows.setRows(shownRows());
    emit changed();
}

std::vector<ShownSendRow> SendModel::shownRows() const
{
    std::vector<ShownSendRow> list;
    const auto& requests = parts().store.state().requests;
    for (const SendRow& row : m_figures.rows) {
        // The found request is used without a check: refresh() has just built the rows from these
        // same requests, so shownRows() must not run on older figures.
        const auto at =
            std::find_if(requests.begin(), requests.end(), [&](const TrackedRequest& r) { return r.id == row.id; });
        // The colour follows the position in the full list, historical requests included, as in
        // SplitBarModel, so a request has the same colour in both.
        list.push_back({row, QString::fromStdString(at->project), QString::fromStdString(at->desc),
                        QString::fromUtf8(requestColor(int(at - requests.begin())).data()), at->isActive(),
                        int(at->days.size())});
    }
    return list;
}

QHash<int, QByteArray> SendRows::roleNames() const
{
    return {{RequestIdRole, "requestId"},
            {ProjectRole, "project"},
            {DescRole, "desc"},
            {DotColorRole, "dotColor"},
            {ActiveRole, "active"},
            {DayCountRole, "dayCount"},
            {HeldRole, "held"},
            {HeldTextRole, "heldText"},
            {AmountRole, "amount"},
            {AmountTextRole, "amountText"},
            {DiscardedTextRole, "discardedText"},
            {IncludeRole, "include"}};
}

QVariant SendRows::value(const ShownSendRow& shown, int role) const
{
    switch (role) {
    case RequestIdRole: return QString::fromStdString(shown.row.id);
    case ProjectRole: return shown.project;
    case DescRole: return shown.desc;
    case DotColorRole: return shown.color;
    case ActiveRole: return shown.active;
    case DayCountRole: return shown.dayCount;
    case HeldRole: return shown.row.held;
    case HeldTextRole: return clock(shown.row.held);
    case AmountRole: return shown.row.amount;
    case AmountTextRole: return clock(shown.row.amount);
    case DiscardedTextRole: return clock(shown.row.held - shown.row.amount);
    case IncludeRole: return shown.row.include;
    default: return {};
    }
}

QString SendModel::toSend() const
{
    return clock(m_figures.toSend);
}

QString SendModel::discarded() const
{
    return clock(m_figures.discarded);
}

bool SendModel::allIncluded() const
{
    // Also true for an empty list; toggleAll() then has no row to change.
    return std::all_of(m_figures.rows.begin(), m_figures.rows.end(), [](const SendRow& row) { return row.include; });
}

void SendModel::setIncluded(const QString& id, bool include)
{
    m_choices[id.toStdString()].include = include;
    refresh();
}

void SendModel::toggleAll()
{
    // Decided once before the loop: with one of three rows out, this call takes all in and the
    // next takes all out.
    const bool include = !allIncluded();
    for (const SendRow& row : m_figures.rows)
        m_choices[row.id].include = include;
    refresh();
}

void SendModel::choose(const QString& id, double seconds)
{
    SendRowChoice& choice = m_choices[id.toStdString()];
    choice.touched = true;
    choice.amount = seconds;
    refresh();
}

void SendModel::resetAll()
{
    // Marked as touched, these rows stay at 0 while the held time grows; excluded rows keep their
    // own choice.
    for (const SendRow& row : m_figures.rows)
        if (row.include)
            m_choices[row.id] = {true, true, 0};
    refresh();
}

void SendModel::sendAll(bool finish, const QString& note)
{
    std::vector<SendRow> included;
    std::copy_if(m_figures.rows.begin(), m_figures.rows.end(), std::back_inserter(included),
                 [](const SendRow& row) { return row.include; });
    send(std::move(included), finish, note, true);
}

void SendModel::sendRow(const QString& id, bool finish, const QString& note)
{
    const auto row = std::find_if(m_figures.rows.begin(), m_figures.rows.end(),
                                  [&](const SendRow& r) { return r.id == id.toStdString(); });
    if (row != m_figures.rows.end() && row->include)
        send({*row}, finish, note, false);
}

// The entries of the requests that still exist; the commit names every selection.
void SendModel::send(std::vector<SendRow> rows, bool finish, const QString& note, bool closeAfter)
{
    std::vector<WorklogEntry> entries;
    std::vector<Selection> selections;
    // keepRest is false whether or not the requests are finished: the time above the amount is
    // what the figures show as discarded. A row of 0 gives no entry, yet it is still among the
    // selections.
    for (const SendRow& row : rows) {
        if (const auto request = requestWithId(parts().store.state(), row.id))
            if (auto entry = worklogEntry(*request, row.amount, false, note.toStdString()))
                entries.push_back(std::move(*entry));
        selections.push_back({row.id, row.amount});
    }
    m_runner.run(
        parts().backend, std::move(entries),
        [tracker = &views().tracker(), selections, finish] { tracker->commitBulk(selections, finish); },
        [self = QPointer(this), closeAfter] {
            if (self && closeAfter)
                emit self->done();
        });
}

SplitBarModel::SplitBarModel(QObject* parent)
    : QObject(parent)
{
}

void SplitBarModel::connectParts()
{
    connect(&parts().store, &Store::changed, this, &SplitBarModel::refresh);
    refresh();
}

// The requests that are not historical, each as wide as its share of their total; none when
// there is nothing to share.
void SplitBarModel::refresh()
{
    std::vector<SplitSegment> segments;
    m_total = 0;
    // The total must be known before any share, hence two passes. Held times of 3000 and 1000 give
    // shares 75 and 25, starting at 0 and 75. A total of 0 skips the second pass and its division,
    // and the bar becomes empty.
    const auto& requests = parts().store.state().requests;
    for (const TrackedRequest& r : requests)
        if (!r.isHistorical())
            m_total += r.held;
    double start = 0;
    for (std::size_t i = 0; i < requests.size() && m_total > 0; ++i) {
        const TrackedRequest& r = requests[i];
        if (r.isHistorical())
            continue;
        const double share = r.held / m_total * 100;
        segments.push_back({QString::fromStdString(r.id), start, share, QString::fromUtf8(requestColor(int(i)).data()),
                            r.isActive(), QString::fromStdString(r.project + " - " + r.tno + " - " + r.desc)});
        start += share;
    }
    // Marked after the loop, because historical requests may follow the last segment in the list.
    if (!segments.empty())
        segments.back().last = true;
    m_segments.setRows(std::move(segments));
}

QHash<int, QByteArray> SplitSegments::roleNames() const
{
    return {{StartRole, "start"},       {ShareRole, "share"},   {ShareTextRole, "shareText"},
            {DotColorRole, "dotColor"}, {ActiveRole, "active"}, {TooltipRole, "tooltip"},
            {LastRole, "last"}};
}

QVariant SplitSegments::value(const SplitSegment& segment, int role) const
{
    switch (role) {
    case StartRole: return segment.start;
    case ShareRole: return segment.share;
    // Each text is rounded on its own, so three equal shares read 33 % and sum to 99.
    case ShareTextRole: return QString::number(std::lround(segment.share)) + " %";
    case DotColorRole: return segment.color;
    case ActiveRole: return segment.active;
    case TooltipRole: return segment.tooltip;
    case LastRole: return segment.last;
    default: return {};
    }
}

void SplitBarModel::beginDrag(int index, double width)
{
    const auto& segments = m_segments.rows();
    if (index < 0 || std::size_t(index) + 1 >= segments.size())
        return;
    const SplitSegment& a = segments[std::size_t(index)];
    const SplitSegment& b = segments[std::size_t(index) + 1];
    // Freezes the shares and the total of the press. The segments may change during the drag while
    // dx is still counted from the press, so live shares would add the same movement repeatedly. A
    // bar without a width counts as 500 pixels.
    m_drag = Drag{a.id.toStdString(), b.id.toStdString(), a.share, a.share + b.share, m_total, width > 0 ? width : 500};
}

void SplitBarModel::drag(double dx)
{
    if (!m_drag)
        return;
    // On a bar 400 wide, 40 pixels are 10 points: share 30 of a pair of 50 becomes 40 and 10,
    // which is 2880 and 720 of a total of 7200.
    const auto [heldA, heldB] = draggedPair(m_drag->share, m_drag->pairShare, dx / m_drag->width * 100, m_drag->total);
    views().tracker().redistributePair(QString::fromStdString(m_drag->idA), QString::fromStdString(m_drag->idB), heldA,
                                       heldB);
}

DialogWindow::DialogWindow(QObject* parent)
    : QObject(parent)
{
}

void DialogWindow::connectParts()
{
    connect(&parts().bus, &EventBus::openDialog, this, [this](WindowId id, const QString& requestId) {
        if (id == m_windowId)
            open(requestId);
    });
}

void DialogWindow::setWindowId(WindowId id)
{
    if (id == m_windowId)
        return;
    m_windowId = id;
    emit windowIdChanged();
}

// The request already shown keeps its dialog as it is; another request, or the send window's
// every opening, gets a fresh one.
void DialogWindow::open(const QString& requestId)
{
    qCDebug(lcViews) << "open" << windowLabel(m_windowId) << requestId;
    // Tested before the fields are overwritten. From generation 0, opening a request gives 1,
    // opening it again while shown leaves 1, and opening it after close() gives 2.
    if (!m_shown || requestId.isEmpty() || requestId != m_requestId)
        ++m_generation;
    m_shown = true;
    m_requestId = requestId;
    m_calendarId.clear();
    emit changed();
}

void DialogWindow::openCalendar(const QString& id)
{
    // The generation stays as it is, so going to the calendar and back does not ask for a fresh
    // dialog.
    m_calendarId = id;
    emit changed();
}

void DialogWindow::closeCalendar()
{
    m_calendarId.clear();
    emit changed();
}

void DialogWindow::close()
{
    // With the shown flag cleared, the next open() counts as fresh even for the same request.
    // Listeners hear of the cleared state before the window is hidden.
    m_shown = false;
    m_requestId.clear();
    m_calendarId.clear();
    emit changed();
    views().windows().hideWindow(m_windowId);
}

}  // namespace pendra
