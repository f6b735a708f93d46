#pragma once
// The real program on a test's X server: in an empty home, with a saved state and settings, at a
// scale, and, when asked, with a session bus that carries its controls to accessibility tools, or
// with fake servers to talk to.

#include "local_storage.h"
#include "testbed.h"
#include "x_desktop.h"

namespace support {

struct Pendra {
    Home home;
    QProcess process;

    Pendra(const XDesktop& desktop, const Json& state, const QString& scale = "1", const Json& settings = nullptr)
    {
        home.env.insert("DISPLAY", desktop.display());
        home.env.insert("QT_SCALE_FACTOR", scale);
        QFile file(home.dataDir() + "/state.json");
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(state.dump()));
        file.close();
        if (!settings.is_null())
            pendra::shell::SqliteStorage(home.dataDir() + "/storage.sqlite3").write("cs:settings", settings.dump());
    }
    ~Pendra()
    {
        if (process.state() == QProcess::Running)
            Home::stop(process);
    }
    // Its controls on the session bus's accessibility bus.
    void accessibleOn(const QString& sessionBus)
    {
        home.env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        home.env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    // The tests' program, talking to these servers.
    void talkingTo(const TestTls& tls, const FakeGoogle& google, const FakeKvarn& kvarn)
    {
        support::talkingTo(home, tls, google, kvarn);
    }
    // The addresses the program has opened with the desktop's default handler, in order.
    QStringList opened() const { return openedIn(home); }
    void start() { home.startRunning(process); }
};

// A saved request: active or paused, with its held seconds on one day.
inline Json savedRequest(const std::string& tno, const std::string& project, double held, const std::string& day,
                         const char* status = "active")
{
    return {{"id", "id-" + tno},
            {"tno", tno},
            {"project", project},
            {"desc", "Popis požadavku " + tno},
            {"held", held},
            {"logged", 0},
            {"days", Json::array({{{"date", day}, {"weight", 1}}})},
            {"status", status}};
}

// Waits until the window's geometry has stopped changing (the views place it after their layout).
inline QRect settled(const XDesktop& desktop, const QString& id)
{
    QRect last = desktop.geometry(id);
    for (int stable = 0; stable < 4;) {
        QTest::qWait(150);
        const QRect now = desktop.geometry(id);
        stable = now == last ? stable + 1 : 0;
        last = now;
    }
    return last;
}

}  // namespace support
