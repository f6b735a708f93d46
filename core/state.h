#pragma once
// The tracker's whole knowledge as one value, and its JSON form.
// The JSON form keeps the field names and order below; fractional seconds pass unchanged.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pendra {

class SimdValue;

using Json = nlohmann::ordered_json;

// Date key → seconds; an absent key means 0.
using DaySeconds = std::map<std::string, double>;

struct DayWeight {
    std::string date;
    double weight = 1;
    bool operator==(const DayWeight&) const = default;
};

inline constexpr std::string_view STATUS_ACTIVE = "active";
inline constexpr std::string_view STATUS_PAUSED = "paused";
inline constexpr std::string_view STATUS_HISTORICAL = "historical";

struct TrackedRequest {
    std::string id;
    std::string tno;
    std::string project;
    std::string desc;
    std::optional<std::string> task;
    double held = 0;
    double logged = 0;
    std::vector<DayWeight> days;
    std::string status{STATUS_ACTIVE};

    bool isActive() const { return status == STATUS_ACTIVE; }
    bool isHistorical() const { return status == STATUS_HISTORICAL; }
    bool operator==(const TrackedRequest&) const = default;
};

struct HistoryEntry {
    std::string tno;
    std::string project;
    std::string desc;
    std::optional<std::string> task;
    double logged = 0;
    std::string completedDate;
    bool operator==(const HistoryEntry&) const = default;
};

// The finished requests. Copies of a state share one list until one of them changes it: the state
// is copied on every tick, and a long history must cost a tick nothing. A shared list is never
// changed, so a copy may be read on another thread while this one changes.
class History {
public:
    using Entries = std::vector<HistoryEntry>;

    History() = default;
    History(Entries entries);
    History(std::initializer_list<HistoryEntry> entries);

    const Entries& entries() const;
    Entries::const_iterator begin() const { return entries().begin(); }
    Entries::const_iterator end() const { return entries().end(); }
    std::size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }
    const HistoryEntry& operator[](std::size_t index) const { return entries()[index]; }

    // The list to change, copied first when other states share it.
    Entries& edit();
    // Removes the matching entries; copies nothing when none matches.
    template <typename Predicate>
    void eraseIf(Predicate matches)
    {
        if (std::any_of(begin(), end(), matches))
            std::erase_if(edit(), matches);
    }

    bool operator==(const History& other) const;

    // What tells this list's content from any other: a fixed hash of its saved text, worked out
    // once per content (on the saving thread) and kept with the shared list.
    const std::string& tag() const;
    // The same list, its tag known already (read with it from where it was kept).
    History withTag(std::string tag) const;

private:
    struct Shared {
        Entries entries;
        mutable std::once_flag tagged;
        mutable std::string tag;
    };
    std::shared_ptr<Shared> m_shared;  // none: empty
};

struct TrackerState {
    std::vector<TrackedRequest> requests;
    History history;
    bool paused = false;
    std::optional<double> snoozeUntil;  // epoch milliseconds
    DaySeconds idleDays;
    double idleLive = 0;
    bool away = false;
    DaySeconds awayDays;
    double pauseLive = 0;
    DaySeconds pauseDays;
    bool operator==(const TrackerState&) const = default;
};

TrackerState emptyState();

// A version-4 UUID from the system's random source; the timestamp form when that source fails.
std::string newId();

inline constexpr std::string_view REQUEST_COLORS[] = {"#3ddc84", "#4d7cff", "#ff7a3c", "#c46bff", "#ffd23c", "#34d3c0"};
std::string_view requestColor(int index);

// A number as JavaScript would write it: whole values without a fraction.
Json jsonNumber(double value);
void appendJsonNumber(std::string& out, double value);
// A JSON string literal; bytes that are not valid UTF-8 become U+FFFD so the text always parses again.
void appendJsonString(std::string& out, std::string_view text);

Json toJson(const DaySeconds& days);
// The state as a JSON value: the saved text, parsed.
Json toJson(const TrackerState& state);

// Strict readers: a value of the wrong shape gives nothing; missing optional fields take their defaults.
std::optional<DaySeconds> daySecondsFromJson(const Json& value);
std::optional<TrackedRequest> requestFromJson(const Json& value);
std::optional<HistoryEntry> historyEntryFromJson(const Json& value);
std::optional<TrackerState> stateFromJson(const Json& value);
std::optional<TrackerState> stateFromJson(const nlohmann::json& value);
// The same from a text read fast (simd_json.h).
std::optional<TrackerState> stateFromFastJson(const SimdValue& value);

// The saved and broadcast text, written directly for speed; it is what the JSON library itself
// would write for the same value.
std::string serializeState(const TrackerState& state);
// The history's list as it stands in that text, and read back from such a list.
std::string serializeHistory(const History& history);
std::optional<History> historyFromJson(const nlohmann::json& list);
std::optional<History> historyFromFastJson(const SimdValue& list);

}  // namespace pendra
