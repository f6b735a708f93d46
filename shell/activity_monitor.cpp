#include "activity_monitor.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "event_bus.h"

namespace pendra::shell {

ActivityMonitor::ActivityMonitor(EventBus& bus)
    : m_thread([&bus](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any sleeper;
          std::unique_lock lock(mutex);
          while (!sleeper.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; })) {
              if (stop.stop_requested())
                  return;
              bus.post("idle-secs", 0);
              bus.post("away-secs", 0);
          }
      })
{
}

}  // namespace pendra::shell
