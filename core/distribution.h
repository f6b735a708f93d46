/*
 * Requests, day weights and histories go in as arguments and come back as results, so a caller
 * chains steps by passing one result to the next. By the types, a request and a date give a
 * history entry, which merges into a history, and another function leads from an entry back to a
 * request. Ids come from the caller.
 */
#pragma once
// Moving seconds between requests, between requests and the history, and over calendar days.
// Pure functions: they take values and return new ones, never round, and clamp what is out of range.

#include <optional>
#include <string>
#include <vector>

#include "state.h"

namespace pendra {

using Requests = std::vector<TrackedRequest>;

struct CommitResult {
    double logged = 0;
    double discarded = 0;
    DaySeconds perDay;
    // Doubles compare exactly, without tolerance: a logged value of 0.1 + 0.2 differs from one of
    // 0.3.
    bool operator==(const CommitResult&) const = default;
};

struct Commit {
    TrackedRequest request;
    CommitResult result;
};

struct RequestBasics {
    std::string tno;
    std::string project;
    std::string desc;
};

// The list is taken by value: the caller's own stays unchanged unless the result is assigned back,
// and std::move spares copying it.
Requests splitTick(Requests requests, double seconds = 1, const std::optional<std::string>& date = std::nullopt);
Requests redistributeShare(Requests requests, const std::string& id, double share);
TrackedRequest setHeldAbsolute(TrackedRequest request, double seconds);

DaySeconds spreadOverDays(double amount, const std::vector<DayWeight>& days);
double maxDaySeconds(const DaySeconds& days);
bool exceedsDayCap(const DaySeconds& days);

std::vector<DayWeight> addDay(std::vector<DayWeight> days, const std::string& date);
std::vector<DayWeight> removeDay(std::vector<DayWeight> days, const std::string& date);
std::vector<DayWeight> toggleDayEntry(std::vector<DayWeight> days, const std::string& date);
std::vector<DayWeight> adjustWeight(std::vector<DayWeight> days, const std::string& date, double delta);
std::vector<DayWeight> equalizeWeights(std::vector<DayWeight> days);

Requests subtractFromActive(Requests requests, double amount);
Requests addToActive(Requests requests, double amount);

// The argument is const, so the request after the commit is found only in the returned Commit.
Commit commitRequest(const TrackedRequest& request, double amount, bool keepRest,
                     const std::optional<std::string>& date = std::nullopt);
HistoryEntry toHistoryEntry(const TrackedRequest& request, const std::string& date);
History mergeHistory(History history, HistoryEntry entry);
TrackedRequest requestFromHistory(const HistoryEntry& entry, std::string id, const std::string& date);
TrackedRequest newRequest(RequestBasics basics, std::string id, const std::string& date);

}  // namespace pendra
