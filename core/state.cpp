/*
 * Turns the tracker's state into JSON text and back, and implements the shared history list.
 * Reading is one set of templates that serves nlohmann values and simdjson values alike; a wrong
 * shape at the bottom travels up as false or nothing until the whole value is refused. Writing
 * appends piece by piece to a single string reserved up front. The history's tag is a hash of the
 * list's written text, so the writer's exact output also decides the tags.
 */
#include "state.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <sys/random.h>

#include "fixed_hash.h"
#include "simd_json.h"
#include "time_helpers.h"

namespace pendra {
namespace {

// Set once during static initialisation; newId() measures elapsed time from it when the random
// source fails.
const EpochMs loadedAtMs = nowMs();

// Digits come out lowest first, so each goes in at the front: 71 gives 'z' (35), then '1', hence
// "1z". The loop body runs before the test so that 0 gives "0" and not an empty text.
std::string base36(std::uint64_t n)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n > 0);
    return digits;
}

// Gives a pointer, where the SimdValue overload gives an optional. Both can be tested with !v and
// read through *v and v->, which is what lets the readers below be written once.
template <typename J>
const J* member(const J& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<SimdValue> member(const SimdValue& object, const char* name)
{
    return object.member(name);
}

// Reads an optional member into `out`; false when it is present with the wrong type.
template <typename J>
bool readText(const J& object, const char* name, std::string& out)
{
    // A missing member succeeds and leaves `out` alone, so the default already in the struct
    // stands.
    const auto v = member(object, name);
    if (!v)
        return true;
    // The type test must come before get(): SimdValue::get() takes the value unchecked.
    if (!v->is_string())
        return false;
    out = v->template get<std::string>();
    return true;
}

// Unlike readText, an explicit null counts as missing here, not as a wrong type.
template <typename J>
bool readOptionalText(const J& object, const char* name, std::optional<std::string>& out)
{
    const auto v = member(object, name);
    if (!v || v->is_null())
        return true;
    if (!v->is_string())
        return false;
    out = v->template get<std::string>();
    return true;
}

template <typename J>
bool readNumber(const J& object, const char* name, double& out)
{
    const auto v = member(object, name);
    if (!v)
        return true;
    if (!v->is_number())
        return false;
    out = v->template get<double>();
    return true;
}

template <typename J>
bool readBool(const J& object, const char* name, bool& out)
{
    const auto v = member(object, name);
    if (!v)
        return true;
    if (!v->is_boolean())
        return false;
    out = v->template get<bool>();
    return true;
}

// Declared ahead because readDays calls it before its definition.
template <typename J>
std::optional<DaySeconds> daySecondsOf(const J& value);

template <typename J>
bool readDays(const J& object, const char* name, DaySeconds& out)
{
    const auto v = member(object, name);
    if (!v)
        return true;
    auto days = daySecondsOf(*v);
    if (!days)
        return false;
    out = std::move(*days);
    return true;
}

// One bad element fails the whole list. `out` may then hold the elements read before it, so
// callers drop the object they were filling.
template <typename T, typename J, typename Reader>
bool readItems(const J& list, std::vector<T>& out, Reader reader)
{
    if (!list.is_array())
        return false;
    out.reserve(list.size());
    for (const J& element : list) {
        auto item = reader(element);
        if (!item)
            return false;
        out.push_back(std::move(*item));
    }
    return true;
}

// A missing list is accepted and leaves `out` as it was; a member that is there but is no array
// fails.
template <typename T, typename J, typename Reader>
bool readList(const J& object, const char* name, std::vector<T>& out, Reader reader)
{
    const auto v = member(object, name);
    return !v || readItems(*v, out, reader);
}

// The date must be present, while a missing weight keeps the default of 1.
template <typename J>
std::optional<DayWeight> dayWeightFromJson(const J& value)
{
    DayWeight day;
    if (!value.is_object() || !value.contains("date") || !readText(value, "date", day.date) ||
        !readNumber(value, "weight", day.weight))
        return std::nullopt;
    return day;
}

template <typename J>
std::optional<DaySeconds> daySecondsOf(const J& value)
{
    if (!value.is_object())
        return std::nullopt;
    DaySeconds days;
    for (const auto& [date, seconds] : value.items()) {
        if (!seconds.is_number())
            return std::nullopt;
        // Assignment by key: if the items name a date twice, the later number stays.
        days[date] = seconds.template get<double>();
    }
    return days;
}

// Only id and tno must be present. The chain stops at the first member of a wrong type, and the
// half-filled request is discarded. The status is taken as any text, not checked against the known
// ones.
template <typename J>
std::optional<TrackedRequest> requestOf(const J& value)
{
    TrackedRequest r;
    if (!value.is_object() || !value.contains("id") || !value.contains("tno"))
        return std::nullopt;
    const bool ok = readText(value, "id", r.id) && readText(value, "tno", r.tno) &&
                    readText(value, "project", r.project) && readText(value, "desc", r.desc) &&
                    readOptionalText(value, "task", r.task) && readNumber(value, "held", r.held) &&
                    readNumber(value, "logged", r.logged) && readList(value, "days", r.days, dayWeightFromJson<J>) &&
                    readText(value, "status", r.status);
    return ok ? std::optional(std::move(r)) : std::nullopt;
}

template <typename J>
std::optional<HistoryEntry> historyEntryOf(const J& value)
{
    HistoryEntry e;
    if (!value.is_object() || !value.contains("tno"))
        return std::nullopt;
    const bool ok = readText(value, "tno", e.tno) && readText(value, "project", e.project) &&
                    readText(value, "desc", e.desc) && readOptionalText(value, "task", e.task) &&
                    readNumber(value, "logged", e.logged) && readText(value, "completedDate", e.completedDate);
    return ok ? std::optional(std::move(e)) : std::nullopt;
}

// Only the requests list is required, so a text lacking the other members still loads with their
// defaults. One malformed request or history entry refuses the entire state.
template <typename J>
std::optional<TrackerState> stateOf(const J& value)
{
    TrackerState s;
    if (!value.is_object() || !value.contains("requests"))
        return std::nullopt;
    // The call to edit() happens even when "history" is missing. The state then holds an empty
    // list block instead of none, which History's comparison treats as equal.
    bool ok = readList(value, "requests", s.requests, requestOf<J>) &&
              readList(value, "history", s.history.edit(), historyEntryOf<J>) && readBool(value, "paused", s.paused) &&
              readDays(value, "idleDays", s.idleDays) && readNumber(value, "idleLive", s.idleLive) &&
              readBool(value, "away", s.away) && readDays(value, "awayDays", s.awayDays) &&
              readNumber(value, "pauseLive", s.pauseLive) && readDays(value, "pauseDays", s.pauseDays);
    // Null and missing both mean no snooze. A number is read only while everything before it was
    // accepted.
    if (const auto snooze = member(value, "snoozeUntil"); snooze && !snooze->is_null()) {
        ok = ok && snooze->is_number();
        if (ok)
            s.snoozeUntil = snooze->template get<double>();
    }
    return ok ? std::optional(std::move(s)) : std::nullopt;
}

}  // namespace

