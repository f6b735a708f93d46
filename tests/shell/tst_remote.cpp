// Pendra from the terminal and the session bus: the real program (demo back end, offscreen) on a
// private session bus, driven by later starts with options and by busctl and gdbus.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <QLocalSocket>
#include <QRegularExpression>
#include <algorithm>

#include "instance.h"
#include "process_home.h"
#include "session_bus.h"

using support::Home;
using support::Json;

namespace {

struct Ran {
    int code = -1;
    QString out;
    QString err;
};

Ran runIn(const Home& home, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(home.env);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// A later start of the program with these options.
Ran laterStart(const Home& home, const QStringList& options)
{
    return runIn(home, home.program, options);
}

QJsonObject statusOf(const Home& home)
{
    const Ran ran = laterStart(home, {"--status", "--json"});
    return ran.code == 0 ? QJsonDocument::fromJson(ran.out.toUtf8()).object() : QJsonObject();
}

Ran busctl(const Home& home, const QStringList& arguments)
{
    return runIn(home, "busctl", QStringList{"--address=" + home.env.value("DBUS_SESSION_BUS_ADDRESS")} + arguments);
}

Ran callPendra(const Home& home, const QString& method)
{
    return busctl(home, {"call", "cz.pendra.desktop", "/cz/pendra/desktop", "cz.pendra.desktop", method});
}

QString propertyOf(const Home& home, const QString& name)
{
    return busctl(home, {"get-property", "cz.pendra.desktop", "/cz/pendra/desktop", "cz.pendra.desktop", name}).out;
}

bool savedPaused(const Home& home)
{
    const Json state = home.state();
    return state.is_object() && state.value("paused", false);
}

}  // namespace

// The bus's PropertiesChanged of the program, as they come.
class Announcements : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> received;
    QElapsedTimer clock;  // from when the test listens

    // Whether the last announcement of that property gave it that value.
    bool said(const QString& name, const QVariant& value) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->contains(name))
                return it->value(name) == value;
        return false;
    }

public slots:
    void changed(const QString&, const QVariantMap& properties, const QStringList&) { received.push_back(properties); }
};

class RemoteTest : public QObject {
    Q_OBJECT
private slots:
    void commandLineAndBus()
    {
        Home home;
        home.env.insert("QT_LOGGING_RULES", "pendra.shell.debug=true");
        const support::SessionBus bus(false);
        home.env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());

        // Nothing runs: --status says so with its own code, in words and for panel bars.
        Ran ran = laterStart(home, {"--status"});
        QCOMPARE(ran.code, 3);
        QCOMPARE(ran.out, "Pendra neběží.");
        ran = laterStart(home, {"--status", "--json"});
        QCOMPARE(ran.code, 3);
        QCOMPARE(QJsonDocument::fromJson(ran.out.toUtf8()).object().value("class").toString(), "not-running");
        QCOMPARE(laterStart(home, {"--pasue"}).code, 2);
        QVERIFY(laterStart(home, {"--help"}).out.contains("--toggle-pause"));

