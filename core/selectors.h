#pragma once
// Read-only views of a state that the views and the rules share.

#include <optional>
#include <string>
#include <vector>

#include "state.h"
#include "time_helpers.h"

namespace pendra {

struct PauseStatus {
    bool noActive = false;
    bool paused = false;
    bool pauseDisabled = false;
    std::string label;
    std::string color;
    bool operator==(const PauseStatus&) const = default;
};

// The request of this id as it is in the state; none when there is none.
std::optional<TrackedRequest> requestWithId(const TrackerState& state, const std::string& id);
std::vector<TrackedRequest> activeRequests(const TrackerState& state);
bool hasActive(const TrackerState& state);
double totalHeld(const TrackerState& state);
double activeHeld(const TrackerState& state);
bool notLogging(const TrackerState& state);
bool shouldAlert(const TrackerState& state, EpochMs now);
PauseStatus pauseStatus(const TrackerState& state);

}  // namespace pendra