History::History(Entries entries)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->entries = std::move(entries);
}

History::History(std::initializer_list<HistoryEntry> entries)
    : History(Entries(entries))
{
}

const History::Entries& History::entries() const
{
    // Static because a reference is returned: a default-made History has no block whose list could
    // be referred to.
    static const Entries none;
    return m_shared ? m_shared->entries : none;
}

// A list that is changed is a new list: what was worked out for the old content stays with it.
History::Entries& History::edit()
{
    // A new block is needed even for a sole owner, since a once_flag cannot be reset and the old
    // tag would stick to the new content. Write through the returned reference before copying this
    // History or asking for its tag: later writes would reach the copies and leave the tag stale.
    // References taken earlier from entries() may dangle after this call.
    auto fresh = std::make_shared<Shared>();
    // With two states sharing a list the count is 2, so the entries are copied and the other state
    // keeps its block. With a count of 1 they are moved, which costs the same for any length.
    if (m_shared && m_shared.use_count() > 1) {
        fresh->entries = m_shared->entries;
    } else if (m_shared) {
        // use_count() gives no ordering by itself. Without the fence, the move could overlap with
        // reads made by another thread just before it dropped its copy.
        std::atomic_thread_fence(std::memory_order_acquire);  // after the last reader let go of it
        fresh->entries = std::move(m_shared->entries);
    }
    m_shared = std::move(fresh);
    return m_shared->entries;
}

bool History::operator==(const History& other) const
{
    // Copies that still share a block compare equal without walking the entries.
    return m_shared == other.m_shared || entries() == other.entries();
}

TrackerState emptyState()
{
    return {};
}

std::string newId()
{
    std::array<unsigned char, 16> bytes{};
    // A short read counts as failure too, so a partly filled array never becomes an id.
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        const EpochMs now = nowMs();
        // The fallback joins "r", the current time in base 36 and the time since loading.
        return "r" + base36(static_cast<std::uint64_t>(now)) + std::to_string(now - loadedAtMs);
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. So 0xab turns into 0x4b in byte 6, and 0xff into 0xbf in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string_view requestColor(int index)
{
    // C++ remainders keep the sign, so a second step lifts negatives: -1 % 6 is -1, plus 6 is 5,
    // the last colour. The 6 must match the length of REQUEST_COLORS.
    return REQUEST_COLORS[static_cast<std::size_t>(((index % 6) + 6) % 6)];
}

Json jsonNumber(double value)
{
    // 2^53 - 1, the limit up to which a double holds each whole number exactly. Within it 20.0
    // becomes the integer 20 and is written without ".0"; 1.5 and larger values stay doubles.
    constexpr double maxSafeInteger = 9007199254740991.0;
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= maxSafeInteger)
        return static_cast<std::int64_t>(value);
    return value;
}

