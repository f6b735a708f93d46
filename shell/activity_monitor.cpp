/*
 * Runs one measuring round a second on a low-priority thread and emits the results on the bus.
 * ActivityMonitor owns the thread, and an ActivityRounds object living on it holds the D-Bus
 * connections, the sources and the timer. A round looks for missing sources when that is due,
 * reads idle time and lock, works out from two clocks whether the machine slept, and has AwayClock
 * turn this into away seconds.
 */
#include "activity_monitor.h"

#include <QDBusConnection>
#include <QStringList>
#include <QTimer>
#include <ctime>
#include <memory>
#include <optional>

#include "activity_sources.h"
#include "away_clock.h"
#include "event_bus.h"
#include "log_categories.h"

namespace pendra::shell {

namespace {

double secondsOn(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs on through the machine's sleep.
double bootSeconds()
{
    return secondsOn(CLOCK_BOOTTIME);
}

// How long the machine has slept since it started: the boot clock runs through sleep, the monotonic
// one does not.
double sleptSeconds()
{
    // With the boot clock at 5000 s and the monotonic one at 4400 s, the machine has slept 600 s
    // in all; round() looks at how much this grew.
    return secondsOn(CLOCK_BOOTTIME) - secondsOn(CLOCK_MONOTONIC);
}

// A sleep of less than this between two rounds is the clocks' noise, not a sleep.
constexpr double minimalSleep = 1.0;
// While a source is missing, the sources are asked again this often (in rounds).
constexpr int roundsBetweenProbes = 60;

// Names of its own, so closing these connections by name leaves Qt's shared default ones open.
const QString sessionConnection = QStringLiteral("pendra-activity-session");
const QString systemConnection = QStringLiteral("pendra-activity-system");

template <typename Source>
QString names(const std::vector<std::unique_ptr<Source>>& sources)
{
    QStringList list;
    for (const auto& source : sources)
        list << source->name();
    return list.join(", ");
}

// Keeps the first source of the list that answers.
template <typename Source, typename Ask>
std::unique_ptr<Source> firstAnswering(std::vector<std::unique_ptr<Source>>& sources, Ask ask)
{
    // Later sources are not asked once one answers. The chosen one is moved out, which leaves a
    // null pointer in the caller's list.
    for (auto& source : sources)
        if (ask(*source))
            return std::move(source);
    return nullptr;
}

class ActivityRounds : public QObject {
public:
    explicit ActivityRounds(EventBus& bus)
        : m_bus(bus)
    {
    }

    ~ActivityRounds() override
    {
        // The sources use the connections, so they go before these are closed.
        m_sleep.reset();
        m_idle.reset();
        m_lock.reset();
        QDBusConnection::disconnectFromBus(sessionConnection);
        QDBusConnection::disconnectFromBus(systemConnection);
    }

    // On the monitor's thread.
    void start()
    {
        m_session = QDBusConnection::connectToBus(QDBusConnection::SessionBus, sessionConnection);
        m_system = QDBusConnection::connectToBus(QDBusConnection::SystemBus, systemConnection);
        m_sleep = std::make_unique<SleepSignal>(m_system);
        connect(m_sleep.get(), &SleepSignal::preparing, this, [this](bool goingToSleep) {
            m_asleep = goingToSleep;
            // Only the first announcement since the last round sets the start, on the same boot
            // clock that round() uses for `now`.
            if (goingToSleep && !m_sleepStartedAt)
                m_sleepStartedAt = bootSeconds();
        });
        // The starting point for round(): sleep from before the monitor started must not count as
        // a new one.
        m_slept = sleptSeconds();
        connect(&m_timer, &QTimer::timeout, this, [this] { round(); });
        m_timer.start(1000);
    }

private:
    void round()
    {
        // The counter starts at 0, so the first round probes. A source that fails sets it back to
        // 0, which makes the next round probe.
        if (m_roundsToProbe-- <= 0)
            probe();
        const std::uint64_t idle = readIdle();
        const bool locked = readLocked();

        const double now = bootSeconds();
        const double slept = sleptSeconds();
        // Taken and cleared, so an announced start is handed to one round only.
        std::optional<double> startedAt = std::exchange(m_sleepStartedAt, std::nullopt);
        // If the total grew from 100 to 700 s and `now` is 5000, the sleep is taken to have begun
        // at 4400. This also applies when a round between the announcement and the sleep already
        // took the announced start.
        if (slept - m_slept >= minimalSleep && !startedAt)
            startedAt = now - (slept - m_slept);  // a sleep that no signal announced
        m_slept = slept;
        const std::uint64_t away = m_away.round(now, locked || m_asleep, startedAt);

        emit m_bus.idleSeconds(idle);
        emit m_bus.awaySeconds(away);
    }

    // A source that fails once repeats its last reading for that round and is asked for again at
    // the next one, so that one slow answer does not end an idle period that is still going on.
    std::uint64_t readIdle()
    {
        if (!m_idle)
            return 0;
        if (const std::optional<std::uint64_t> ms = m_idle->idleMs()) {
            m_lastIdle = *ms / 1000;
            return m_lastIdle;
        }
        m_idle.reset();
        m_roundsToProbe = 0;
        // The reading is repeated once and cleared: 300 s before the failure gives 300 for this
        // round, then 0 if the next probe finds no source.
        return std::exchange(m_lastIdle, 0);
    }

    bool readLocked()
    {
        if (!m_lock)
            return false;
        if (const std::optional<bool> locked = m_lock->locked()) {
            m_lastLocked = *locked;
            return m_lastLocked;
        }
        m_lock.reset();
        m_roundsToProbe = 0;
        // Likewise, a locked session counts as locked for one more round, then as unlocked unless
        // a source answers.
        return std::exchange(m_lastLocked, false);
    }

    void probe()
    {
        m_roundsToProbe = roundsBetweenProbes;
        // Only a missing source is looked for; one that answers is kept until it fails.
        if (!m_idle) {
            auto sources = idleSources(isWaylandSession(), m_session);
            // Collected before firstAnswering, because names() would dereference the null pointer
            // it leaves behind.
            m_idleTried = names(sources);
            m_idle = firstAnswering(sources, [](IdleSource& s) { return s.idleMs().has_value(); });
        }
        if (!m_lock) {
            auto sources = lockSources(m_system, m_session);
            m_lockTried = names(sources);
            m_lock = firstAnswering(sources, [](LockSource& s) { return s.locked().has_value(); });
        }
        const QString idle = m_idle ? "idle time from " + m_idle->name()
                                    : "no source of idle time answered (tried " + m_idleTried + "), idle is 0";
        const QString lock = m_lock ? "the session's lock from " + m_lock->name()
                                    : "no source of the session's lock answered (tried " + m_lockTried +
                                          "), away counts only the machine's sleep";
        const QString line = "activity monitor: " + idle + "; " + lock;
        // Logged only when the outcome differs from the last probe's, so repeated fruitless probes
        // do not fill the log.
        if (line != m_lastProbeLine)
            qCInfo(lcShell).noquote() << line;
        m_lastProbeLine = line;
    }

    EventBus& m_bus;
    // A child of this object, so moveToThread takes it along; a QTimer must be started on the
    // thread it lives on.
    QTimer m_timer{this};
    QDBusConnection m_session{QString()};
    QDBusConnection m_system{QString()};
    std::unique_ptr<SleepSignal> m_sleep;
    std::unique_ptr<IdleSource> m_idle;
    std::unique_ptr<LockSource> m_lock;
    QString m_idleTried, m_lockTried, m_lastProbeLine;
    int m_roundsToProbe = 0;
    std::uint64_t m_lastIdle = 0;
    bool m_lastLocked = false;
    bool m_asleep = false;
    std::optional<double> m_sleepStartedAt;
    double m_slept = 0;
    AwayClock m_away;
};

}  // namespace

ActivityMonitor::ActivityMonitor(EventBus& bus)
{
    // Created without a parent, since Qt does not move an object that has one to another thread;
    // deleteLater on `finished` frees it instead.
    auto* rounds = new ActivityRounds(bus);
    rounds->moveToThread(&m_thread);
    // The receiver lives on the new thread, so start() runs there and opens the connections there.
    QObject::connect(&m_thread, &QThread::started, rounds, &ActivityRounds::start);
    QObject::connect(&m_thread, &QThread::finished, rounds, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("activity"));
    m_thread.start(QThread::LowPriority);
}

ActivityMonitor::~ActivityMonitor()
{
    // A round under way still completes and may emit before the loop ends, so the bus must outlive
    // this wait.
    m_thread.quit();
    m_thread.wait();
}

}  // namespace pendra::shell
