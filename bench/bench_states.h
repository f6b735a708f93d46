/*
 * Builds a made-up tracker state for the benchmarks to work on, in the two sizes the caller gives;
 * 0 leaves that list empty.
 */
#pragma once
// States for the benchmarks: active requests tracked today and a history of finished ones.
#include <string>

#include "state.h"

namespace pendra {

inline TrackerState stateWith(int requests, int history)
{
    TrackerState s;
    for (int i = 0; i < requests; ++i) {
        TrackedRequest r;
        r.id = newId();
        r.tno = "T" + std::to_string(124000 + i);
        r.project = "Rezervační portál";
        r.desc = "Chyba při storno rezervace s voucherem";
        r.task = "Analýza";
        r.held = 1234.5 + i;
        r.days = {{"2026-03-09", 1}, {"2026-03-10", 1}};
        s.requests.push_back(std::move(r));
    }
    History::Entries& entries = s.history.edit();
    // The logged values repeat every seven entries, from 0 up to 3600.25 * 6 = 21601.5, so entries
    // 0 and 7 both get 0.
    for (int i = 0; i < history; ++i)
        entries.push_back({"T" + std::to_string(100000 + i), "Fakturace", "Export faktur do ISDOC 6.0", std::nullopt,
                           3600.25 * (i % 7), "2026-02-14"});
    return s;
}

}  // namespace pendra
