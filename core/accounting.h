#pragma once
// Idle, away and pause time: turning the activity reports and the owner's own pause transitions
// into per-day tallies that wait for the user's decision.

#include <array>
#include <string>

#include "context.h"

namespace pendra {

inline constexpr std::array<int, 5> SNOOZE_CHOICES = {5, 10, 20, 30, 60};

double idleTotal(const TrackerState& state);
double awayTotal(const TrackerState& state);
double pauseTotal(const TrackerState& state);
DaySeconds withLiveToday(DaySeconds days, double live, const std::string& today);

// Both handlers return a settled step; a state they produce is not saved soon.
Step onIdleSecs(const TrackerState& state, double seconds, double thresholdSecs, const Context& context);
Step onAwaySecs(const TrackerState& state, double seconds, const Context& context);

// Applied to every change of the owner's state: starts a pause period when logging stops and
// books it on today's date when logging resumes.
Step trackPauseTransition(const TrackerState& previous, TrackerState next, const Context& context);

// Applies trackPauseTransition to a step that carries a next state.
Step settle(const TrackerState& previous, Step step, const Context& context);

// The owner's start: the loaded state without undecided idle, away and pause time, and a pause
// period that begins now when that state is not logging.
Step startUp(std::optional<TrackerState> loaded, const Context& context);

}  // namespace pendra