Json toJson(const DaySeconds& days)
{
    Json object = Json::object();
    for (const auto& [date, seconds] : days)
        object[date] = jsonNumber(seconds);
    return object;
}

Json toJson(const TrackerState& state)
{
    // Going through the text means the writer's repairs apply here as well: non-finite numbers
    // arrive as 0 and invalid bytes as U+FFFD.
    return Json::parse(serializeState(state));
}

std::optional<DaySeconds> daySecondsFromJson(const Json& value)
{
    return daySecondsOf(value);
}

std::optional<TrackedRequest> requestFromJson(const Json& value)
{
    return requestOf(value);
}

std::optional<HistoryEntry> historyEntryFromJson(const Json& value)
{
    return historyEntryOf(value);
}

std::optional<TrackerState> stateFromJson(const Json& value)
{
    return stateOf(value);
}

std::optional<TrackerState> stateFromJson(const nlohmann::json& value)
{
    return stateOf(value);
}

// The header only forward-declares SimdValue, so its users need not include simdjson.
std::optional<TrackerState> stateFromFastJson(const SimdValue& value)
{
    return stateOf(value);
}

// ---- the saved text, written directly ----

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not valid.
std::size_t utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty, as the first byte is read without a check.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead < 0x80)
        return 1;
    // 0xc0 and 0xc1 are left out, since they could only start overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // `low` and `high` bound the second byte only. Here they shut out overlong forms below
        // U+10000 and values above U+10FFFF.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end is never read past.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    return length;
}

void appendRequest(std::string& out, const TrackedRequest& r)
{
    out += R"({"id":)";
    appendJsonString(out, r.id);
    out += R"(,"tno":)";
    appendJsonString(out, r.tno);
    out += R"(,"project":)";
    appendJsonString(out, r.project);
    out += R"(,"desc":)";
    appendJsonString(out, r.desc);
    // No task means no key at all, which readOptionalText reads back as none.
    if (r.task) {
        out += R"(,"task":)";
        appendJsonString(out, *r.task);
    }
    out += R"(,"held":)";
    appendJsonNumber(out, r.held);
    out += R"(,"logged":)";
    appendJsonNumber(out, r.logged);
    out += R"(,"days":[)";
    for (std::size_t i = 0; i < r.days.size(); ++i) {
        out += i ? R"(,{"date":)" : R"({"date":)";
        appendJsonString(out, r.days[i].date);
        out += R"(,"weight":)";
        appendJsonNumber(out, r.days[i].weight);
        out += '}';
    }
    out += R"(],"status":)";
    appendJsonString(out, r.status);
    out += '}';
}

// This text feeds the history's tag: a change to key order, spacing or number form changes the tag
// of every non-empty list.
void appendHistoryEntry(std::string& out, const HistoryEntry& e)
{
    out += R"({"tno":)";
    appendJsonString(out, e.tno);
    out += R"(,"project":)";
    appendJsonString(out, e.project);
    out += R"(,"desc":)";
    appendJsonString(out, e.desc);
    if (e.task) {
        out += R"(,"task":)";
        appendJsonString(out, *e.task);
    }
    out += R"(,"logged":)";
    appendJsonNumber(out, e.logged);
    out += R"(,"completedDate":)";
    appendJsonString(out, e.completedDate);
    out += '}';
}

void appendDays(std::string& out, const DaySeconds& days)
{
    out += '{';
    bool first = true;
    for (const auto& [date, seconds] : days) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, date);
        out += ':';
        appendJsonNumber(out, seconds);
    }
    out += '}';
}

// An empty list gives "[]", the same text History::tag() hashes for a History without a block.
template <typename T, typename Append>
void appendList(std::string& out, const std::vector<T>& items, Append append)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        append(out, items[i]);
    }
    out += ']';
}

}  // namespace

