/*
 * Keeps one slot for the waiting state and two counters, all under one mutex. The thread empties
 * the slot, saves with the lock released so callers can hand over meanwhile, then records the
 * number that landed.
 */
#include "state_writer.h"

namespace pendra {

StateWriter::StateWriter(SaveFunction save)
    : m_save(std::move(save))
    , m_thread([this](std::stop_token stop) { run(stop); })
{
}

StateWriter::~StateWriter()
{
    flush();
    m_thread.request_stop();
    m_wake.notify_all();
}

std::uint64_t StateWriter::submit(TrackerState state)
{
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        m_waiting = std::move(state);
        number = ++m_handedOver;
    }
    m_wake.notify_one();
    return number;
}

void StateWriter::save(TrackerState state)
{
    submit(std::move(state));
}

SaveOutcome StateWriter::saveAndWait(TrackerState state)
{
    const std::uint64_t number = submit(std::move(state));
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [&] { return m_landed >= number; });
    return m_lastOutcome;
}

void StateWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [&] { return m_landed >= m_handedOver; });
}

void StateWriter::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, stop, [this] { return m_waiting.has_value(); });
        if (!m_waiting)
            return;  // stop requested with nothing waiting
        const TrackerState state = std::move(*m_waiting);
        m_waiting.reset();
        // Read under the lock that emptied the slot, so it numbers the state just taken. If 1 and
        // 2 were handed over before the thread woke, only 2 is saved, m_landed goes from 0 to 2,
        // and a caller waiting for 1 is released too.
        const std::uint64_t number = m_handedOver;
        lock.unlock();
        const SaveOutcome outcome = m_save(state);
        lock.lock();
        m_lastOutcome = outcome;
        m_landed = number;
        m_written.notify_all();
    }
}

}  // namespace pendra
