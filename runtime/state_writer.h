#pragma once
// Runs the saves of the tracker state on a thread of its own, so the interface never waits for
// the disk. Saves land in the order they were handed over; a state handed over while an earlier
// one is still waiting replaces it, so the newest state always lands last.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "persistence.h"

namespace pendra {

class StateWriter {
public:
    using SaveFunction = std::function<SaveOutcome(const TrackerState&)>;

    explicit StateWriter(SaveFunction save);
    ~StateWriter();  // writes what is still waiting, then stops
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    void save(TrackerState state);
    // Hands the state over and waits until it is written; the outcome of that save.
    SaveOutcome saveAndWait(TrackerState state);
    // Waits until everything handed over so far is written.
    void flush();

private:
    std::uint64_t submit(TrackerState state);
    void run(std::stop_token stop);

    SaveFunction m_save;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_written;
    std::optional<TrackerState> m_waiting;
    std::uint64_t m_handedOver = 0;  // numbers the states handed over
    std::uint64_t m_landed = 0;      // the number of the newest state written
    SaveOutcome m_lastOutcome;
    std::jthread m_thread;  // last: it starts when everything above exists
};

}  // namespace pendra
