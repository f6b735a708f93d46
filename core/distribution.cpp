/*
 * Does the arithmetic on held time: it shares seconds among requests, spreads logged seconds over
 * days and carries requests into and out of the history. The functions leave the caller's objects
 * alone and return a changed copy, so a list is usually moved in and the result stored. Held
 * seconds grow through splitTick and addToActive, commitRequest turns them into logged ones, and
 * toHistoryEntry and mergeHistory file the total. Day lists are kept in date order, which addDay
 * both needs and preserves.
 */
#include "distribution.h"

#include <algorithm>
#include <numeric>

#include "time_helpers.h"

namespace pendra {
namespace {

// An upper bound for the two loops that share in rounds. A round that leaves something over also
// removes at least one day or request, so short lists are done long before it.
constexpr int MAX_ROUNDS = 1000;

std::size_t countActive(const Requests& requests)
{
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [](const TrackedRequest& r) { return r.isActive(); }));
}

}  // namespace

Requests splitTick(Requests requests, double seconds, const std::optional<std::string>& date)
{
    const std::size_t active = countActive(requests);
    // With no active request there is nobody to credit, and the division below would be by zero.
    if (seconds <= 0 || active == 0)
        return requests;
    const double part = seconds / static_cast<double>(active);
    for (TrackedRequest& r : requests) {
        if (!r.isActive())
            continue;
        r.held += part;
        // Without a date, the time is added but the day lists stay as they are.
        if (date)
            r.days = addDay(std::move(r.days), *date);
    }
    return requests;
}

// Keeps the total: the chosen request gets its share, and the others split the rest in proportion
// to what they held. With 100, 200 and 300 held, a share of 0.5 for the first gives 300, 120 and
// 180.
Requests redistributeShare(Requests requests, const std::string& id, double share)
{
    if (requests.size() < 2)
        return requests;
    const double total = std::accumulate(requests.begin(), requests.end(), 0.0,
                                         [](double sum, const TrackedRequest& r) { return sum + r.held; });
    if (total <= EPSILON)
        return requests;
    const auto chosen = std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.id == id; });
    if (chosen == requests.end())
        return requests;
    const double target = std::clamp(share, 0.0, 1.0) * total;
    const double rest = total - target;
    // Has to be summed before the loop below overwrites the held values.
    double othersTotal = 0;
    for (const TrackedRequest& r : requests)
        if (r.id != id)
            othersTotal += r.held;
    const auto others = static_cast<double>(requests.size() - 1);
    for (TrackedRequest& r : requests) {
        if (r.id == id)
            continue;
        // When the others hold next to nothing, there are no proportions to keep, so they split
        // the rest evenly.
        r.held = othersTotal <= EPSILON ? rest / others : rest * r.held / othersTotal;
    }
    chosen->held = target;
    return requests;
}

TrackedRequest setHeldAbsolute(TrackedRequest request, double seconds)
{
    // Lowering is free down to 0, but raising stops 8 hours above the present value: with 1 hour
    // held, asking for 12 gives 9.
    request.held = std::min(request.held + 8 * SECONDS_PER_HOUR, std::max(0.0, seconds));
    return request;
}

