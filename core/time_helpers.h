#pragma once
// Seconds as display text, local calendar days as date keys ("YYYY-MM-DD") and the Czech day labels.
// Every function reads the local time zone; moments are epoch milliseconds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers.h"

namespace pendra {

using EpochMs = std::int64_t;

inline constexpr double SECONDS_PER_MINUTE = 60;
inline constexpr double SECONDS_PER_HOUR = 3600;
inline constexpr double DAY_CAP_SECONDS = 8 * SECONDS_PER_HOUR;
inline constexpr double EPSILON = 1e-9;
inline constexpr std::array<std::string_view, 7> WEEKDAY_ABBREVIATIONS = {"Ne", "Po", "Út", "St", "Čt", "Pá", "So"};

std::string formatClock(double seconds);
std::string formatDuration(double seconds);

EpochMs nowMs();
std::string dateKey(EpochMs moment);
std::string todayKey(EpochMs now = nowMs());
std::string addDays(std::string_view key, int days);

std::string dayLabel(std::string_view key, std::string_view today);
std::string weekdayDateLabel(std::string_view key);
std::string daysAgoLabel(std::string_view key, std::string_view today);
std::string relativeDayLabel(std::string_view key, std::string_view today);
std::optional<std::string> snoozeRemaining(std::optional<double> untilMs, EpochMs now = nowMs());

}  // namespace pendra
