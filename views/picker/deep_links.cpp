/*
 * Turns a request number from typed text or a link into an activation performed on the store. Both
 * ways take the number through requireTno and report failure as a Result. Typed text goes straight
 * to the back-end lookup, while a link first waits for the loaded state and searches the tracked
 * requests. The link handler parses each URL, starts a coroutine for it and logs what fails.
 */
#include "deep_links.h"

#include <QCoro/QCoroSignal>
#include "log_categories.h"

#include "backend.h"
#include "selectors.h"
#include "store.h"
#include "text.h"

namespace pendra {

QCoro::Task<Result<AssignableRequest>> RequestActivator::lookUp(QString tno)
{
    if (m_services.ensureAuthenticated)
        if (const Result<> signedIn = co_await m_services.ensureAuthenticated(); !signedIn)
            co_return signedIn.failure();
    const Result<SubRequirement> found = co_await m_services.backend.lookupSubRequirement(tno);
    if (!found)
        co_return found.failure();
    co_return AssignableRequest{found->tno, found->projectName, found->requirementName, found->subRequirementName};
}

QCoro::Task<Result<>> RequestActivator::activateByNumber(QString text)
{
    const Result<QString> tno = requireTno(text);
    if (!tno)
        co_return tno.failure();
    const Result<AssignableRequest> request = co_await lookUp(*tno);
    if (!request)
        co_return request.failure();
    m_services.store.perform(
        [request = *request](auto& state, auto& context) { return activateAssignable(state, context, request); }, true);
    co_return {};
}

QCoro::Task<Result<>> RequestActivator::activateFromLink(QString text, bool solo)
{
    const Result<QString> tno = requireTno(text);
    if (!tno)
        co_return tno.failure();
    // A link given with the start comes before the state is read; a tracked request needs no lookup.
    if (!m_services.store.loaded())
        co_await qCoro(&m_services.store, &Store::stateLoaded);
    // Both sides are upper-cased, so the match ignores case.
    const std::string key = upperCased(tno->toStdString());
    for (const TrackedRequest& r : m_services.store.state().requests) {
        // A number found only among historical requests goes on to the lookup, like an untracked
        // one.
        if (r.isHistorical() || upperCased(r.tno) != key)
            continue;
        // The values are copied into a new request and the coroutine returns at once, so the loop
        // never goes on over requests that the action may have changed.
        open({r.tno, r.project, r.desc, r.task.value_or("")}, solo);
        co_return {};
    }
    const Result<AssignableRequest> request = co_await lookUp(*tno);
    if (!request)
        co_return request.failure();
    open(*request, solo);
    co_return {};
}

void RequestActivator::open(const AssignableRequest& request, bool solo)
{
    m_services.store.perform(
        [request, solo](auto& state, auto& context) { return openLink(state, context, request, solo); }, true);
}

DeepLinkHandler::DeepLinkHandler(RequestActivator& activator, std::function<bool()> solo, QObject* parent)
    : QObject(parent)
    , m_activator(activator)
    , m_solo(std::move(solo))
{
}

void DeepLinkHandler::handleAll(const QStringList& urls)
{
    for (const QString& url : urls)
        handle(url);
}

void DeepLinkHandler::handle(const QString& url)
{
    if (const auto tno = parseDeepLink(url))
        run(url, *tno);
}

// The strings are taken by value because the coroutine can outlive the caller's arguments. The
// solo choice is read when the link arrives, before any waiting.
QCoro::Task<> DeepLinkHandler::run(QString url, QString tno)
{
    if (const Result<> activated = co_await m_activator.activateFromLink(tno, m_solo()); !activated)
        qCWarning(lcViews).noquote() << "Deep link – požadavek se nepodařilo aktivovat:" << url << activated.why();
}

}  // namespace pendra
