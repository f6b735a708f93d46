#pragma once
// Read-only views of a state that the views and the rules share.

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

std::vector<TrackedRequest> activeRequests(const TrackerState& state);
bool hasActive(const TrackerState& state);
double totalHeld(const TrackerState& state);
double activeHeld(const TrackerState& state);
bool notLogging(const TrackerState& state);
bool shouldAlert(const TrackerState& state, EpochMs now);
PauseStatus pauseStatus(const TrackerState& state);

}  // namespace pendra
