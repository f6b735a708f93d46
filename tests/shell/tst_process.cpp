// The real program, started as a user would: in an empty home without a display.
#include <QRegularExpression>
#include <QScopeGuard>
#include <sys/stat.h>

#include "instance.h"
#include "local_storage.h"
#include "process_home.h"
#include "restart.h"
#include "state.h"
#include "update_bench.h"

using support::heldOf;
using support::Home;
using support::Json;

namespace {

// Where an installed version keeps the desktop program's library that its program loads.
const QString DESKTOP_LIBRARY = "lib/pendra/libpendra-desktop.so";

// An installation of the real program as version 2.5.0 with version 2.5.1 (the same program, which
// is 2.5.1) installed beside it and current.
struct UpdatedInstallation : support::Installation {
    UpdatedInstallation()
        : support::Installation(PENDRA_EXECUTABLE, "2.5.0")
    {
        const QString oldLibrary = layout.versionFolder("2.5.0") + '/' + DESKTOP_LIBRARY;
        QDir().mkpath(QFileInfo(oldLibrary).absolutePath());
        QFile::copy(PENDRA_DESKTOP_LIBRARY, oldLibrary);
        QFile program(PENDRA_EXECUTABLE);
        QFile library(PENDRA_DESKTOP_LIBRARY);
        program.open(QIODevice::ReadOnly);
        library.open(QIODevice::ReadOnly);
        const QByteArray package = support::tarOf(
            {{"bin/pendra", 'f', program.readAll(), {}, 0755}, {DESKTOP_LIBRARY, 'f', library.readAll(), {}, 0644}});
        const pendra::Result<> installed =
            pendra::shell::installPackage(layout, support::packageFile(package), "2.5.1");
        if (!installed)
            qFatal("%s", qPrintable(installed.why()));
    }
    QString programOf(qint64 pid) const { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)); }
};

}  // namespace

class ProcessTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartDeepLinkAndStop()
    {
        Home home;
        QProcess pendra;
        home.start(pendra, {"not-a-link"});
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra 2.5.1 started"), 60000);
        QVERIFY(home.log().contains("no display found: running with the offscreen platform"));
        QVERIFY(
            home.log().contains("windows: strip hotspot panel finish send add settings update alert alertright "
                                "alertbottom alertleft main"));
        QVERIFY(home.log().contains("ignoring arguments that are not pendra: URLs: not-a-link"));
        const QRegularExpression form(R"(^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[\w+\]\[(INFO|WARN|ERROR)\] .*$)");
        for (const QString& line : home.log().split('\n', Qt::SkipEmptyParts))
            QVERIFY2(form.match(line).hasMatch(), qPrintable(line));

        // The autosave writes the empty state; nothing is active, so a pause is being counted.
        QTRY_VERIFY_WITH_TIMEOUT(home.state().is_object(), 60000);
        Json saved = home.state();
        QVERIFY(saved["pauseLive"].get<double>() >= 9);
        saved["pauseLive"] = 0;
        // The history is kept apart (the state names it), the time of the save and its generation.
        QCOMPARE(saved["historyTag"], Json(pendra::History().tag()));
        QVERIFY(saved["savedAt"].get<double>() > 1.7e12);
        QVERIFY(saved["generation"].get<double>() >= 1);
        saved.erase("historyTag");
        saved.erase("savedAt");
        saved.erase("generation");
        QCOMPARE(QString::fromStdString(saved.dump()),
                 QString(R"({"requests":[],"history":[],"paused":false,"snoozeUntil":null,"idleDays":{},)"
                         R"("idleLive":0,"away":false,"awayDays":{},"pauseLive":0,"pauseDays":{}})"));

        home.handOver("pendra://T124720");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T124720") >= 0, 5000);
        const Json request = home.state()["requests"][0];
        QCOMPARE(request["project"], Json("Ukázkový projekt"));
        QCOMPARE(request["desc"], Json("Ukázkový požadavek"));
        QCOMPARE(request["task"], Json("Ukázkový úkol"));
        QCOMPARE(request["status"], Json("active"));
        QTest::qWait(2500);

        Home::stop(pendra);
        const double held = heldOf(home.state(), "T124720");
        QVERIFY2(held >= 2, qPrintable(QString::number(held)));  // counted up to the end, saved at quit
        QVERIFY(home.log().contains("Pendra stopped"));
    }

    // The data and the log are the user's only: their folders 0700 and their files 0600, also
    // when an earlier version left them open to everyone.
    void theDataAndTheLogAreTheUsersOnly()
    {
        Home home;
        const QString logDir = home.env.value("XDG_STATE_HOME") + "/cz.pendra.desktop";
        QDir().mkpath(logDir);
        QFile state(home.dataDir() + "/state.json");
        QVERIFY(state.open(QIODevice::WriteOnly));
        state.write(QByteArray::fromStdString(support::stateWith("T1", 10)));
        state.close();
        const auto loose = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const QString& path : {home.dataDir(), logDir})
            QFile::setPermissions(path, loose | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        QFile::setPermissions(state.fileName(), loose);
        QProcess pendra;
        home.startRunning(pendra);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.dataDir() + "/storage.sqlite3"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T1") > 10, 20000);  // written again since
        const auto mode = [](const QString& path) {
            return QFileInfo(path).permissions() & 0x7077;
        };  // owner, group, others
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        QCOMPARE(mode(home.dataDir()), owner | QFile::ExeOwner);
        QCOMPARE(mode(logDir), owner | QFile::ExeOwner);
        for (const QString& file : QDir(home.dataDir()).entryList(QDir::Files))
            QVERIFY2(mode(home.dataDir() + '/' + file) == owner, qPrintable(file));
        QCOMPARE(mode(logDir + "/Pendra.log"), owner);
        Home::stop(pendra);
    }

    // A display that is gone (a stale DISPLAY) is not the end: Pendra runs on the next platform,
    // says so, and chooses it for itself alone, so the programs it opens inherit the environment as it was.
    void aStaleDisplayFallsBackWithALogLine()
    {
        Home home;
        home.env.insert("DISPLAY", ":199");
        QProcess pendra;
        home.startRunning(pendra);
        QVERIFY(home.log().contains("the display could not be used (tried xcb;offscreen): running on offscreen"));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pendra.processId()));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        const QList<QByteArray> variables = environ.readAll().split('\0');
        QVERIFY(variables.contains("DISPLAY=:199"));
        QVERIFY(std::none_of(variables.begin(), variables.end(),
                             [](const QByteArray& v) { return v.startsWith("QT_QPA_PLATFORM="); }));
        Home::stop(pendra);
    }

    // The developer's preview runs beside a running Pendra: no hand-over, no data or log of its own.
    void thePreviewRunsBeside()
    {
        Home home;
        QProcess pendra;
        home.startRunning(pendra);
        QProcess preview;
        home.start(preview, {"--preview"});
        QVERIFY(!preview.waitForFinished(3000));  // still running: it handed nothing over
        QCOMPARE(QDir(home.dataDir()).entryList({"*preview*"}, QDir::AllEntries), QStringList());
        QCOMPARE(home.log().count("started again"), 0);
        QCOMPARE(home.log().count("Pendra 2.5.1 started"), 1);
        preview.kill();
        preview.waitForFinished(5000);
        Home::stop(pendra);
    }

    // A crash leaves its line in the log.
    void aCrashIsLogged()
    {
        Home home;
        QProcess pendra;
        home.startRunning(pendra);
        ::kill(pendra.processId(), SIGSEGV);
        QVERIFY(pendra.waitForFinished(10000));
        QCOMPARE(pendra.exitStatus(), QProcess::CrashExit);
        QVERIFY(home.log().contains("[ERROR] Pendra crashed (signal 11)"));
    }

    // Closing the terminal that started Pendra ends it like a log-out: with the final save.
    void aHangUpSavesLikeATermination()
    {
        Home home;
        QFile file(home.dataDir() + "/state.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(support::stateWith("T1", 100)));
        file.close();
        QProcess pendra;
        home.startRunning(pendra);
        QTest::qWait(2500);
        Home::stop(pendra, SIGHUP);
        QVERIFY(heldOf(home.state(), "T1") >= 102);
    }

    void recoveryFromTheFileAndSoloLinks()
    {
        Home home;
        {
            pendra::shell::SqliteStorage storage(home.dataDir() + "/storage.sqlite3");
            QVERIFY(storage.write("pendra.state.v1", "{broken"));
            QVERIFY(storage.write("cs:settings", R"({"deepLinkMode":"solo"})"));
        }
        QFile file(home.dataDir() + "/state.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"requests":[{"id":"a","tno":"T1","project":"P","desc":"D","held":100,"logged":0,)"
                   R"("days":[{"date":"2026-01-01","weight":1}],"status":"active"},{"id":"b","tno":"T2","project":"P",)"
                   R"("desc":"D","held":5,"logged":0,"days":[{"date":"2026-01-01","weight":1}],"status":"active"}]})");
        file.close();

        QProcess pendra;
        home.start(pendra);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra 2.5.1 started"), 60000);
        // The state loads after the windows show.
        QTRY_VERIFY_WITH_TIMEOUT(
            home.log().contains("[WARN] Pendra — obnova dat: Uložená data se nepodařilo načíst z "
                                "hlavního úložiště, ale Pendra je obnovil ze zálohy (souboru state.json)."),
            5000);
        home.handOver("pendra://T5");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T5") >= 0, 5000);
        const Json state = home.state();
        for (const Json& r : state["requests"])
            QCOMPARE(r["status"], Json(r["tno"] == "T5" ? "active" : "paused"));
        QVERIFY(heldOf(home.state(), "T1") >= 100);
        Home::stop(pendra);
    }

    // After an update the running program saves, gives up the instance and starts the installed
    // version, which takes the instance over with the state as it was, and records that it came up.
    // Here the test plays the running program; the new version is the real one.
    void theRestartHandsOverToTheNewVersion()
    {
        Home home;
        UpdatedInstallation installation;
        for (const QString& name : home.env.keys())
            qputenv(name.toLocal8Bit(), home.env.value(name).toLocal8Bit());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            qunsetenv(name);
        pendra::shell::SingleInstance running(
            home.dataDir() + "/pendra.lock",
            pendra::shell::SingleInstance::socketNameFor("cz.pendra.desktop", home.dataDir()));
        const auto acquired = running.acquire();
        QVERIFY(acquired);
        QCOMPARE(*acquired, pendra::shell::SingleInstance::Acquired::Yes);
        QVERIFY(running.listen());
        bool quit = false;
        const pendra::Result<> restarted = pendra::shell::restartInto(
            running, installation.layout.currentProgram(),
            [&] {
                pendra::shell::SqliteStorage(home.dataDir() + "/storage.sqlite3")
                    .write("pendra.state.v1", support::stateWith("T1", 100));
            },
            [&] { quit = true; });
        QCOMPARE(restarted.why(), QString());
        QVERIFY(quit);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra 2.5.1 started"), 60000);
        QVERIFY(home.log().contains("installed as version 2.5.1 in " + installation.layout.root));
        home.handOver("pendra://T5");  // the new version holds the instance
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T5") >= 0, 5000);
        QVERIFY(heldOf(home.state(), "T1") >= 100);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("version 2.5.1 came up after the update; version 2.5.0 is kept"),
                                 30000);
        QVERIFY(!QFileInfo::exists(installation.layout.root + "/update-trial"));
        QProcess::execute("pkill", {"-TERM", "-f", installation.layout.currentProgram()});
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra stopped"), 10000);
    }

    // A new version that ends before it came up is not started again: the next start runs the
    // previous version and says why.
    void aNewVersionThatDoesNotComeUpIsLeft()
    {
        Home home;
        UpdatedInstallation installation;
        QProcess first;
        first.setProcessEnvironment(home.env);
        first.setProgram(installation.layout.currentProgram());
        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(installation.layout.root + "/update-trial.started"), 30000);
        first.kill();
        QVERIFY(first.waitForFinished());

        // The first may have come as far as its start's line before it was killed.
        const qsizetype starts = home.log().count("Pendra 2.5.1 started");
        QProcess next;
        next.setProcessEnvironment(home.env);
        next.setProgram(installation.layout.currentProgram());
        next.start();
        QTRY_VERIFY_WITH_TIMEOUT(home.log().count("Pendra 2.5.1 started") > starts, 60000);
        QVERIFY(
            home.log().contains("[WARN] version 2.5.1 did not come up at its first start after the update; "
                                "running version 2.5.0 again"));
        QCOMPARE(installation.current(), "2.5.0");
        QCOMPARE(installation.programOf(next.processId()), installation.layout.versionFolder("2.5.0") + "/bin/pendra");
        Home::stop(next);
    }

    // The instance socket is named for the data folder. Without a session runtime folder it goes
    // into a folder of this user's own under the temporary folder; a folder there that is not (a
    // link, open to others, another user's) is not used, as another user can make it first.
    void socketNames_data()
    {
        QTest::addColumn<QString>("before");  // what is at the folder's name before the start
        QTest::addColumn<bool>("used");
        QTest::newRow("nothing: made") << "" << true;
        QTest::newRow("own and private") << "own" << true;
        QTest::newRow("open to others") << "open" << false;
        QTest::newRow("a link to an own folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's") << "nobody" << false;
    }
    void socketNames()
    {
        QFETCH(QString, before);
        QFETCH(bool, used);
        if (before == "nobody" && ::getuid() != 0)
            QSKIP("only root can make a folder of another user");
        const QTemporaryDir temporary;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", tmp);
        });
        using pendra::shell::SingleInstance;
        qputenv("XDG_RUNTIME_DIR", temporary.path().toUtf8());
        const auto inRuntime = SingleInstance::socketNameFor("cz.pendra.desktop", "/data/one");
        QVERIFY(inRuntime.ok());
        QVERIFY(inRuntime->startsWith(temporary.path() + "/cz.pendra.desktop."));

        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temporary.path().toUtf8());
        const QString folder = temporary.path() + "/cz.pendra.desktop-" + QString::number(::getuid());
        if (before == "own" || before == "open" || before == "nobody")
            QVERIFY(QDir().mkdir(folder));
        const auto owners = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        if (before == "own" || before == "nobody")
            QVERIFY(QFile::setPermissions(folder, owners));
        if (before == "open")
            QVERIFY(QFile::setPermissions(folder, owners | QFileDevice::ExeOther));
        if (before == "nobody")
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), support::NOBODY, support::NOBODY), 0);
        if (before == "link") {
            QVERIFY(QDir().mkdir(temporary.path() + "/elsewhere"));
            QVERIFY(QFile::link(temporary.path() + "/elsewhere", folder));
        }
        if (before == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto name = SingleInstance::socketNameFor("cz.pendra.desktop", "/data/one");
        QCOMPARE(name.ok(), used);
        if (!used) {
            QVERIFY2(name.why().contains(folder), qPrintable(name.why()));
            return;
        }
        QVERIFY(name->startsWith(folder + "/cz.pendra.desktop."));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QCOMPARE(*SingleInstance::socketNameFor("cz.pendra.desktop", "/data/one"), *name);
        QVERIFY(*SingleInstance::socketNameFor("cz.pendra.desktop", "/data/two") != *name);
    }
};

QTEST_GUILESS_MAIN(ProcessTest)
#include "tst_process.moc"