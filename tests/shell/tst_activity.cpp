// The activity monitor against the desktop's services: fake ones on a private D-Bus daemon (idle,
// lock, sleep), the X server's screen-saver extension on Xvfb, and the away clock's rules.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "activity_monitor.h"
#include "activity_sources.h"
#include "away_clock.h"
#include "event_bus.h"
#include "log.h"
#include "state.h"
#include "x_desktop.h"

using pendra::EventBus;
using pendra::Json;
using pendra::shell::ActivityMonitor;
using pendra::shell::AwayClock;
using pendra::shell::Log;

// GNOME's idle monitor, answering what the test sets.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    quint64 idleMs = 0;
public slots:
    quint64 GetIdletime() { return idleMs; }
};

// logind's session object with its lock hint.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    bool locked = false;
    bool lockedHint() const { return locked; }
};

namespace {

struct Round {
    double now;
    bool away;
    std::optional<double> startedAt;
    std::uint64_t expected;
};
using Rounds = std::vector<Round>;

}  // namespace

Q_DECLARE_METATYPE(Rounds)

namespace {

// What the monitor posted, in order.
struct Reports {
    QList<QPair<QString, Json>> events;

    explicit Reports(EventBus& bus)
    {
        QObject::connect(&bus, &EventBus::idleSeconds, &bus, [this](quint64 seconds) {
            events.append({"idle-secs", Json(seconds)});
        });
        QObject::connect(&bus, &EventBus::awaySeconds, &bus, [this](quint64 seconds) {
            events.append({"away-secs", Json(seconds)});
        });
    }
    std::optional<std::uint64_t> last(const QString& name) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == name)
                return it->second.get<std::uint64_t>();
        return std::nullopt;
    }
    // The last value above 0 before the latest 0 of that event.
    std::uint64_t lastBeforeZero(const QString& name) const
    {
        bool seenZero = false;
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->first != name)
                continue;
            const auto value = it->second.get<std::uint64_t>();
            if (value == 0)
                seenZero = true;
            else if (seenZero)
                return value;
        }
        return 0;
    }
};

}  // namespace

