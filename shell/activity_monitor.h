#pragma once
// Reports the idle and the away seconds on the bus once a second, in that order, each a whole number of
// seconds: how long the user has not touched the keyboard or mouse, and how long the session has
// been locked or the machine asleep (0 when it is neither). Measured on a thread of its own, with one
// cheap query of each a second; the sources are in activity_sources.h.

#include <QThread>

namespace pendra {
class EventBus;
}

namespace pendra::shell {

class ActivityMonitor {
public:
    explicit ActivityMonitor(EventBus& bus);
    ~ActivityMonitor();  // stops and joins the thread, so it never posts to a bus that is gone
    ActivityMonitor(const ActivityMonitor&) = delete;
    ActivityMonitor& operator=(const ActivityMonitor&) = delete;

private:
    QThread m_thread;
};

}  // namespace pendra::shell
