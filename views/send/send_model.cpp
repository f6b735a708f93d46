#include "send_model.h"

#include <algorithm>
#include <cmath>
#include <QPointer>

#include "app_context.h"
#include "distribution.h"
#include "event_bus.h"
#include "store.h"
#include "time_helpers.h"

namespace pendra {

std::optional<WorklogEntry> worklogEntry(const TrackedRequest& request, double amount, bool keepRest,
                                         const std::string& note)
{
    const Commit commit = commitRequest(request, amount, keepRest);
    if (commit.result.logged <= 0)
        return std::nullopt;
    return WorklogEntry{request.tno, commit.result.perDay, commit.result.logged, note};
}

SendRunner::SendRunner(QObject* parent)
    : SendRunner(AppContext::instance() ? AppContext::instance()->backend() : nullptr, parent)
{
}

SendRunner::SendRunner(Backend* backend, QObject* parent) : QObject(parent), m_backend(backend) {}

QCoro::Task<bool> SendRunner::run(std::vector<WorklogEntry> entries, std::function<void()> onSent,
                                  std::function<void()> onDone)
{
    if (m_sending)
        co_return false;
    m_error.clear();
    m_sending = true;
    emit changed();
    QString failure;
    if (!entries.empty()) {
        try {
            if (!m_backend)
                throw std::runtime_error("");
            co_await m_backend->submit(std::move(entries));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("Odeslání selhalo.");
        }
    }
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

FinishFigures finishFigures(double held, bool touched, double chosen)
{
    FinishFigures figures;
    figures.held = std::max(0.0, held);
    figures.amount = std::clamp(touched ? chosen : figures.held, 0.0, figures.held);
    figures.percent = figures.held > 0 ? int(std::lround(figures.amount / figures.held * 100)) : 0;
    figures.discarded = figures.held - figures.amount;
    return figures;
}

FinishModel::FinishModel(QObject* parent) : QObject(parent)
{
    if (AppContext* app = AppContext::instance())
        connect(app, &AppContext::stateChanged, this, &FinishModel::refresh);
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
    m_touched = false;
    m_chosen = 0;
    emit requestIdChanged();
    refresh();
}

std::optional<TrackedRequest> FinishModel::liveRequest() const
{
    const AppContext* app = AppContext::instance();
    if (!app || m_id.isEmpty())
        return std::nullopt;
    const auto& requests = app->store().state().requests;
    const auto found = std::find_if(requests.begin(), requests.end(),
                                    [this](const TrackedRequest& r) { return r.id == m_id.toStdString(); });
    return found == requests.end() ? std::nullopt : std::optional(*found);
}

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
    return request && request->status == STATUS_PAUSED ? QStringLiteral("Odeslat") : QStringLiteral("Odeslat & Pokračovat");
}

QString FinishModel::finishLabel() const
{
    return m_figures.amount > 0 ? QStringLiteral("Odeslat & Archivovat") : QStringLiteral("Archivovat bez času");
}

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
    AppContext* app = AppContext::instance();
    const auto request = liveRequest();
    if (!app || !request) {
        if (finish)
            emit done();  // the request is gone: the dialog only closes
        return;
    }
    const double amount = m_figures.amount;
    if (!finish && amount <= 0)
        return;
    std::vector<WorklogEntry> entries;
    if (auto entry = worklogEntry(*request, amount, !finish, note.toStdString()))
        entries.push_back(std::move(*entry));
    const QString mode = !finish ? "continue" : amount > 0 ? "finish" : "finishNoTime";
    const QString id = m_id;
    m_runner.run(
        std::move(entries),
        [app, id, amount, mode] { app->dispatch("commitSingle", {{"id", id}, {"amount", amount}, {"mode", mode}}); },
        [self = QPointer(this)] {
            if (self)
                emit self->done();
        });
}

DialogWindow::DialogWindow(QObject* parent) : QObject(parent)
{
    if (AppContext* app = AppContext::instance())
        connect(&app->bus(), &EventBus::event, this, [this](const QString& name, const Json& payload) {
            if (name != "open-" + m_label)
                return;
            const Json* id = payload.is_object() && payload.contains("id") ? &payload["id"] : nullptr;
            open(id && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString());
        });
}

void DialogWindow::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

// The request already shown keeps its dialog as it is; another request, or the send window's
// every opening, gets a fresh one.
void DialogWindow::open(const QString& requestId)
{
    if (!m_shown || requestId.isEmpty() || requestId != m_requestId)
        ++m_generation;
    m_shown = true;
    m_requestId = requestId;
    m_calendarId.clear();
    emit changed();
}

void DialogWindow::openCalendar(const QString& id)
{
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
    m_shown = false;
    m_requestId.clear();
    m_calendarId.clear();
    emit changed();
    if (AppContext* app = AppContext::instance())
        app->command("hide_" + m_label);
}

}  // namespace pendra