        // Any other action starts Pendra apart (a session of its own, no terminal), which does it;
        // the command prints only the answer and ends with its code, here that there is nothing to
        // pause, as in the panel.
        ran = laterStart(home, {"--pause"});
        QCOMPARE(ran.code, 4);
        QCOMPARE(ran.out, QString());
        QVERIFY2(ran.err.startsWith("Žádný aktivní požadavek"), qPrintable(ran.err));
        QVERIFY(!ran.err.contains("[INFO]"));
        const pid_t running = home.runningPid();
        QVERIFY(running > 0);
        QCOMPARE(::getsid(running), running);
        QCOMPARE(laterStart(home, {"--status"}).code, 0);
        ran = laterStart(home, {"--open"});
        QCOMPARE(ran.code, 0);
        QCOMPARE(ran.out, "Otevřeno hlavní okno.");
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains(R"(show "main")"), 30000);
        QCOMPARE(home.runningPid(), running);
        QTRY_VERIFY_WITH_TIMEOUT(busctl(home, {"status", "cz.pendra.desktop"}).code == 0, 30000);
        Announcements announcements;
        announcements.clock.start();
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "remote-test");
        QVERIFY(connection.connect("cz.pendra.desktop", "/cz/pendra/desktop", "org.freedesktop.DBus.Properties",
                                   "PropertiesChanged", &announcements,
                                   SLOT(changed(QString, QVariantMap, QStringList))));
        ran = callPendra(home, "Pause");
        QCOMPARE(ran.code, 1);
        QVERIFY2(ran.err.contains("Žádný aktivní požadavek"), qPrintable(ran.err));

        // Two requests, one by a link handed over, one through org.freedesktop.Application.Open.
        QCOMPARE(laterStart(home, {"pendra://T123"}).code, 0);
        QCOMPARE(runIn(home, "gdbus",
                       {"call", "--session", "-d", "cz.pendra.desktop", "-o", "/cz/pendra/desktop", "-m",
                        "org.freedesktop.Application.Open", "['pendra://T124']", "{}"})
                     .code,
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(home).value("active").toInt(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(home).value("unlogged").toDouble() >= 2, 30000);
        const QJsonObject status = statusOf(home);
        QCOMPARE(status.value("class").toString(), "logging");
        QVERIFY(status.value("logging").toBool());
        QSet<QString> tnos;
        double shares = 0;
        double held = 0;
        for (const QJsonValue& request : status.value("requests").toArray()) {
            tnos << request["tno"].toString();
            QCOMPARE(request["status"].toString(), "active");
            QVERIFY(!request["fields"].toArray().isEmpty());
            shares += request["share"].toDouble();
            held += request["held"].toDouble();
        }
        QCOMPARE(tnos, QSet<QString>({"T123", "T124"}));
        QVERIFY(qAbs(shares - 100) <= 0.2);
        QVERIFY(qAbs(held - status.value("unlogged").toDouble()) <= 1);
        QVERIFY(!status.value("text").toString().isEmpty());
        QVERIFY(status.value("tooltip").toString().contains("T124"));
        ran = laterStart(home, {"--status"});
        QCOMPARE(ran.code, 0);
        QVERIFY2(ran.out.endsWith("2 aktivní požadavky · loguje se"), qPrintable(ran.out));

        // Pause and resume from the command line: the state changes and is saved, as from the panel.
        ran = laterStart(home, {"--pause"});
        QCOMPARE(ran.code, 0);
        QCOMPARE(ran.out, "Pozastaveno.");
        QTRY_VERIFY_WITH_TIMEOUT(savedPaused(home), 30000);
        QCOMPARE(laterStart(home, {"--pause"}).out, "Už je pozastaveno.");
        QCOMPARE(statusOf(home).value("class").toString(), "paused");
        QCOMPARE(laterStart(home, {"--resume"}).out, "Loguje se.");
        QTRY_VERIFY_WITH_TIMEOUT(!savedPaused(home), 30000);
        QCOMPARE(laterStart(home, {"--toggle-pause"}).out, "Pozastaveno.");
        QTRY_VERIFY_WITH_TIMEOUT(savedPaused(home), 30000);
        for (const auto& [option, window] : {std::pair{"--add", "add"}, std::pair{"--send", "send"}}) {
            const qsizetype shown = home.log().count(QStringLiteral(R"(show "%1")").arg(window));
            QCOMPARE(laterStart(home, {option}).code, 0);
            QTRY_VERIFY_WITH_TIMEOUT(home.log().count(QStringLiteral(R"(show "%1")").arg(window)) > shown, 30000);
        }

        // The same on the bus: methods answer in the same words, properties follow, and changes
        // are announced at most once a second.
        QTRY_VERIFY_WITH_TIMEOUT(announcements.said("Paused", true), 30000);
        QCOMPARE(propertyOf(home, "Paused"), "b true");
        QCOMPARE(propertyOf(home, "Logging"), "b false");
        QCOMPARE(propertyOf(home, "ActiveRequests"), "i 2");
        ran = callPendra(home, "Resume");
        QCOMPARE(ran.code, 0);
        QCOMPARE(ran.out, R"(s "Loguje se.")");
        QTRY_VERIFY_WITH_TIMEOUT(!savedPaused(home), 30000);
        QCOMPARE(propertyOf(home, "Logging"), "b true");
        QTRY_VERIFY_WITH_TIMEOUT(announcements.said("Logging", true), 30000);
        // At most one a second since the test listens (counted when all have come: the test's
        // waits for its child processes may hold them up and bring them together).
        QCoreApplication::processEvents();
        QVERIFY(qint64(announcements.received.size()) <= announcements.clock.elapsed() / 1000 + 1);
        QCOMPARE(runIn(home, "gdbus",
                       {"call", "--session", "-d", "cz.pendra.desktop", "-o", "/cz/pendra/desktop", "-m",
                        "org.freedesktop.Application.ActivateAction", "toggle-pause", "[]", "{}"})
                     .code,
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(savedPaused(home), 30000);
        ran = busctl(home,
                     {"call", "cz.pendra.desktop", "/cz/pendra/desktop", "cz.pendra.desktop", "Status", "b", "true"});
        QCOMPARE(ran.code, 0);
        QVERIFY2(ran.out.contains(R"(\"class\":\"paused\")"), qPrintable(ran.out));

        home.stopRunning();
    }

    // Two Pendras of different data folders in one session (two profiles) each keep their own
    // socket: each answers for itself, also after the other one quits.
    void twoDataFoldersKeepTheirOwnInstance()
    {
        Home one;
        Home two;
        two.env.insert("XDG_RUNTIME_DIR", one.env.value("XDG_RUNTIME_DIR"));
        QProcess first;
        QProcess second;
        one.startRunning(first);
        two.startRunning(second);
        QCOMPARE(laterStart(one, {"pendra://T1"}).code, 0);
        QCOMPARE(laterStart(two, {"pendra://T2"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(one).value("tooltip").toString().contains("T1"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(two).value("tooltip").toString().contains("T2"), 30000);
        QVERIFY(!statusOf(one).value("tooltip").toString().contains("T2"));
        QVERIFY(!statusOf(two).value("tooltip").toString().contains("T1"));

        Home::stop(second);
        QCOMPARE(laterStart(one, {"pendra://T3"}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(one).value("active").toInt(), 2, 30000);
        QCOMPARE(laterStart(two, {"--status"}).code, 3);
        // A panel bar asks every second: queries stay out of the log, actions do not.
        QCOMPARE(laterStart(one, {"--pause"}).code, 0);
        QVERIFY(one.log().contains("asked by a later start: pause"));
        QVERIFY(!one.log().contains("asked by a later start: status"));
        Home::stop(first);
    }

    // Hostile inputs of the running program's surfaces, each against its bound: a refusal says
    // why to its sender, nothing is looked up for a refused link, and no text from outside makes a
    // line of the log of its own.
    void hostileInputs_data()
    {
        QTest::addColumn<QString>("way");  // "start": one later start; "bus": D-Bus Open; "starts": 50 a start
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");      // of the (last) later start or the bus call
        QTest::addColumn<QString>("said");  // part of its standard error
        QTest::addColumn<int>("requests");  // open requests afterwards; -1: not counted
        const auto links = [](int count) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list << QStringLiteral("pendra://T%1").arg(100 + i);
            return list;
        };
        QTest::newRow("a link longer than 64 KiB")
            << "start" << QStringList{"pendra://T1" + QString(70 * 1024, 'x')} << 1 << "too long" << 0;
        QTest::newRow("a link with a forged log line")
            << "start" << QStringList{"pendra://T1\n2030-01-01 [ERROR] forged line"} << 0 << "" << -1;
        QTest::newRow("51 links in one start")
            << "start" << links(51) << 1 << "Příliš mnoho odkazů najednou (51, nejvýš 50)" << 0;
        QTest::newRow("one link 60 times") << "start" << QStringList(60, "pendra://T7") << 0 << "" << 1;
        QTest::newRow("2000 links over D-Bus") << "bus" << links(2000) << 1 << "Příliš mnoho odkazů najednou" << 0;
        QTest::newRow("201 links in a minute, 50 a start")
            << "starts" << links(201) << 1 << "Příliš mnoho odkazů za poslední minutu (nejvýš 200)" << 200;
    }
    void hostileInputs()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, said);
        QFETCH(int, requests);
        Home home;
        const support::SessionBus bus(false);
        home.env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        QProcess running;
        home.startRunning(running);
        Ran ran;
        if (way == "bus") {
            QTRY_VERIFY_WITH_TIMEOUT(busctl(home, {"status", "cz.pendra.desktop"}).code == 0, 30000);
            ran = runIn(home, "gdbus",
                        {"call", "--session", "-d", "cz.pendra.desktop", "-o", "/cz/pendra/desktop", "-m",
                         "org.freedesktop.Application.Open", "['" + arguments.join("','") + "']", "{}"});
        } else if (way == "starts") {
            for (qsizetype at = 0; at < arguments.size(); at += 50)
                ran = laterStart(home, arguments.mid(at, 50));
        } else {
            ran = laterStart(home, arguments);
        }
        QCOMPARE(ran.code, code);
        QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
        if (requests >= 0)
            QTRY_COMPARE_WITH_TIMEOUT(statusOf(home).value("requests").toArray().size(), qsizetype(requests), 30000);
        for (const QString& line : home.log().split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("[20"), qPrintable(line));
        Home::stop(running);
    }

    // The instance socket serves a bounded number of later starts at once, each for a bounded
    // time: silent connections neither pile up open files nor hold the program, and a start that
    // took "ready" but never confirms is cut off, its link not taken.
    // A panel bar follows the status with one command: a JSON line at once and one at each change of
    // the status, none while it stays the same (paused, its time stands); the command ends with
    // Pendra, saying that it does not run.
    void theStatusIsFollowed()
    {
        Home home;
        QFile saved(home.dataDir() + "/state.json");
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(R"({"requests":[{"id":"a","tno":"T7","project":"P","desc":"D","held":60,"logged":0,)"
                    R"("days":[{"date":"2026-12-15","weight":1}],"status":"active"}],"paused":true})");
        saved.close();
        QProcess running;
        home.startRunning(running);
        QProcess follower;
        follower.setProcessEnvironment(home.env);
        follower.start(home.program, {"--status", "--json", "--follow"});
        QStringList lines;
        const auto read = [&] {
            while (follower.canReadLine())
                lines << QString::fromUtf8(follower.readLine()).trimmed();
            return lines.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(read(), qsizetype(1), 20000);
        const auto classOf = [&](qsizetype i) {
            return QJsonDocument::fromJson(lines.value(i).toUtf8()).object().value("class").toString();
        };
        QCOMPARE(classOf(0), "paused");
        // Paused, the store goes on ticking (the pause time grows) and the status stands.
        const double pausedBefore = home.state().value("pauseLive", 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(home.state().value("pauseLive", 0.0) > pausedBefore + 1, 60000);
        QCOMPARE(read(), qsizetype(1));

        QCOMPARE(laterStart(home, {"--resume"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(read() >= 2, 10000);
        QCOMPARE(classOf(1), "logging");
        // Logging, the held time moves: a line each time it shows a new second.
        QTRY_VERIFY_WITH_TIMEOUT(read() >= 3, 10000);
        QVERIFY(lines[2] != lines[1]);

        Home::stop(running);
        QVERIFY(follower.waitForFinished(20000));
        read();
        QCOMPARE(follower.exitCode(), 3);
        QCOMPARE(classOf(lines.size() - 1), "not-running");
    }

    void theInstanceSocketIsBounded()
    {
        Home home;
        QProcess running;
        home.startRunning(running);
        const QString runtime = home.env.value("XDG_RUNTIME_DIR");
        const QStringList sockets = QDir(runtime).entryList({"cz.pendra.desktop.*.sock"}, QDir::System);
        QCOMPARE(sockets.size(), qsizetype(1));
        const QString name = runtime + "/" + sockets[0];
        // Sockets only: the threads that the start sets going open their own files meanwhile.
        const auto openFiles = [&running] {
            const QString folder = QStringLiteral("/proc/%1/fd/").arg(running.processId());
            const QStringList files = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::System);
            return std::count_if(files.begin(), files.end(), [&folder](const QString& file) {
                return QFile::symLinkTarget(folder + file).contains("socket:[");
            });
        };
        const qsizetype before = openFiles();
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < 300; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(name);
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(),
                                             [](const auto& s) { return s->state() == QLocalSocket::ConnectedState; }),
                                 10000);
        QTest::qWait(500);  // what the program takes, it takes at once
        // Those being served and as many accepted and waiting; the rest wait in the kernel's queue.
        QVERIFY2(openFiles() <= before + 2 * pendra::shell::MAX_CONNECTIONS + 8,
                 qPrintable(QStringLiteral("%1 open sockets, %2 before").arg(openFiles()).arg(before)));
        silent.clear();
        // Those that have gone are dropped as they come up, not held to their deadline.
        QCOMPARE(laterStart(home, {"--status"}).code, 0);

        QLocalSocket unconfirmed;
        unconfirmed.connectToServer(name);
        QVERIFY(unconfirmed.waitForConnected(5000));
        unconfirmed.write("[\"pendra://T5\"]\n");
        QVERIFY(unconfirmed.waitForReadyRead(10000));
        QCOMPARE(unconfirmed.readLine(), QByteArray("ready\n"));
        QTRY_COMPARE_WITH_TIMEOUT(unconfirmed.state(), QLocalSocket::UnconnectedState,
                                  pendra::shell::CONNECTION_DEADLINE_MS + 5000);
        QCOMPARE(statusOf(home).value("requests").toArray().size(), qsizetype(0));
        Home::stop(running);
    }
};

QTEST_GUILESS_MAIN(RemoteTest)
#include "tst_remote.moc"
