/*
 * Keeps the start of an away period between rounds and turns it into whole seconds, forgetting it
 * at the first round that finds the user back.
 */
#include "away_clock.h"

#include <algorithm>
#include <cmath>

namespace pendra::shell {

std::uint64_t AwayClock::round(double now, bool away, std::optional<double> startedAt)
{
    if (startedAt && !m_since)
        m_since = std::min(*startedAt, now);
    if (away && !m_since)
        m_since = now;
    if (!m_since)
        return 0;
    const auto seconds = static_cast<std::uint64_t>(std::max(1.0, std::round(now - *m_since)));
    if (!away)
        m_since.reset();
    return seconds;
}

}  // namespace pendra::shell