// Water-filling: each round shares what is left by weight among the days that still have room;
// a day that reaches the cap is filled exactly and passes its overflow on to the next round.
DaySeconds spreadOverDays(double amount, const std::vector<DayWeight>& days)
{
    DaySeconds result;
    // Gives each day an entry, even one that receives nothing.
    for (const DayWeight& day : days)
        result[day.date] = 0;
    if (days.empty() || amount <= EPSILON)
        return result;

    double remaining = amount;
    // A day without a positive weight takes no part in the rounds; only the final even spread can
    // reach it.
    std::vector<const DayWeight*> open;
    for (const DayWeight& day : days)
        if (day.weight > 0)
            open.push_back(&day);

    for (int round = 0; round < MAX_ROUNDS && remaining > EPSILON && !open.empty(); ++round) {
        const double weights = std::accumulate(open.begin(), open.end(), 0.0,
                                               [](double sum, const DayWeight* d) { return sum + d->weight; });
        if (weights <= 0)
            break;
        double overflow = 0;
        std::vector<const DayWeight*> stillOpen;
        for (const DayWeight* day : open) {
            const double want = remaining * day->weight / weights;
            double& value = result[day->date];
            const double room = DAY_CAP_SECONDS - value;
            if (want >= room) {
                value = DAY_CAP_SECONDS;
                overflow += want - room;
            } else {
                value += want;
                stillOpen.push_back(day);
            }
        }
        // The open days have taken their full part, so just the overflow is left. If the cap were
        // 10, an amount of 18 with weights 3 and 1 would give 10 and 4.5 in the first round, and
        // the remaining 3.5 would bring the second day to 8.
        remaining = overflow;
        open = std::move(stillOpen);
    }

    // No day with room is left, but the amount must not shrink, so the rest goes evenly on top of
    // the days and may pass the cap. exceedsDayCap detects this.
    if (remaining > EPSILON) {
        const double extra = remaining / static_cast<double>(days.size());
        for (const DayWeight& day : days)
            result[day.date] += extra;
    }
    return result;
}

double maxDaySeconds(const DaySeconds& days)
{
    double max = 0;
    for (const auto& [date, seconds] : days)
        max = std::max(max, seconds);
    return max;
}

bool exceedsDayCap(const DaySeconds& days)
{
    // The margin absorbs rounding, so that a day filled just to the cap is not reported.
    return maxDaySeconds(days) > DAY_CAP_SECONDS + 1e-6;
}

std::vector<DayWeight> addDay(std::vector<DayWeight> days, const std::string& date)
{
    if (std::any_of(days.begin(), days.end(), [&](const DayWeight& d) { return d.date == date; }))
        return days;
    // A new day gets the average weight, so it counts as much as a typical day already there: next
    // to weights 1 and 3 it gets 2. An empty list has no average and starts with 1.
    const double weight =
        days.empty() ? 1.0 : std::accumulate(days.begin(), days.end(), 0.0, [](double sum, const DayWeight& d) {
                                 return sum + d.weight;
                             }) / static_cast<double>(days.size());
    // The binary search works only on a list sorted by date; inserting at this place keeps it
    // sorted.
    const auto at = std::upper_bound(days.begin(), days.end(), date,
                                     [](const std::string& key, const DayWeight& d) { return key < d.date; });
    days.insert(at, DayWeight{date, weight});
    return days;
}

std::vector<DayWeight> removeDay(std::vector<DayWeight> days, const std::string& date)
{
    std::erase_if(days, [&](const DayWeight& d) { return d.date == date; });
    return days;
}

// Can return an empty list when the only day is taken away; the caller decides whether to accept
// that.
std::vector<DayWeight> toggleDayEntry(std::vector<DayWeight> days, const std::string& date)
{
    const bool present = std::any_of(days.begin(), days.end(), [&](const DayWeight& d) { return d.date == date; });
    return present ? removeDay(std::move(days), date) : addDay(std::move(days), date);
}

// The floor of 0.1 keeps the day in the sharing of spreadOverDays, which skips weights of 0: a
// weight of 1 with a delta of -1 becomes 0.1.
std::vector<DayWeight> adjustWeight(std::vector<DayWeight> days, const std::string& date, double delta)
{
    for (DayWeight& d : days)
        if (d.date == date)
            d.weight = std::max(0.1, d.weight + delta);
    return days;
}

std::vector<DayWeight> equalizeWeights(std::vector<DayWeight> days)
{
    for (DayWeight& d : days)
        d.weight = 1;
    return days;
}