class ActivityTest : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;
    QTemporaryDir m_logDir;

    QString logText() const
    {
        QFile file(m_logDir.path() + "/Pendra.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // One private bus serves as both the session and the system bus, so the fakes of the desktop
    // and of logind live on it. libdbus reads the bus addresses once, so they are set before any
    // connection.
    void initTestCase()
    {
        m_daemon.start("dbus-daemon",
                       {"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + m_logDir.path()});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine() || m_daemon.waitForReadyRead(100), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        qputenv("XDG_SESSION_TYPE", "wayland");  // the D-Bus sources, not the X server
    }
    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    void awayClock_data()
    {
        QTest::addColumn<Rounds>("rounds");
        QTest::newRow("never away") << Rounds{{10, false, {}, 0}, {11, false, {}, 0}};
        // The last length is reported once more after the unlock; the 0 after it books the period.
        QTest::newRow("locked for three seconds")
            << Rounds{{10, true, {}, 1}, {11, true, {}, 1}, {12, true, {}, 2}, {13, false, {}, 3}, {14, false, {}, 0}};
        QTest::newRow("a sleep that no round saw")
            << Rounds{{10, false, {}, 0}, {100, false, 11.0, 89}, {101, false, {}, 0}};
        QTest::newRow("announced sleep, woken 490 s later")
            << Rounds{{10, true, {}, 1}, {500, false, {}, 490}, {501, false, {}, 0}};
        QTest::newRow("asleep while locked counts from the lock")
            << Rounds{{10, true, {}, 1}, {20, true, 12.0, 10}, {21, false, {}, 11}, {22, false, {}, 0}};
        QTest::newRow("a start after now counts from now") << Rounds{{10, false, 12.0, 1}, {11, false, {}, 0}};
        QTest::newRow("locked again after the 0")
            << Rounds{{10, true, {}, 1}, {11, false, {}, 1}, {12, false, {}, 0}, {13, true, {}, 1}};
    }
    void awayClock()
    {
        QFETCH(Rounds, rounds);
        AwayClock clock;
        for (const Round& r : rounds)
            QCOMPARE(clock.round(r.now, r.away, r.startedAt), r.expected);
    }

    // With nothing answering both are 0, and the log names what was tried.
    void withoutSourcesBothAreZero()
    {
        EventBus bus;
        Reports reports(bus);
        Log log({m_logDir.path(), "Pendra.log", 5'000'000, 3, false});
        log.captureQtMessages();
        ActivityMonitor monitor(bus);
        QTRY_VERIFY_WITH_TIMEOUT(reports.events.size() >= 4, 5000);
        for (const auto& [name, payload] : reports.events)
            QCOMPARE(payload, Json(0));
        const QString line = logText();
        QVERIFY2(line.contains("no source of idle time answered (tried org.gnome.Mutter.IdleMonitor.GetIdletime, "
                               "org.freedesktop.ScreenSaver.GetSessionIdleTime), idle is 0"),
                 qPrintable(line));
        QVERIFY(
            line.contains("no source of the session's lock answered (tried logind's LockedHint, "
                          "org.freedesktop.ScreenSaver.GetActive)"));
        QCOMPARE(line.count("activity monitor:"), 1);
    }

    // Idle rises and falls back on input; a lock and a sleep are away until unlock and wake-up, and
    // their whole length is reported before the 0. Every round is "idle-secs" then "away-secs".
    void theDesktopsServices()
    {
        QDBusConnection fakes = QDBusConnection::connectToBus(m_address, "fakes");
        QVERIFY(fakes.isConnected());
        FakeIdleMonitor idle;
        FakeSession session;
        QVERIFY(fakes.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &idle, QDBusConnection::ExportAllSlots));
        QVERIFY(fakes.registerService("org.gnome.Mutter.IdleMonitor"));
        QVERIFY(fakes.registerObject("/org/freedesktop/login1/session/auto", &session,
                                     QDBusConnection::ExportAllProperties));
        QVERIFY(fakes.registerService("org.freedesktop.login1"));
        const auto prepareForSleep = [&fakes](bool goingToSleep) {
            QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1",
                                                             "org.freedesktop.login1.Manager", "PrepareForSleep");
            signal << goingToSleep;
            QVERIFY(fakes.send(signal));
        };

        EventBus bus;
        Reports reports(bus);
        QTemporaryDir logDir;
        Log log({logDir.path(), "Pendra.log", 5'000'000, 3, false});
        log.captureQtMessages();
        {
            ActivityMonitor monitor(bus);
            idle.idleMs = 125'400;
            QTRY_COMPARE_WITH_TIMEOUT(reports.last("idle-secs"), std::optional<std::uint64_t>(125), 5000);
            idle.idleMs = 300;
            QTRY_COMPARE_WITH_TIMEOUT(reports.last("idle-secs"), std::optional<std::uint64_t>(0), 5000);

            session.locked = true;
            QTRY_VERIFY_WITH_TIMEOUT(reports.last("away-secs") >= 2u, 5000);
            session.locked = false;
            QTRY_COMPARE_WITH_TIMEOUT(reports.last("away-secs"), std::optional<std::uint64_t>(0), 5000);
            QVERIFY(reports.lastBeforeZero("away-secs") >= 2);

            prepareForSleep(true);
            QTest::qWait(3000);
            prepareForSleep(false);
            QTRY_COMPARE_WITH_TIMEOUT(reports.last("away-secs"), std::optional<std::uint64_t>(0), 5000);
            QVERIFY(reports.lastBeforeZero("away-secs") >= 3);
        }
        QFile file(logDir.path() + "/Pendra.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(
            file.readAll().contains("activity monitor: idle time from org.gnome.Mutter.IdleMonitor.GetIdletime; "
                                    "the session's lock from logind's LockedHint"));
        for (qsizetype i = 0; i < reports.events.size(); ++i) {
            QCOMPARE(reports.events[i].first, i % 2 == 0 ? QString("idle-secs") : QString("away-secs"));
            QVERIFY(reports.events[i].second.is_number_unsigned());
        }
        fakes.unregisterService("org.gnome.Mutter.IdleMonitor");
        fakes.unregisterService("org.freedesktop.login1");
        QDBusConnection::disconnectFromBus("fakes");
    }

    // On X11 the server counts the time since the last input; moving the pointer starts it again.
    void theXServersIdleTime()
    {
        support::XDesktop desktop(false);
        QVERIFY(!desktop.display().isEmpty());
        qputenv("DISPLAY", desktop.display().toUtf8());
        pendra::shell::X11IdleSource source;
        QTRY_VERIFY_WITH_TIMEOUT(source.idleMs().value_or(0) >= 1500, 5000);
        desktop.tool("xdotool", {"mousemove", "100", "100"});
        QVERIFY(source.idleMs().value_or(1000) < 1000);
        qunsetenv("DISPLAY");
        QVERIFY(!pendra::shell::X11IdleSource().idleMs());
    }
};

QTEST_GUILESS_MAIN(ActivityTest)
#include "tst_activity.moc"
