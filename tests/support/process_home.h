#pragma once
// The real program in an empty home without a display, started as a user would. When the tests
// run as root, the program can run as the unprivileged user "nobody", so that file permissions
// bite as they do for a real user.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace support {

using Json = nlohmann::ordered_json;

inline constexpr uid_t NOBODY = 65534;

struct Home {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bool asNobody = false;
    QString program = PENDRA_EXECUTABLE;

    // `dataDir` moves the data folder elsewhere (onto a small file system, for instance).
    explicit Home(bool unprivileged = false, const QString& dataHome = {})
        : asNobody(unprivileged && ::getuid() == 0)
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        const QString home = dir.path();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", dataHome.isEmpty() ? home + "/data" : dataHome);
        env.insert("XDG_STATE_HOME", home + "/state");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        QDir().mkpath(home + "/run");
        QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(dataDir());
        if (asNobody)
            giveToNobody(home);
    }
    // A Pendra that an action started apart ends with the home, also when a test failed first.
    ~Home()
    {
        if (holdsInstance())
            ::kill(runningPid(), SIGTERM);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    QString dataDir() const { return env.value("XDG_DATA_HOME") + "/cz.pendra.desktop"; }

    // Hands a folder and everything in it to the user the program runs as.
    static void giveToNobody(const QString& path)
    {
        QProcess::execute("chown", {"-R", QString::number(NOBODY) + ":" + QString::number(NOBODY), path});
    }

    QString log() const
    {
        QFile file(dir.path() + "/state/cz.pendra.desktop/Pendra.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Json readJson(const QString& name) const
    {
        QFile file(dataDir() + "/" + name);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }
    Json state() const { return readJson("state.json"); }

    void start(QProcess& process, const QStringList& args = {}) const
    {
        process.setProcessEnvironment(env);
        if (asNobody) {
            process.setProgram("setpriv");
            process.setArguments(QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program} + args);
        } else {
            process.setProgram(program);
            process.setArguments(args);
        }
        process.start();
        QVERIFY(process.waitForStarted());
    }
    // Starts the program and waits until it runs.
    void startRunning(QProcess& process) const
    {
        const qsizetype starts = log().count("Pendra 2.5.1 started");
        start(process);
        QTRY_VERIFY_WITH_TIMEOUT(log().count("Pendra 2.5.1 started") > starts, 60000);
    }
    // A second start hands its link over and ends at once with 0.
    void handOver(const QString& url) const
    {
        QProcess second;
        start(second, {url});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }
    // Whether a running Pendra holds the instance lock (so that the pid it names is its own).
    bool holdsInstance() const
    {
        const int fd = ::open(QFile::encodeName(dataDir() + "/pendra.lock").constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held && runningPid() > 0;
    }
    // The process that holds the instance lock: the lock file names it.
    pid_t runningPid() const
    {
        QFile lock(dataDir() + "/pendra.lock");
        return lock.open(QIODevice::ReadOnly) ? pid_t(lock.readAll().trimmed().toInt()) : 0;
    }
    // Stops the running Pendra that the test did not start itself (an action started it apart).
    void stopRunning() const
    {
        const pid_t pid = runningPid();
        QVERIFY(pid > 0);  // never 0: that would signal the test's whole group
        const qsizetype stopped = log().count("Pendra stopped");
        ::kill(pid, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(log().count("Pendra stopped") > stopped, 10000);
    }
    static void stop(QProcess& process, int signal = SIGTERM)
    {
        QVERIFY(process.processId() > 0);  // never 0: that would signal the test's whole group
        ::kill(process.processId(), signal);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

inline double heldOf(const Json& state, const char* tno)
{
    if (!state.is_object())
        return -1;
    for (const Json& r : state["requests"])
        if (r["tno"] == tno)
            return r["held"].get<double>();
    return -1;
}

// The saved text of a state with one active request.
inline std::string stateWith(const char* tno, double held)
{
    Json request = {{"id", std::string("id-") + tno},
                    {"tno", tno},
                    {"project", "P"},
                    {"desc", "D"},
                    {"held", held},
                    {"logged", 0},
                    {"days", Json::array({{{"date", "2026-01-01"}, {"weight", 1}}})},
                    {"status", "active"}};
    return Json{{"requests", Json::array({request})}}.dump();
}

}  // namespace support
