#pragma once
// Shared helpers for the core's tests: local moments, small requests, readable failure output.

#include <ctime>
#include <string>

#include <QtTest/QtTest>

#include "context.h"
#include "state.h"

namespace QTest {
template <>
inline char* toString(const std::string& text)
{
    return qstrdup(("\"" + text + "\"").c_str());
}
template <>
inline char* toString(const pendra::TrackerState& state)
{
    return qstrdup(pendra::toJson(state).dump().c_str());
}
template <>
inline char* toString(const pendra::Json& value)
{
    return qstrdup(value.dump().c_str());
}
}  // namespace QTest

namespace support {

// Epoch milliseconds of a local wall-clock time (the tests run in Europe/Prague).
inline pendra::EpochMs localMs(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<pendra::EpochMs>(std::mktime(&tm)) * 1000;
}

inline pendra::TrackedRequest request(std::string id, double held, std::string status = "active",
                                      std::string date = "2026-03-10")
{
    pendra::TrackedRequest r;
    r.id = id;
    r.tno = "T" + id;
    r.project = "Projekt " + id;
    r.desc = "Požadavek " + id;
    r.held = held;
    r.days = {{std::move(date), 1}};
    r.status = std::move(status);
    return r;
}

// A context at a fixed moment with ids "n1", "n2", … so that results can be compared exactly.
inline pendra::Context contextAt(pendra::EpochMs now)
{
    pendra::Context context;
    context.now = now;
    context.today = pendra::todayKey(now);
    context.newId = [counter = 0]() mutable { return "n" + std::to_string(++counter); };
    return context;
}

}  // namespace support
