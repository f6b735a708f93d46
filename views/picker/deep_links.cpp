/*
 * Turns a typed number or a link into a change of the store's state. Both ways first cut the
 * ticket number out of the text. A typed number is then looked up in the back end, while a link is
 * matched against the tracked requests and looked up only when none fits. Failures leave the
 * activator's tasks as exceptions, which the link handler catches and logs.
 */
#include "deep_links.h"

#include <QCoro/QCoroSignal>
#include "log_categories.h"

#include "backend.h"
#include "selectors.h"
#include "store.h"
#include "text.h"

namespace pendra {

QCoro::Task<AssignableRequest> RequestActivator::lookUp(QString tno)
{
    if (m_services.ensureAuthenticated)
        co_await m_services.ensureAuthenticated();
    const SubRequirement found = co_await m_services.backend.lookupSubRequirement(tno);
    co_return AssignableRequest{found.tno, found.projectName, found.requirementName, found.subRequirementName};
}

QCoro::Task<> RequestActivator::activateByNumber(QString text)
{
    const AssignableRequest request = co_await lookUp(requireTno(text));
    m_services.store.perform(
        [request](auto& state, auto& context) { return activateAssignable(state, context, request); }, true);
}

QCoro::Task<> RequestActivator::activateFromLink(QString text, bool solo)
{
    const QString tno = requireTno(text);
    // A link given with the start comes before the state is read; a tracked request needs no lookup.
    if (!m_services.store.loaded())
        co_await qCoro(&m_services.store, &Store::stateLoaded);
    // Numbers compare in upper case, so a link to t12 finds T12. Historical requests are passed
    // over, so a link to one goes through the lookup like an unknown number.
    const std::string key = upperCased(tno.toStdString());
    for (const TrackedRequest& r : m_services.store.state().requests) {
        if (r.isHistorical() || upperCased(r.tno) != key)
            continue;
        // The walk over the requests ends right after this call, which runs an action on the very
        // state that holds them.
        open({r.tno, r.project, r.desc, r.task.value_or("")}, solo);
        co_return;
    }
    open(co_await lookUp(tno), solo);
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

// The caller drops the task, so exceptions have to end here.
QCoro::Task<> DeepLinkHandler::run(QString url, QString tno)
{
    try {
        co_await m_activator.activateFromLink(tno, m_solo());
    } catch (const std::exception& e) {
        qCWarning(lcViews).noquote() << "Deep link – požadavek se nepodařilo aktivovat:" << url << e.what();
    }
}

}  // namespace pendra