void appendJsonNumber(std::string& out, double value)
{
    // A value that JSON cannot hold would make the whole saved text unreadable; it is written as 0.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // jsonNumber decides the form: 20.0 is written as "20", 0.5 as "0.5". Fractions go through the
    // library's own formatter so that the text matches what it would write.
    const Json number = jsonNumber(value);
    char* end = number.is_number_integer()
                    ? std::to_chars(buffer, buffer + sizeof buffer, number.get<std::int64_t>()).ptr
                    : nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void appendJsonString(std::string& out, std::string_view text)
{
    // Alternates between copying a clean run and handling the one byte that ended it. For a"b it
    // appends a, then the escaped quote, then b. Each pass that does not finish the text consumes
    // at least that byte, so the loop ends.
    out += '"';
    while (!text.empty()) {
        // The longest run that goes out as it is, appended at once.
        std::size_t run = 0;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++run;
                continue;
            }
            // An ASCII byte that gets here needs escaping, so it ends the run; a valid multi-byte
            // sequence is passed over whole.
            const std::size_t length = c < 0x80 ? 0 : utf8SequenceLength(text.substr(run));
            if (length == 0)
                break;
            run += length;
        }
        out.append(text.substr(0, run));
        text.remove_prefix(run);
        if (text.empty())
            break;
        const auto c = static_cast<unsigned char>(text[0]);
        text.remove_prefix(1);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                // Only one byte is consumed, so a sequence cut short after two bytes gives two
                // replacement characters.
                out += "\xEF\xBF\xBD";  // a byte that starts no valid UTF-8 sequence
            }
        }
    }
    out += '"';
}

namespace {

// Room for the whole text up front, so a long history is never copied to a larger buffer on the way.
std::size_t expectedTextSize(const TrackerState& state)
{
    // Escapes are not counted, so this is an estimate; falling short costs a regrowth, not
    // correctness. The constants cover keys, punctuation, numbers and short texts such as dates
    // and status. A history entry with 45 bytes of text and no task counts as 112 + 45 = 157.
    auto texts = [](const auto& item) {
        return item.tno.size() + item.project.size() + item.desc.size() + (item.task ? item.task->size() : 0);
    };
    std::size_t size = 512 + 40 * (state.idleDays.size() + state.awayDays.size() + state.pauseDays.size());
    for (const TrackedRequest& r : state.requests)
        size += 200 + r.id.size() + texts(r) + 48 * r.days.size();
    for (const HistoryEntry& e : state.history)
        size += 112 + texts(e);
    return size;
}

}  // namespace

std::string serializeState(const TrackerState& state)
{
    std::string out;
    out.reserve(expectedTextSize(state));
    out += R"({"requests":)";
    appendList(out, state.requests, appendRequest);
    out += R"(,"history":)";
    appendList(out, state.history.entries(), appendHistoryEntry);
    out += state.paused ? R"(,"paused":true)" : R"(,"paused":false)";
    // Written as null when unset, unlike a request's task, whose key is left out. stateOf takes
    // null as no snooze.
    out += R"(,"snoozeUntil":)";
    if (state.snoozeUntil)
        appendJsonNumber(out, *state.snoozeUntil);
    else
        out += "null";
    out += R"(,"idleDays":)";
    appendDays(out, state.idleDays);
    out += R"(,"idleLive":)";
    appendJsonNumber(out, state.idleLive);
    out += state.away ? R"(,"away":true)" : R"(,"away":false)";
    out += R"(,"awayDays":)";
    appendDays(out, state.awayDays);
    out += R"(,"pauseLive":)";
    appendJsonNumber(out, state.pauseLive);
    out += R"(,"pauseDays":)";
    appendDays(out, state.pauseDays);
    out += '}';
    return out;
}

std::string serializeHistory(const History& history)
{
    std::string out;
    // The temporary state exists only to reuse the size estimate; it shares the history's block
    // and copies no entries.
    out.reserve(expectedTextSize(TrackerState{{}, history}));
    appendList(out, history.entries(), appendHistoryEntry);
    return out;
}

// Refuses anything but an array, and a single bad entry refuses the whole history.
template <typename J>
std::optional<History> historyOf(const J& list)
{
    History history;
    if (!readItems(list, history.edit(), historyEntryOf<J>))
        return std::nullopt;
    return history;
}

std::optional<History> historyFromJson(const nlohmann::json& list)
{
    return historyOf(list);
}

std::optional<History> historyFromFastJson(const SimdValue& list)
{
    return historyOf(list);
}

History History::withTag(std::string tag) const
{
    // The copy shares its block with this History, so the tag becomes known to both and to other
    // copies of the list. A tag that is already set wins and the given one is ignored; without a
    // block it is dropped. Nothing checks that the tag fits the content, so that is up to the
    // caller.
    History tagged = *this;
    if (tagged.m_shared)
        std::call_once(tagged.m_shared->tagged, [&] { tagged.m_shared->tag = std::move(tag); });
    return tagged;
}

const std::string& History::tag() const
{
    static const std::string emptyTag = fixedHashText("[]");
    if (!m_shared)
        return emptyTag;
    // Threads holding copies of one list may ask at the same time: one does the hashing while the
    // others wait for it. Later calls just return the stored tag.
    std::call_once(m_shared->tagged, [this] { m_shared->tag = fixedHashText(serializeHistory(*this)); });
    return m_shared->tag;
}

}  // namespace pendra
