/*
 * Turns tracker commands into new states: a function copies the state it is given, changes the
 * copy and hands it back in a step together with the owner's variables. The time arithmetic is
 * left to the helpers of distribution.h, while the code here picks the requests and decides
 * whether they stay listed, pause or move to the history. Combined actions such as applyIdle start
 * from the step of a simpler action and change its state further, so they rely on that step having
 * one. At the end, a table maps names to handlers that unpack JSON arguments, and dispatch passes
 * the handler's step on to settle.
 */
#include "actions.h"

#include <algorithm>
#include <functional>
#include <map>

#include "accounting.h"
#include "distribution.h"
#include "selectors.h"
#include "text.h"

namespace pendra {
namespace {

// An empty next means that the owner keeps its state; the variables are handed back as they came,
// so the running counters are not lost.
Step nothing(const Context& context)
{
    return {std::nullopt, context.vars};
}

// Takes the state by value so that callers can move their copy in. An action that needs other
// variables edits them on the returned step.
Step take(TrackerState next, const Context& context)
{
    return {std::move(next), context.vars};
}

// The actions built on updating one request store an unchanged copy when no request has the id.
template <typename Change>
Step updateRequest(const TrackerState& state, const Context& context, const std::string& id, Change change)
{
    TrackerState next = state;
    // The change works in place on the copy, so a callback keeps a field simply by not touching
    // it. The loop does not stop at the first match.
    for (TrackedRequest& r : next.requests)
        if (r.id == id)
            change(r);
    return take(std::move(next), context);
}

// Gives the start of the next pause period once the old one has been dealt with: the present
// moment while the state is still not logging, otherwise none, so that a later pause gets its own
// start.
std::optional<EpochMs> restartedPause(const TrackerState& state, const Context& context)
{
    return notLogging(state) ? std::optional(context.now) : std::nullopt;
}

void pauseAllActive(Requests& requests)
{
    // A request with another status than active keeps it.
    for (TrackedRequest& r : requests)
        if (r.isActive())
            r.status = STATUS_PAUSED;
}

// The request must not be a reference into state.requests: erasing shifts the elements, and the
// history entry is built from the request afterwards. Callers pass a local copy or an element of
// the untouched input state.
void moveToHistory(TrackerState& state, const TrackedRequest& request, const std::string& today)
{
    std::erase_if(state.requests, [&](const TrackedRequest& r) { return r.id == request.id; });
    state.history = mergeHistory(std::move(state.history), toHistoryEntry(request, today));
}

// Matches the number exactly, letter case included. The state comes in by value so that a caller
// can prepare it first, as soloActivate does by pausing the active requests.
Step activateFromHistory(TrackerState next, const Context& context, const std::string& tno)
{
    const auto entry = std::find_if(next.history.begin(), next.history.end(), [&](auto& e) { return e.tno == tno; });
    if (entry == next.history.end())
        return nothing(context);
    // Has to be built before the erase below, which makes the iterator to the entry invalid.
    TrackedRequest request = requestFromHistory(*entry, context.newId(), context.today);
    // The new request carries the logged total of the entry, so the entry has to go. If it stayed,
    // finishing the request would add that total a second time in mergeHistory: with 3600 logged
    // before and 600 more, the history would show 7800 and not 4200.
    next.history.eraseIf([&](const HistoryEntry& e) { return e.tno == tno; });
    next.requests.push_back(std::move(request));
    return take(std::move(next), context);
}

// Finds any request with the number (letter case ignored): a paused one becomes active,
// a missing one is added; an existing active one stays as it is.
TrackerState addOrResume(TrackerState next, const Context& context, const AssignableRequest& request)
{
    const std::string tno = trimmed(request.tno);
    // Serves for comparison alone; a new request stores the trimmed number in the spelling it was
    // given.
    const std::string key = upperCased(tno);
    const auto found = std::find_if(next.requests.begin(), next.requests.end(),
                                    [&](const TrackedRequest& r) { return upperCased(r.tno) == key; });
    if (found == next.requests.end()) {
        TrackedRequest created = newRequest({tno, request.project, request.desc}, context.newId(), context.today);
        // The basics passed to newRequest have no task, so it is set afterwards. The request is
        // already active at this point.
        created.task = request.task;
        next.requests.push_back(std::move(created));
    } else if (found->status == STATUS_PAUSED) {
        // The project, description and task of the found request are kept, even if the caller
        // passed different ones.
        found->status = STATUS_ACTIVE;
    }
    return next;
}

}  // namespace

// Adds a fixed one second per call, whatever time has really passed, so logged time is right only
// when the caller ticks once a second. The cases are tried in order: logging, not logging, then
// away.
Step tick(const TrackerState& state, const Context& context)
{
    if (!state.paused && !state.away && hasActive(state)) {
        TrackerState next = state;
        // The active requests share the second, so four of them gain 0.25 each. Passing today also
        // puts that day on their day lists if it is not there yet.
        next.requests = splitTick(std::move(next.requests), 1, context.today);
        return take(std::move(next), context);
    }
    if (notLogging(state)) {
        // Pause time follows the wall clock; ticks only refresh the live count.
        Step step = nothing(context);
        // Without a start, the pause begins with this tick and the count below comes out as 0.
        if (!step.vars.pauseStart)
            step.vars.pauseStart = context.now;
        TrackerState next = state;
        // The clock counts milliseconds, so a start 90,000 ms ago gives 90. A clock that was set
        // back would give a negative count, which is held at 0.
        next.pauseLive = std::max(0.0, roundHalfUp(static_cast<double>(context.now - *step.vars.pauseStart) / 1000.0));
        step.next = std::move(next);
        return step;
    }
    // Away: only a running snooze countdown needs a refresh.
    return state.snoozeUntil ? take(state, context) : nothing(context);
}

Step togglePause(const TrackerState& state, const Context& context)
{
    TrackerState next = state;
    // Leaving a pause drops the snooze time; entering one keeps whatever is set.
    if (state.paused)
        next.snoozeUntil.reset();
    next.paused = !state.paused;
    return take(std::move(next), context);
}

Step snooze(const TrackerState& state, const Context& context, double minutes)
{
    TrackerState next = state;
    // Stored as a moment, not as a duration: 5 minutes from a now of 1,000,000 gives 1,300,000.
    // The pause flag is not touched.
    next.snoozeUntil = static_cast<double>(context.now) + minutes * 60'000;
    return take(std::move(next), context);
}

Step pauseRow(const TrackerState& state, const Context& context, const std::string& id)
{
    return updateRequest(state, context, id, [](TrackedRequest& r) { r.status = STATUS_PAUSED; });
}

// The pause flag of the whole tracker is separate, so a resumed row gathers time from ticks only
// when the tracker is neither paused nor away.
Step resumeRow(const TrackerState& state, const Context& context, const std::string& id)
{
    return updateRequest(state, context, id, [](TrackedRequest& r) { r.status = STATUS_ACTIVE; });
}

Step soloRow(const TrackerState& state, const Context& context, const std::string& id)
{
    TrackerState next = state;
    // Historical requests keep their status. The others are set to active or paused by comparing
    // ids, whatever they were before.
    for (TrackedRequest& r : next.requests)
        if (!r.isHistorical())
            r.status = r.id == id ? STATUS_ACTIVE : STATUS_PAUSED;
    return take(std::move(next), context);
}

// The value is a wish, not a command: setHeldAbsolute keeps it at 0 or more and lets it rise by at
// most 8 hours in one call.
Step setAbsolute(const TrackerState& state, const Context& context, const std::string& id, double seconds)
{
    return updateRequest(state, context, id, [&](TrackedRequest& r) { r = setHeldAbsolute(std::move(r), seconds); });
}

// Works on a list without the historical requests, so their held time neither counts towards the
// total nor changes. The results are then copied back by id, which keeps the order of the full
// list.
Step redistribute(const TrackerState& state, const Context& context, const std::string& id, double share)
{
    Requests taking;
    for (const TrackedRequest& r : state.requests)
        if (!r.isHistorical())
            taking.push_back(r);
    const Requests result = redistributeShare(std::move(taking), id, share);
    TrackerState next = state;
    for (TrackedRequest& r : next.requests) {
        const auto changed = std::find_if(result.begin(), result.end(), [&](const auto& c) { return c.id == r.id; });
        // Checking for historical requests again leaves them alone even if one shares its id with
        // a result.
        if (!r.isHistorical() && changed != result.end())
            r = *changed;
    }
    return take(std::move(next), context);
}

// Stores both values as given, apart from raising negative ones to 0, so keeping the sum of the
// two unchanged is up to the caller. If both ids are the same, heldA is the one used.
Step redistributePair(const TrackerState& state, const Context& context, const std::string& idA, const std::string& idB,
                      double heldA, double heldB)
{
    TrackerState next = state;
    for (TrackedRequest& r : next.requests) {
        if (r.id == idA)
            r.held = std::max(0.0, heldA);
        else if (r.id == idB)
            r.held = std::max(0.0, heldB);
    }
    return take(std::move(next), context);
}

Step toggleDay(const TrackerState& state, const Context& context, const std::string& id, const std::string& date)
{
    return updateRequest(state, context, id, [&](TrackedRequest& r) {
        // Works on a copy of the days, because the old list must survive if the result is refused.
        auto days = toggleDayEntry(r.days, date);
        // Taking away the only day gives an empty list, which is ignored. A request that has days
        // thus keeps at least one, and spreadOverDays has somewhere to put the committed time.
        if (!days.empty())
            r.days = std::move(days);
    });
}

// The weight does not fall below 0.1. A date that is not on the list changes no weight.
Step adjustDayWeight(const TrackerState& state, const Context& context, const std::string& id, const std::string& date,
                     double delta)
{
    return updateRequest(state, context, id,
                         [&](TrackedRequest& r) { r.days = adjustWeight(std::move(r.days), date, delta); });
}

// With equal weights, committed time is split evenly for as long as no day reaches the cap.
Step equalizeDays(const TrackerState& state, const Context& context, const std::string& id)
{
    return updateRequest(state, context, id, [](TrackedRequest& r) { r.days = equalizeWeights(std::move(r.days)); });
}

// tick does not check for idleness, so idle seconds end up in the held time; this takes the given
// amount off the active requests again. The step from dismissIdle holds a state in every case, so
// next can be dereferenced.
Step applyIdle(const TrackerState& state, const Context& context, double amount)
{
    Step step = dismissIdle(state, context);
    step.next->requests = subtractFromActive(std::move(step.next->requests), amount);
    return step;
}

Step dismissIdle(const TrackerState& state, const Context& context)
{
    return commitIdleDays(state, context, {});
}

// Resets both counters, idleRun among the variables and idleLive in the state, so that the next
// idle period starts from 0. With only one of them reset, the old period would live on in the
// other.
Step commitIdleDays(const TrackerState& state, const Context& context, DaySeconds days)
{
    Step step = take(state, context);
    step.vars.idleRun = 0;
    step.next->idleDays = std::move(days);
    step.next->idleLive = 0;
    return step;
}

// The amount is added, not taken off as for idle time, because tick logs nothing while the away
// flag is set.
Step applyAway(const TrackerState& state, const Context& context, double amount)
{
    Step step = dismissAway(state, context);
    step.next->requests = addToActive(std::move(step.next->requests), amount);
    return step;
}

// Clears the running counter and the gathered days; the away flag itself stays as it is.
Step dismissAway(const TrackerState& state, const Context& context)
{
    Step step = take(state, context);
    step.vars.awayRun = 0;
    step.next->awayDays.clear();
    return step;
}

// Replaces the stored days as a whole and does not merge them with the old ones. The awayRun
// counter passes through.
Step commitAwayDays(const TrackerState& state, const Context& context, DaySeconds days)
{
    TrackerState next = state;
    next.awayDays = std::move(days);
    return take(std::move(next), context);
}

Step applyPause(const TrackerState& state, const Context& context, double amount)
{
    // Must come before the pause is cleared: with no active request, addToActive has nowhere to
    // put the amount, and the pause time would be lost.
    if (!hasActive(state))
        return nothing(context);
    Step step = dismissPause(state, context);
    step.next->requests = addToActive(std::move(step.next->requests), amount);
    return step;
}

Step dismissPause(const TrackerState& state, const Context& context)
{
    return commitPauseDays(state, context, {});
}

Step commitPauseDays(const TrackerState& state, const Context& context, DaySeconds days)
{
    Step step = take(state, context);
    // A pause that is still going on starts anew at this moment. With the old start, the next tick
    // would set pauseLive back to the full length, and time already dealt with would be offered
    // again.
    step.vars.pauseStart = restartedPause(state, context);
    step.next->pauseDays = std::move(days);
    step.next->pauseLive = 0;
    return step;
}

Step commitSingle(const TrackerState& state, const Context& context, const std::string& id, double amount,
                  std::string_view mode)
{
    // Points into the input state and not into the copy, so it stays valid while next is being
    // changed.
    const auto found = std::find_if(state.requests.begin(), state.requests.end(), [&](auto& r) { return r.id == id; });
    if (found == state.requests.end())
        return nothing(context);
    TrackerState next = state;
    // The amount is ignored in this mode: time still held is dropped, and the history gets only
    // what was logged before.
    if (mode == "finishNoTime") {
        moveToHistory(next, *found, context.today);
        return take(std::move(next), context);
    }
    // A mode other than the two named ones finishes the request. With 3600 held and an amount of
    // 3000, "continue" leaves the request listed with 600 held, while finishing moves it to the
    // history and drops the 600.
    const bool keepGoing = mode == "continue";
    TrackedRequest committed = commitRequest(*found, amount, keepGoing, context.today).request;
    if (keepGoing)
        std::replace_if(
            next.requests.begin(), next.requests.end(), [&](auto& r) { return r.id == id; }, committed);
    else
        moveToHistory(next, committed, context.today);
    return take(std::move(next), context);
}

Step commitBulk(const TrackerState& state, const Context& context, const std::vector<Selection>& selections,
                bool finish)
{
    TrackerState next = state;
    for (const Selection& selection : selections) {
        // Searches the working copy, so an id that is listed twice meets the result of its first
        // turn: with finish the request is gone and is skipped, without it nothing is held any
        // more and 0 is logged.
        const auto found = std::find_if(next.requests.begin(), next.requests.end(),
                                        [&](const TrackedRequest& r) { return r.id == selection.id; });
        if (found == next.requests.end())
            continue;
        // Time beyond the amount is not kept, so without finish the request stays listed with 0
        // held. The result is a separate object, as moveToHistory requires.
        TrackedRequest committed = commitRequest(*found, selection.amount, false, context.today).request;
        if (finish)
            moveToHistory(next, committed, context.today);
        else
            *found = std::move(committed);
    }
    return take(std::move(next), context);
}

Step activate(const TrackerState& state, const Context& context, const std::string& tno)
{
    return activateFromHistory(state, context, tno);
}

Step soloActivate(const TrackerState& state, const Context& context, const std::string& tno)
{
    // Saves the copy and the pausing when the number is not in the history. activateFromHistory
    // would return no state then either, so the running requests stay active both ways.
    if (std::none_of(state.history.begin(), state.history.end(), [&](auto& e) { return e.tno == tno; }))
        return nothing(context);
    TrackerState next = state;
    pauseAllActive(next.requests);
    return activateFromHistory(std::move(next), context, tno);
}

// Ignores letter case but not surrounding spaces. Both lists are searched because a number can be
// in both: addOrResume does not look in the history before it adds a request. The logged time goes
// with the entries.
Step removeByTno(const TrackerState& state, const Context& context, const std::string& tno)
{
    const std::string key = upperCased(tno);
    TrackerState next = state;
    std::erase_if(next.requests, [&](const TrackedRequest& r) { return upperCased(r.tno) == key; });
    next.history.eraseIf([&](const HistoryEntry& e) { return upperCased(e.tno) == key; });
    return take(std::move(next), context);
}

Step activateAssignable(const TrackerState& state, const Context& context, const AssignableRequest& request)
{
    return take(addOrResume(state, context, request), context);
}

Step soloActivateAssignable(const TrackerState& state, const Context& context, const AssignableRequest& request)
{
    TrackerState next = state;
    // This may pause the wanted request too, and addOrResume then makes it active again. In the
    // opposite order it would end up paused.
    pauseAllActive(next.requests);
    return take(addOrResume(std::move(next), context, request), context);
}

Step openLink(const TrackerState& state, const Context& context, const AssignableRequest& request, bool solo)
{
    Step step = solo ? soloActivateAssignable(state, context, request) : activateAssignable(state, context, request);
    // Opening a link also ends a pause, because requests gather no time from ticks while this flag
    // is set.
    step.next->paused = false;
    // Asks the input state, as the flag in the new one has just been cleared.
    if (state.paused)
        step.next->snoozeUntil.reset();
    return step;
}

Step applyNameUpdates(const TrackerState& state, const Context& context, const std::vector<NameUpdate>& updates)
{
    if (updates.empty())
        return nothing(context);
    // Holds pointers into updates, which outlives the map. If two updates have the same number
    // apart from letter case, the later one wins.
    std::map<std::string, const NameUpdate*> byTno;
    for (const NameUpdate& update : updates)
        byTno[upperCased(update.tno)] = &update;
    TrackerState next = state;
    auto updateOf = [&](const auto& item) {
        const auto found = byTno.find(upperCased(item.tno));
        return found == byTno.end() ? nullptr : found->second;
    };
    // Generic because it runs on requests and on history entries alike; an item without an update
    // is not touched.
    auto rename = [&](auto& item) {
        if (const NameUpdate* update = updateOf(item)) {
            item.project = update->project;
            item.desc = update->desc;
            item.task = update->task;
        }
    };
    std::for_each(next.requests.begin(), next.requests.end(), rename);
    // The history is copied only when one of its entries changes.
    if (std::any_of(next.history.begin(), next.history.end(), [&](const auto& e) { return updateOf(e) != nullptr; })) {
        History::Entries& entries = next.history.edit();
        std::for_each(entries.begin(), entries.end(), rename);
    }
    return take(std::move(next), context);
}

// ---- dispatch by name ----

namespace {

// Arguments as JSON: a required one that is missing or of the wrong type makes the action do nothing.
struct Args {
    // Only a reference, so the JSON has to outlive this object.
    const Json& json;

