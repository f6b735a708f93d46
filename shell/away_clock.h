#pragma once
// How long the user has been away from the computer: since the session was locked or the machine
// went to sleep. One reading per round of the activity monitor.

#include <cstdint>
#include <optional>

namespace pendra::shell {

class AwayClock {
public:
    // `now`: seconds on a clock that keeps running while the machine sleeps. `away`: the session is
    // locked or the machine is asleep at this round. `startedAt`: when an away period began since the
    // previous round, if known (a sleep that has already ended by now, say).
    // Gives the seconds of the period in progress, at least 1, and 0 when there is none. When a period
    // has ended, its final length is given once more, so that a sleep no round saw is still reported
    // before the 0 that books it.
    std::uint64_t round(double now, bool away, std::optional<double> startedAt = std::nullopt);

private:
    std::optional<double> m_since;
};

}  // namespace pendra::shell
