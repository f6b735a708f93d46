/*
 * Derives answers from a tracker state by scanning its requests on each call, without changing or
 * caching anything. Whether a request is active decides notLogging, which in turn gates
 * shouldAlert; pauseStatus works out the same condition again for display, so the two must change
 * together.
 */
#include "selectors.h"

#include <algorithm>

namespace pendra {

std::optional<TrackedRequest> requestWithId(const TrackerState& state, const std::string& id)
{
    const auto found =
        std::find_if(state.requests.begin(), state.requests.end(), [&](const TrackedRequest& r) { return r.id == id; });
    // The first match wins, and the caller gets a copy: editing it leaves the state untouched.
    return found == state.requests.end() ? std::nullopt : std::optional(*found);
}

std::vector<TrackedRequest> activeRequests(const TrackerState& state)
{
    std::vector<TrackedRequest> active;
    std::copy_if(state.requests.begin(), state.requests.end(), std::back_inserter(active),
                 [](const TrackedRequest& r) { return r.isActive(); });
    return active;
}

bool hasActive(const TrackerState& state)
{
    return std::any_of(state.requests.begin(), state.requests.end(), [](const auto& r) { return r.isActive(); });
}

double totalHeld(const TrackerState& state)
{
    double sum = 0;
    // Skips only historical requests, so an inactive one that is not historical counts here but
    // not in activeHeld.
    for (const TrackedRequest& r : state.requests)
        if (!r.isHistorical())
            sum += r.held;
    return sum;
}

double activeHeld(const TrackerState& state)
{
    double sum = 0;
    for (const TrackedRequest& r : state.requests)
        if (r.isActive())
            sum += r.held;
    return sum;
}

bool notLogging(const TrackerState& state)
{
    return state.paused || !hasActive(state);
}

bool shouldAlert(const TrackerState& state, EpochMs now)
{
    // The snooze end is inclusive: with snoozeUntil 5000, 4999 stays silent and 5000 alerts.
    return notLogging(state) && (!state.snoozeUntil || static_cast<double>(now) >= *state.snoozeUntil);
}

PauseStatus pauseStatus(const TrackerState& state)
{
    PauseStatus status;
    status.noActive = !hasActive(state);
    status.paused = state.paused || status.noActive;
    status.pauseDisabled = status.noActive;
    // noActive is tested first because it also sets paused, which would otherwise hide this label.
    status.label = status.noActive ? "Žádný aktivní požadavek" : status.paused ? "Pozastaveno" : "Loguje se";
    status.color = status.paused ? "var(--danger)" : "var(--accent)";
    return status;
}

}  // namespace pendra
