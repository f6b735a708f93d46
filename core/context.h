#pragma once
// What a rule needs besides the state: the moment, today's date key, a source of new ids,
// and the owner's own variables that are not part of the state and are never saved.

#include <functional>
#include <optional>
#include <string>

#include "state.h"
#include "time_helpers.h"

namespace pendra {

struct OwnerVars {
    double idleRun = 0;                 // whole seconds of the idle period in progress, 0 when none
    double awayRun = 0;                 // seconds of the away period in progress, 0 when none
    std::optional<EpochMs> pauseStart;  // when the current pause period began
    bool operator==(const OwnerVars&) const = default;
};

struct Context {
    EpochMs now = 0;
    std::string today;
    std::function<std::string()> newId = pendra::newId;
    OwnerVars vars;
};

// The outcome of a rule: the next state when the store is to take one (even an unchanged copy,
// which still notifies and saves), and the owner's variables afterwards.
struct Step {
    std::optional<TrackerState> next;
    OwnerVars vars;
};

}  // namespace pendra