// Takes the amount as evenly as possible from the active requests; what a small request
// cannot give is taken from the others in the next round.
Requests subtractFromActive(Requests requests, double amount)
{
    if (amount <= EPSILON)
        return requests;
    // Holds pointers into requests, so that list must not grow or shrink while the rounds run.
    std::vector<TrackedRequest*> pool;
    double available = 0;
    for (TrackedRequest& r : requests) {
        if (r.isActive() && r.held > EPSILON) {
            pool.push_back(&r);
            available += r.held;
        }
    }
    if (pool.empty())
        return requests;

    // Limited to what the pool holds, so asking for too much empties the requests and the excess
    // is ignored.
    double remaining = std::min(amount, available);
    for (int round = 0; round < MAX_ROUNDS && remaining > EPSILON && !pool.empty(); ++round) {
        const double part = remaining / static_cast<double>(pool.size());
        double carry = 0;
        std::vector<TrackedRequest*> next;
        for (TrackedRequest* r : pool) {
            const double take = std::min(part, r->held);
            r->held -= take;
            const double shortfall = part - take;
            if (shortfall > EPSILON)
                carry += shortfall;
            else if (r->held > EPSILON)
                next.push_back(r);
        }
        // Taking 9 from requests that hold 1, 5 and 10 asks for 3 each: the first can give only 1,
        // so 2 are carried over, and the next round takes 1 more from each of the others, leaving
        // 0, 1 and 6.
        remaining = carry;
        pool = std::move(next);
    }
    return requests;
}

// Unlike splitTick, this leaves the day lists alone.
Requests addToActive(Requests requests, double amount)
{
    const std::size_t active = countActive(requests);
    if (amount <= 0 || active == 0)
        return requests;
    const double part = amount / static_cast<double>(active);
    for (TrackedRequest& r : requests)
        if (r.isActive())
            r.held += part;
    return requests;
}

Commit commitRequest(const TrackedRequest& request, double amount, bool keepRest,
                     const std::optional<std::string>& date)
{
    // No more than the held time can be logged, and a negative amount counts as 0.
    const double logged = std::min(std::max(0.0, amount), request.held);
    // Spreads over the days gathered so far, so this must come before the day list is replaced
    // below.
    Commit commit{request, {logged, 0, spreadOverDays(logged, request.days)}};
    if (keepRest) {
        commit.request.held = request.held - logged;
    } else {
        commit.request.held = 0;
        commit.result.discarded = request.held - logged;
    }
    commit.request.logged = request.logged + logged;
    // The old days have received their part, so time held from here on starts a fresh list with
    // the given date.
    if (date)
        commit.request.days = {DayWeight{*date, 1}};
    return commit;
}

// Only the logged total goes along; time still held is not part of an entry.
HistoryEntry toHistoryEntry(const TrackedRequest& request, const std::string& date)
{
    return {request.tno, request.project, request.desc, std::nullopt, request.logged, date};
}

History mergeHistory(History history, HistoryEntry entry)
{
    History::Entries& entries = history.edit();
    const auto old = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.tno == entry.tno; });
    if (old != entries.end()) {
        // Starts from the old entry, so a field that is not overwritten, such as the task,
        // survives. The totals add up: 3600 and 1800 give 5400.
        HistoryEntry merged = *old;
        merged.project = std::move(entry.project);
        merged.desc = std::move(entry.desc);
        merged.logged += entry.logged;
        merged.completedDate = std::move(entry.completedDate);
        entries.erase(old);
        entry = std::move(merged);
    }
    // A merged entry was erased from its old place above, so it moves to the end like a new one.
    entries.push_back(std::move(entry));
    return history;
}

// The logged total continues from the entry, while the day list starts afresh with the given date.
TrackedRequest requestFromHistory(const HistoryEntry& entry, std::string id, const std::string& date)
{
    TrackedRequest r = newRequest({entry.tno, entry.project, entry.desc}, std::move(id), date);
    r.logged = entry.logged;
    return r;
}

TrackedRequest newRequest(RequestBasics basics, std::string id, const std::string& date)
{
    TrackedRequest r;
    r.id = std::move(id);
    r.tno = std::move(basics.tno);
    r.project = std::move(basics.project);
    r.desc = std::move(basics.desc);
    r.days = {DayWeight{date, 1}};
    r.status = STATUS_ACTIVE;
    return r;
}

}  // namespace pendra
