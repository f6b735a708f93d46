/*
 * Turns seconds into clock and duration texts, and epoch moments into date keys and Czech labels
 * by the local calendar. A key is parsed into year, month and day, mktime does the calendar
 * arithmetic, and the result is written back as a key or a label. Distances in days are measured
 * between local midnights, while shifted dates go through local noon. Labels are relative to the
 * `today` that the caller passes in.
 */
#include "time_helpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

namespace pendra {
namespace {

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::string twoDigits(long long n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

Ymd parseKey(std::string_view key)
{
    Ymd ymd;
    int* parts[] = {&ymd.year, &ymd.month, &ymd.day};
    std::size_t part = 0;
    for (char c : key) {
        // Stopping at the third dash keeps `part` within the three entries of `parts`. Characters
        // other than digits and dashes are skipped, and a part that is missing stays 0.
        if (c == '-' && ++part == 3)
            break;
        if (c >= '0' && c <= '9')
            *parts[part] = *parts[part] * 10 + (c - '0');
    }
    return ymd;
}

// Local noon of a calendar date; the calendar carries overflowing days into months and years.
// Noon keeps a daylight-saving shift from moving the date.
std::tm localNoon(Ymd ymd)
{
    std::tm tm{};
    tm.tm_year = ymd.year - 1900;
    tm.tm_mon = ymd.month - 1;
    tm.tm_mday = ymd.day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

std::time_t localMidnight(std::string_view key)
{
    const Ymd ymd = parseKey(key);
    std::tm tm{};
    tm.tm_year = ymd.year - 1900;
    tm.tm_mon = ymd.month - 1;
    tm.tm_mday = ymd.day;
    // A negative value has mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string keyOf(const std::tm& tm)
{
    return std::to_string(tm.tm_year + 1900) + "-" + twoDigits(tm.tm_mon + 1) + "-" + twoDigits(tm.tm_mday);
}

// Whole calendar days from `from` to `to`; rounding absorbs 23- and 25-hour days.
long long daysBetween(std::string_view from, std::string_view to)
{
    const double ms = std::difftime(localMidnight(to), localMidnight(from)) * 1000.0;
    return roundedInteger(ms / 86'400'000.0);
}

long long wholeSeconds(double seconds)
{
    return std::max(0LL, roundedInteger(seconds));
}

}  // namespace

std::string formatClock(double seconds)
{
    const long long n = wholeSeconds(seconds);
    const long long h = n / 3600;
    const long long m = (n % 3600) / 60;
    const long long s = n % 60;
    if (h > 0)
        return std::to_string(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
    return std::to_string(m) + ":" + twoDigits(s);
}

std::string formatDuration(double seconds)
{
    const long long n = wholeSeconds(seconds);
    if (n == 0)
        return "—";
    long long h = n / 3600;
    long long m = roundedInteger(static_cast<double>(n % 3600) / 60.0);
    // Minutes are rounded after the hours are split off, so they can reach 60: 7190 s gives 1 h
    // and 59.8 min, which becomes "2h" instead of "1h 60m".
    if (m == 60) {
        ++h;
        m = 0;
    }
    if (h > 0 && m > 0)
        return std::to_string(h) + "h " + std::to_string(m) + "m";
    if (h > 0)
        return std::to_string(h) + "h";
    if (m > 0)
        return std::to_string(m) + "m";
    return "<1m";
}

EpochMs nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string dateKey(EpochMs moment)
{
    // Division truncates towards zero, so a moment before 1970 with a partial second needs one
    // less: -1 ms belongs to second -1, not 0.
    const std::time_t t = static_cast<std::time_t>(moment / 1000 - (moment % 1000 < 0 ? 1 : 0));
    std::tm tm{};
    localtime_r(&t, &tm);
    return keyOf(tm);
}

std::string todayKey(EpochMs now)
{
    return dateKey(now);
}

std::string addDays(std::string_view key, int days)
{
    Ymd ymd = parseKey(key);
    // The day may leave its month here, and localNoon puts it right: "2024-03-01" with -1 becomes
    // day 0 of March, which is "2024-02-29".
    ymd.day += days;
    return keyOf(localNoon(ymd));
}

std::string weekdayDateLabel(std::string_view key)
{
    const std::tm tm = localNoon(parseKey(key));
    // tm_wday, filled in by mktime, counts from Sunday as 0, so the abbreviations must start with
    // "Ne".
    return std::string(WEEKDAY_ABBREVIATIONS[static_cast<std::size_t>(tm.tm_wday)]) + " " + std::to_string(tm.tm_mday) +
           ". " + std::to_string(tm.tm_mon + 1) + ".";
}

std::string dayLabel(std::string_view key, std::string_view today)
{
    // Keys are compared as text, so both must be zero-padded: "2024-3-1" would not match
    // "2024-03-01".
    if (key == today)
        return "Dnes";
    if (key == addDays(today, -1))
        return "Včera";
    return weekdayDateLabel(key);
}

std::string daysAgoLabel(std::string_view key, std::string_view today)
{
    const long long b = daysBetween(key, today);
    if (b <= 0)
        return {};
    if (b == 1)
        return "1 den";
    // Czech counts 2 to 4 as "dny" and 5 or more as "dní".
    return std::to_string(b) + (b <= 4 ? " dny" : " dní");
}

std::string relativeDayLabel(std::string_view key, std::string_view today)
{
    const long long b = daysBetween(today, key);
    if (b == 0)
        return "Dnes";
    if (b == -1)
        return "Včera";
    if (b == 1)
        return "Zítra";
    // After "před" the form is "dny" for every count, so only the future branch below chooses
    // between two forms.
    if (b < -1)
        return "před " + std::to_string(-b) + " dny";
    return "za " + std::to_string(b) + (b <= 4 ? " dny" : " dní");
}

std::optional<std::string> snoozeRemaining(std::optional<double> untilMs, EpochMs now)
{
    if (!untilMs)
        return std::nullopt;
    // A moment already past is clamped to 0 and so gives no text, like one that rounds to 0
    // seconds. Minutes are not split into hours: 3700 s reads "61:40".
    const long long total = std::max(0LL, roundedInteger((*untilMs - static_cast<double>(now)) / 1000.0));
    if (total == 0)
        return std::nullopt;
    return std::to_string(total / 60) + ":" + twoDigits(total % 60);
}

}  // namespace pendra
