/*
 * Collects the numbers of the tracked requests, looks each one up through the back end and hands
 * the names found to the store as one change. A run ends early, without touching the store, when
 * another run is active, when sign-in is not configured, or when no token can be had silently.
 */
#include "name_refresh.h"

#include <set>

#include "actions.h"
#include "auth_service.h"
#include "backend.h"
#include "store.h"
#include "time_helpers.h"

namespace pendra {

QCoro::Task<> NameRefresher::refreshNames(QString scope)
{
    if (m_running || !m_auth.isConfigured())
        co_return;
    m_running = true;
    // Clears the flag when the coroutine ends, whichever co_return it takes; a flag left set would
    // block every later refresh.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{m_running};

    const auto token = co_await m_auth.trySilent();
    if (!token)
        co_return;
    // A set, so a number that occurs in several requests or history entries is looked up once.
    std::set<std::string> numbers;
    const TrackerState& state = m_store.state();
    for (const TrackedRequest& r : state.requests)
        if (r.status == STATUS_ACTIVE || r.status == STATUS_PAUSED)
            numbers.insert(r.tno);
    if (scope == "manual") {
        // The dates are compared as text, which relies on day keys that sort in date order.
        const std::string since = addDays(todayKey(), -14);
        for (const HistoryEntry& e : state.history)
            if (e.completedDate >= since)
                numbers.insert(e.tno);
    }
    if (numbers.empty())
        co_return;

    // All lookups run at once; a failed one is skipped.
    std::vector<std::pair<std::string, QCoro::Task<Result<SubRequirement>>>> lookups;
    for (const std::string& tno : numbers)
        lookups.emplace_back(tno, m_backend.lookupSubRequirement(QString::fromStdString(tno)));
    std::vector<NameUpdate> updates;
    for (auto& [tno, lookup] : lookups) {
        const Result<SubRequirement> found = co_await std::move(lookup);
        if (!found ||
            (found->projectName.empty() && found->requirementName.empty() && found->subRequirementName.empty()))
            continue;
        updates.push_back({.tno = tno,
                           .project = found->projectName,
                           .desc = found->requirementName,
                           .task = found->subRequirementName});
    }
    // The names are applied to the state handed to the lambda, not to the one read before the
    // lookups were awaited.
    if (!updates.empty())
        m_store.perform([updates](const TrackerState& state,
                                  const Context& context) { return applyNameUpdates(state, context, updates); },
                        true);
}

}  // namespace pendra
