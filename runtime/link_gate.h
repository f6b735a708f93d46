#pragma once
// How many "pendra:" links the program takes: each sets off a look-up on the work-log server with
// the user's token, so a call (a start, a D-Bus Open) brings at most MAX_LINKS_PER_CALL different
// links, and the program takes at most MAX_LINKS_PER_MINUTE in any minute. A call over either bound
// is refused whole, with words for its sender; the same link twice in a call counts once.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "result.h"

namespace pendra {

inline constexpr int MAX_LINKS_PER_CALL = 50;
inline constexpr int MAX_LINKS_PER_MINUTE = 200;

class LinkGate {
public:
    // `nowMs` is a monotonic clock in milliseconds.
    explicit LinkGate(std::function<qint64()> nowMs);

    // The links of one call, each once, when the program takes them; otherwise why not.
    Result<QStringList> admit(const QStringList& links);

private:
    std::function<qint64()> m_now;
    std::deque<qint64> m_taken;  // when each link of the last minute was taken
};

}  // namespace pendra
