/*
 * Offers the tracker's commands in two forms: typed functions for callers in C++, and dispatch for
 * callers that have a name and JSON. The structs carry the arguments that do not fit into a single
 * value. The typed functions do not settle their result, so a direct caller gets the raw step.
 * Requests are addressed by id while they are listed, and by number when they may be in the
 * history or not exist yet.
 */
#pragma once
// The named actions of the tracker. Each is a pure function from the current state, its arguments
// and a context to a step (see context.h). `dispatch` runs one by name with a JSON object of
// arguments and settles the result (pause transitions); an unknown name or unusable arguments
// change nothing.

#include <string>
#include <string_view>
#include <vector>

#include "context.h"

namespace pendra {

// The amount is in seconds and is limited to what the request holds. An amount of 0 logs nothing,
// yet the held time is still dropped.
struct Selection {
    std::string id;
    double amount = 0;
};

// Applies to each request and history entry with this number, ignoring letter case.
struct NameUpdate {
    std::string tno;
    std::string project;
    std::string desc;
    // Without a value, the task of the matching items is cleared, not kept.
    std::optional<std::string> task;
};

// Describes a request that may not be listed yet. The texts are used only when one is created.
struct AssignableRequest {
    std::string tno;
    std::string project;
    std::string desc;
    std::string task;
};

Step tick(const TrackerState& state, const Context& context);
Step togglePause(const TrackerState& state, const Context& context);
Step snooze(const TrackerState& state, const Context& context, double minutes);
Step pauseRow(const TrackerState& state, const Context& context, const std::string& id);
Step resumeRow(const TrackerState& state, const Context& context, const std::string& id);
Step soloRow(const TrackerState& state, const Context& context, const std::string& id);
Step setAbsolute(const TrackerState& state, const Context& context, const std::string& id, double seconds);
// The share is a fraction from 0 to 1 of the time held by the non-historical requests: of 600
// seconds in total, 0.5 gives the request 300.
Step redistribute(const TrackerState& state, const Context& context, const std::string& id, double share);
Step redistributePair(const TrackerState& state, const Context& context, const std::string& idA, const std::string& idB,
                      double heldA, double heldB);
Step toggleDay(const TrackerState& state, const Context& context, const std::string& id, const std::string& date);
Step adjustDayWeight(const TrackerState& state, const Context& context, const std::string& id, const std::string& date,
                     double delta);
Step equalizeDays(const TrackerState& state, const Context& context, const std::string& id);
Step applyIdle(const TrackerState& state, const Context& context, double amount);
Step dismissIdle(const TrackerState& state, const Context& context);
Step commitIdleDays(const TrackerState& state, const Context& context, DaySeconds days);
Step applyAway(const TrackerState& state, const Context& context, double amount);
Step dismissAway(const TrackerState& state, const Context& context);
Step commitAwayDays(const TrackerState& state, const Context& context, DaySeconds days);
Step applyPause(const TrackerState& state, const Context& context, double amount);
Step dismissPause(const TrackerState& state, const Context& context);
Step commitPauseDays(const TrackerState& state, const Context& context, DaySeconds days);
Step commitSingle(const TrackerState& state, const Context& context, const std::string& id, double amount,
                  std::string_view mode);
Step commitBulk(const TrackerState& state, const Context& context, const std::vector<Selection>& selections,
                bool finish);
// Needs the number exactly as the history has it, whereas removeByTno ignores letter case.
Step activate(const TrackerState& state, const Context& context, const std::string& tno);
Step soloActivate(const TrackerState& state, const Context& context, const std::string& tno);
Step removeByTno(const TrackerState& state, const Context& context, const std::string& tno);
Step activateAssignable(const TrackerState& state, const Context& context, const AssignableRequest& request);
Step soloActivateAssignable(const TrackerState& state, const Context& context, const AssignableRequest& request);
Step openLink(const TrackerState& state, const Context& context, const AssignableRequest& request, bool solo);
Step applyNameUpdates(const TrackerState& state, const Context& context, const std::vector<NameUpdate>& updates);

// True for just the names that dispatch can run.
bool isAction(std::string_view name);
// Whether the store saves soon (400 ms) after this action, rather than with the next autosave.
bool savesSoon(std::string_view name);

Step dispatch(const TrackerState& state, std::string_view name, const Json& args, const Context& context);

}  // namespace pendra
