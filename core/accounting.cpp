/*
 * Follows idle and away runs, where each report replaces the length before it, and books the last
 * length when the run ends. The run in progress is kept in OwnerVars, the per-day tallies in
 * TrackerState. A handler sets step.next only when the state changes, and settle then applies the
 * pause bookkeeping to that change. The vars of a returned step have to come back as context.vars
 * in the next call, or the run is lost.
 */
#include "accounting.h"

#include <algorithm>

#include "selectors.h"

namespace pendra {
namespace {

double sum(const DaySeconds& days)
{
    double total = 0;
    for (const auto& [date, seconds] : days)
        total += seconds;
    return total;
}

// A period is booked whole on the day on which it ends.
void book(DaySeconds& days, const std::string& today, double seconds)
{
    if (seconds > 0)
        days[today] += seconds;
}

}  // namespace

double idleTotal(const TrackerState& state)
{
    return sum(state.idleDays) + state.idleLive;
}

double awayTotal(const TrackerState& state)
{
    // The state has no live figure for away time, so a run in progress counts only once booked.
    return sum(state.awayDays);
}

double pauseTotal(const TrackerState& state)
{
    return sum(state.pauseDays) + state.pauseLive;
}

DaySeconds withLiveToday(DaySeconds days, double live, const std::string& today)
{
    if (live > 0)
        days[today] += live;
    return days;
}

Step onIdleSecs(const TrackerState& state, double seconds, double thresholdSecs, const Context& context)
{
    Step step{std::nullopt, context.vars};
    // The threshold itself still counts as idle: with 300, a report of 300 continues the run and
    // 299 ends it.
    const bool idleEnded = notLogging(state) || seconds < thresholdSecs;
    if (idleEnded) {
        // Books the last length reported while idle: after 300, 360 and then 2, today gets 360.
        if (step.vars.idleRun > 0) {
            TrackerState next = state;
            book(next.idleDays, context.today, step.vars.idleRun);
            next.idleLive = 0;
            step.vars.idleRun = 0;
            step.next = std::move(next);
        }
    } else {
        step.vars.idleRun = roundHalfUp(seconds);
        if (state.idleLive != step.vars.idleRun) {
            TrackerState next = state;
            next.idleLive = step.vars.idleRun;
            step.next = std::move(next);
        }
    }
    return settle(state, std::move(step), context);
}

Step onAwaySecs(const TrackerState& state, double seconds, const Context& context)
{
    Step step{std::nullopt, context.vars};
    if (notLogging(state)) {
        // An away run still open when logging has stopped is dropped, not booked.
        step.vars.awayRun = 0;
        if (state.away) {
            TrackerState next = state;
            next.away = false;
            step.next = std::move(next);
        }
    } else if (seconds > 0) {
        // Later reports of the same absence change only the vars, so they produce no next state.
        step.vars.awayRun = seconds;
        if (!state.away) {
            // The idle period in progress when the session locks is dropped, not booked.
            step.vars.idleRun = 0;
            TrackerState next = state;
            next.away = true;
            next.idleLive = 0;
            step.next = std::move(next);
        }
    } else if (state.away) {
        TrackerState next = state;
        book(next.awayDays, context.today, step.vars.awayRun);
        next.away = false;
        step.vars.awayRun = 0;
        step.next = std::move(next);
    }
    return settle(state, std::move(step), context);
}

Step trackPauseTransition(const TrackerState& previous, TrackerState next, const Context& context)
{
    OwnerVars vars = context.vars;
    const bool wasStopped = notLogging(previous);
    const bool isStopped = notLogging(next);
    if (!wasStopped && isStopped) {
        vars.pauseStart = context.now;
        next.pauseLive = 0;
    } else if (wasStopped && !isStopped) {
        // A clock set back gives 0, as does a missing start, and book ignores both; 90,000 ms
        // gives 90.
        const double elapsed =
            vars.pauseStart ? std::max(0.0, roundHalfUp(static_cast<double>(context.now - *vars.pauseStart) / 1000.0))
                            : 0.0;
        book(next.pauseDays, context.today, elapsed);
        vars.pauseStart.reset();
        next.pauseLive = 0;
    }
    return {std::move(next), vars};
}

Step settle(const TrackerState& previous, Step step, const Context& context)
{
    if (!step.next)
        return step;
    Context settled = context;
    // trackPauseTransition starts from its context's vars, so without this line the handler's
    // changes to idleRun and awayRun would be lost.
    settled.vars = step.vars;
    return trackPauseTransition(previous, std::move(*step.next), settled);
}

Step startUp(std::optional<TrackerState> loaded, const Context& context)
{
    const TrackerState previous = emptyState();
    TrackerState state = loaded.value_or(previous);
    state.idleDays.clear();
    state.awayDays.clear();
    state.pauseDays.clear();
    state.idleLive = 0;
    state.pauseLive = 0;
    state.away = false;
    Step step = settle(previous, {std::move(state), OwnerVars{}}, context);
    // settle begins a pause only on a change from logging to stopped, so a start that is already
    // stopped needs its beginning set here.
    if (notLogging(*step.next))
        step.vars.pauseStart = context.now;
    return step;
}

}  // namespace pendra