    // Gives null for a missing name as well as for arguments that are not an object, so the
    // readers below need just one check.
    const Json* find(const char* name) const
    {
        if (!json.is_object())
            return nullptr;
        const auto it = json.find(name);
        return it == json.end() ? nullptr : &*it;
    }
    std::optional<std::string> text(const char* name) const
    {
        const Json* v = find(name);
        return v && v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
    }
    // Whole and fractional numbers are both accepted, but nothing is converted: the text "5"
    // counts as absent.
    std::optional<double> number(const char* name) const
    {
        const Json* v = find(name);
        return v && v->is_number() ? std::optional(v->get<double>()) : std::nullopt;
    }
    std::optional<bool> boolean(const char* name) const
    {
        const Json* v = find(name);
        return v && v->is_boolean() ? std::optional(v->get<bool>()) : std::nullopt;
    }
    // To the handler, missing days and unusable ones look the same.
    std::optional<DaySeconds> days(const char* name) const
    {
        const Json* v = find(name);
        return v ? daySecondsFromJson(*v) : std::nullopt;
    }
    // Missing texts become empty here and can no longer be told apart from empty ones, so handlers
    // check for the number beforehand.
    AssignableRequest assignable() const
    {
        return {text("tno").value_or(""), text("project").value_or(""), text("desc").value_or(""),
                text("task").value_or("")};
    }
};

std::optional<std::vector<Selection>> selectionsOf(const Json* value)
{
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<Selection> selections;
    for (const Json& element : *value) {
        const Args item{element};
        const auto id = item.text("id");
        const auto amount = item.number("amount");
        // One bad element rejects the whole list, so that a bulk commit is not carried out for
        // just some of the selections.
        if (!id || !amount)
            return std::nullopt;
        selections.push_back({*id, *amount});
    }
    return selections;
}

std::optional<std::vector<NameUpdate>> nameUpdatesOf(const Json* value)
{
    // A missing list counts as one without updates, for which applyNameUpdates does nothing.
    if (!value)
        return std::vector<NameUpdate>{};
    if (!value->is_array())
        return std::nullopt;
    std::vector<NameUpdate> updates;
    for (const Json& element : *value) {
        const Args item{element};
        const auto tno = item.text("tno");
        if (!tno)
            return std::nullopt;
        // The task stays optional, so a missing one can still be told from an empty one.
        updates.push_back({*tno, item.text("project").value_or(""), item.text("desc").value_or(""), item.text("task")});
    }
    return updates;
}

using Handler = std::function<Step(const TrackerState&, const Args&, const Context&)>;

// Handlers test this before they dereference their arguments; the conditional expression makes the
// call only when it is true.
template <typename... T>
bool all(const std::optional<T>&... values)
{
    return (values.has_value() && ...);
}

// Built on the first call and then kept. std::less<> allows a lookup by string_view without making
// a string. An action needs an entry here to be reached by dispatch, and isAction asks the same
// table.
const std::map<std::string, Handler, std::less<>>& handlers()
{
    static const std::map<std::string, Handler, std::less<>> table = {
        {"tick", [](auto& s, auto&, auto& c) { return tick(s, c); }},
        {"togglePause", [](auto& s, auto&, auto& c) { return togglePause(s, c); }},
        {"snooze",
         [](auto& s, const Args& a, auto& c) {
             const auto minutes = a.number("minutes");
             return minutes ? snooze(s, c, *minutes) : nothing(c);
         }},
        {"pauseRow",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             return id ? pauseRow(s, c, *id) : nothing(c);
         }},
        {"resumeRow",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             return id ? resumeRow(s, c, *id) : nothing(c);
         }},
        {"soloRow",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             return id ? soloRow(s, c, *id) : nothing(c);
         }},
        {"setAbsolute",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             const auto seconds = a.number("seconds");
             return all(id, seconds) ? setAbsolute(s, c, *id, *seconds) : nothing(c);
         }},
        {"redistribute",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             const auto share = a.number("share");
             return all(id, share) ? redistribute(s, c, *id, *share) : nothing(c);
         }},
        {"redistributePair",
         [](auto& s, const Args& a, auto& c) {
             const auto idA = a.text("idA");
             const auto idB = a.text("idB");
             const auto heldA = a.number("heldA");
             const auto heldB = a.number("heldB");
             return all(idA, idB, heldA, heldB) ? redistributePair(s, c, *idA, *idB, *heldA, *heldB) : nothing(c);
         }},
        {"toggleDay",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             const auto date = a.text("date");
             return all(id, date) ? toggleDay(s, c, *id, *date) : nothing(c);
         }},
        {"adjustDayWeight",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             const auto date = a.text("date");
             const auto delta = a.number("delta");
             return all(id, date, delta) ? adjustDayWeight(s, c, *id, *date, *delta) : nothing(c);
         }},
        {"equalizeDays",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             return id ? equalizeDays(s, c, *id) : nothing(c);
         }},
        {"applyIdle",
         [](auto& s, const Args& a, auto& c) {
             const auto amount = a.number("amount");
             return amount ? applyIdle(s, c, *amount) : nothing(c);
         }},
        {"dismissIdle", [](auto& s, auto&, auto& c) { return dismissIdle(s, c); }},
        {"commitIdleDays",
         [](auto& s, const Args& a, auto& c) {
             // Not const, so that the days can be moved into the call.
             auto days = a.days("days");
             return days ? commitIdleDays(s, c, std::move(*days)) : nothing(c);
         }},
        {"applyAway",
         [](auto& s, const Args& a, auto& c) {
             const auto amount = a.number("amount");
             return amount ? applyAway(s, c, *amount) : nothing(c);
         }},
        {"dismissAway", [](auto& s, auto&, auto& c) { return dismissAway(s, c); }},
        {"commitAwayDays",
         [](auto& s, const Args& a, auto& c) {
             auto days = a.days("days");
             return days ? commitAwayDays(s, c, std::move(*days)) : nothing(c);
         }},
        {"applyPause",
         [](auto& s, const Args& a, auto& c) {
             const auto amount = a.number("amount");
             return amount ? applyPause(s, c, *amount) : nothing(c);
         }},
        {"dismissPause", [](auto& s, auto&, auto& c) { return dismissPause(s, c); }},
        {"commitPauseDays",
         [](auto& s, const Args& a, auto& c) {
             auto days = a.days("days");
             return days ? commitPauseDays(s, c, std::move(*days)) : nothing(c);
         }},
        {"commitSingle",
         [](auto& s, const Args& a, auto& c) {
             const auto id = a.text("id");
             const auto amount = a.number("amount");
             const auto mode = a.text("mode");
             return all(id, amount, mode) ? commitSingle(s, c, *id, *amount, *mode) : nothing(c);
         }},
        {"commitBulk",
         [](auto& s, const Args& a, auto& c) {
             const auto selections = selectionsOf(a.find("selections"));
             // A missing finish means false: the time is logged and the requests stay listed.
             return selections ? commitBulk(s, c, *selections, a.boolean("finish").value_or(false)) : nothing(c);
         }},
        {"activate",
         [](auto& s, const Args& a, auto& c) {
             const auto tno = a.text("tno");
             return tno ? activate(s, c, *tno) : nothing(c);
         }},
        {"soloActivate",
         [](auto& s, const Args& a, auto& c) {
             const auto tno = a.text("tno");
             return tno ? soloActivate(s, c, *tno) : nothing(c);
         }},
        {"removeByTno",
         [](auto& s, const Args& a, auto& c) {
             const auto tno = a.text("tno");
             return tno ? removeByTno(s, c, *tno) : nothing(c);
         }},
        {"activateAssignable",
         [](auto& s, const Args& a, auto& c) {
             return a.text("tno") ? activateAssignable(s, c, a.assignable()) : nothing(c);
         }},
        {"soloActivateAssignable",
         [](auto& s, const Args& a, auto& c) {
             return a.text("tno") ? soloActivateAssignable(s, c, a.assignable()) : nothing(c);
         }},
        {"openLink",
         [](auto& s, const Args& a, auto& c) {
             return a.text("tno") ? openLink(s, c, a.assignable(), a.boolean("solo").value_or(false)) : nothing(c);
         }},
        {"applyNameUpdates",
         [](auto& s, const Args& a, auto& c) {
             const auto updates = nameUpdatesOf(a.find("updates"));
             return updates ? applyNameUpdates(s, c, *updates) : nothing(c);
         }},
    };
    return table;
}

}  // namespace

bool isAction(std::string_view name)
{
    return handlers().contains(name);
}

bool savesSoon(std::string_view name)
{
    // The exceptions are listed by name, so a newly added action saves soon unless it is named
    // here.
    return isAction(name) && name != "tick" && name != "dismissIdle" && name != "dismissAway" && name != "dismissPause";
}

Step dispatch(const TrackerState& state, std::string_view name, const Json& args, const Context& context)
{
    const auto handler = handlers().find(name);
    if (handler == handlers().end())
        return nothing(context);
    // settle gets the state from before the action along with the step. A known name with unusable
    // arguments comes this way too, with a step that has no state; only an unknown name returns
    // without it.
    return settle(state, handler->second(state, Args{args}, context), context);
}

}  // namespace pendra
