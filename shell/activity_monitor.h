#pragma once
// Reports "idle-secs" and "away-secs" once a second. This build has no source of user activity,
// so both are always 0.

#include <thread>

namespace pendra {
class EventBus;
}

namespace pendra::shell {

class ActivityMonitor {
public:
    explicit ActivityMonitor(EventBus& bus);

private:
    std::jthread m_thread;  // stopped and joined at quit, so it never posts to a bus that is gone
};

}  // namespace pendra::shell
