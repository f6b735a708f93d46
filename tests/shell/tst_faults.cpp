// The real program under the faults a user meets on a real desktop: files it may not read, a
// database another program holds locked, a full disk, a data folder it may not write, and many
// links at once. Nothing good may be replaced or lost, and every failure must say why.
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <set>

#include <sqlite3.h>
#include <sys/mount.h>

#include "local_storage.h"
#include "process_home.h"

using support::heldOf;
using support::Home;
using support::Json;
using support::stateWith;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void writeStorage(const QString& dataDir, const std::string& state)
{
    pendra::shell::SqliteStorage storage(dataDir + "/storage.sqlite3");
    QVERIFY(storage.write("pendra.state.v1", state));
}

// The newest saved file of that name pattern in the folder, or nothing.
Json newestJson(const QString& dir, const QString& pattern)
{
    const QStringList names = QDir(dir).entryList({pattern}, QDir::Files, QDir::Time);
    if (names.isEmpty())
        return nullptr;
    return Json::parse(bytesOf(dir + "/" + names.first()).toStdString(), nullptr, false);
}

// Changes a byte in the middle of the text a key of the database holds, as a failing disk or
// another program may: the checksum stored beside it stays as it was.
void damageStoredText(const QString& database, const char* key)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    const std::string sql =
        "UPDATE stored_texts SET value = CAST(substr(value, 1, length(value) / 2) || '#' || "
        "substr(value, length(value) / 2 + 2) AS BLOB) WHERE id = (SELECT text FROM stored_keys WHERE key = '" +
        std::string(key) + "')";
    QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_changes(db), 1);
    sqlite3_close(db);
}

// A state with one active request and a history of `entries` finished ones.
std::string stateWithHistory(const char* tno, double held, int entries)
{
    Json state = Json::parse(stateWith(tno, held));
    for (int i = 0; i < entries; ++i)
        state["history"].push_back({{"tno", "T" + std::to_string(200'000 + i)},
                                    {"project", "Fakturace"},
                                    {"desc", "Export faktur"},
                                    {"logged", 3600},
                                    {"completedDate", "2026-11-14"}});
    return state.dump();
}

int count(const QString& text, const QString& part)
{
    return int(text.count(part));
}

// Makes a file unreadable for the program: owned by root and private when the program runs as
// "nobody", otherwise without any permission.
void makeUnreadable(const Home& home, const QString& path)
{
    if (home.asNobody) {
        QVERIFY(::chown(QFile::encodeName(path).constData(), 0, 0) == 0);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else {
        QVERIFY(QFile::setPermissions(path, {}));
    }
}

// A small file system of its own, where the disk can run full; nothing when it cannot be mounted.
struct SmallDisk {
    QTemporaryDir dir;
    bool mounted = false;
    SmallDisk() { mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=4m") == 0; }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Fills the disk to the last byte with one file.
    void fill() const
    {
        QFile filler(dir.path() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        for (char c = 'a'; filler.write(&c, 1) == 1 && filler.flush();) {
        }
    }
    void empty() const { QFile::remove(dir.path() + "/filler"); }
};

}  // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Neither the storage nor state.json can be read: the run starts empty, says so (not that they
    // are damaged), keeps its saves beside them, and once the permissions are right again the old
    // data is all there, with the work of that run taken in and the copy beside it gone.
    void unreadableCopiesAreKeptAndTheRunSavesBeside()
    {
        Home home(true);
        writeStorage(home.dataDir(), stateWith("T1", 100));
        writeFile(home.dataDir() + "/state.json", QByteArray::fromStdString(stateWith("T1", 100)));
        const QString database = home.dataDir() + "/storage.sqlite3";
        const QByteArray databaseBytes = bytesOf(database);
        makeUnreadable(home, database);
        makeUnreadable(home, home.dataDir() + "/state.json");

        QProcess pendra;
        home.startRunning(pendra);
        QVERIFY2(home.log().contains("opening local storage " + database + " failed"), qPrintable(home.log()));
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra — obnova dat: Uložená data nejde přečíst"), 5000);
        QVERIFY(!home.log().contains("poškozena"));
        home.handOver("pendra://T9");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(newestJson(home.dataDir(), "state-*.json"), "T9") >= 0, 5000);
        Home::stop(pendra);
        QVERIFY(home.log().contains("this run saves to " + home.dataDir() + "/state-"));

        QCOMPARE(bytesOf(database), databaseBytes);
        QCOMPARE(bytesOf(home.dataDir() + "/state.json"), QByteArray::fromStdString(stateWith("T1", 100)));
        QVERIFY(QDir(home.dataDir()).entryList({"*damaged*"}).isEmpty());

        if (home.asNobody)
            Home::giveToNobody(home.dataDir());
        else
            for (const QString& name : {database, home.dataDir() + "/state.json"})
                QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess again;
        home.startRunning(again);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra — obnova dat: Pendra našel práci z běhu"), 10000);
        home.handOver("pendra://T2");  // any saving change
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T2") >= 0, 5000);
        QVERIFY(heldOf(home.state(), "T1") >= 100);
        QVERIFY(heldOf(home.state(), "T9") >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(QDir(home.dataDir()).entryList({"state-*.json"}).isEmpty(), 10000);
        Home::stop(again);
    }

    // A start that saves the state it loaded, unchanged, touches neither copy: the backup keeps
    // the last different state across restarts.
    void aRestartKeepsTheLastDifferentState()
    {
        Home home;
        QProcess first;
        home.startRunning(first);
        home.handOver("pendra://T1");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T1") >= 0, 10000);
        home.handOver("pendra://T2");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T2") >= 0, 10000);
        QProcess pause;
        home.start(pause, {"--pause"});
        QVERIFY(pause.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(home.state().value("paused", false), 10000);
        Home::stop(first);
        const auto stored = [&home] {
            pendra::shell::SqliteStorage storage(home.dataDir() + "/storage.sqlite3");
            return std::pair{storage.read("pendra.state.v1").text, storage.read("pendra.state.v1.bak").text};
        };
        const auto before = stored();

        QProcess second;
        home.startRunning(second);
        Home::stop(second);  // saves at quit
        QCOMPARE(stored(), before);
    }

    // Both live entries of the storage damaged and state.json gone, the history whole in its three
    // copies: the start is empty and says so, and the history stays whole in all three.
    void theHistoryOutlivesTheLiveCopies()
    {
        Home home;
        writeFile(home.dataDir() + "/state.json", QByteArray::fromStdString(stateWithHistory("T1", 100, 2000)));
        QProcess first;
        home.startRunning(first);
        home.handOver("pendra://T2");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T2") >= 0, 10000);
        home.handOver("pendra://T3");  // a second save: the live backup holds the state before
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T3") >= 0, 10000);
        Home::stop(first);

        for (const char* key : {"pendra.state.v1", "pendra.state.v1.bak"})
            damageStoredText(home.dataDir() + "/storage.sqlite3", key);
        QVERIFY(QFile::remove(home.dataDir() + "/state.json"));
        QProcess second;
        home.startRunning(second);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("Pendra — obnova dat: Uložená data byla poškozena"), 10000);
        home.handOver("pendra://T4");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T4") >= 0, 10000);
        Home::stop(second);
        pendra::shell::SqliteStorage storage(home.dataDir() + "/storage.sqlite3");
        for (const char* key : {"pendra.history.v1", "pendra.history.v1.bak"})
            QCOMPARE(Json::parse(storage.read(key).text)["history"].size(), 2000u);
        QCOMPARE(home.readJson("history.json")["history"].size(), 2000u);
    }

    // Bytes of a stored copy that changed after they were written (a failing disk): the other
    // copies are the program's own and still give the state, and the next save writes the damaged
    // copy anew, so the start after it finds everything whole and says nothing.
    void aDamagedCopyIsRecoveredAndRepaired_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("the state, no state.json: the backup") << "pendra.state.v1" << false;
        QTest::newRow("the state, with state.json") << "pendra.state.v1" << true;
        QTest::newRow("the history, no history.json: the backup") << "pendra.history.v1" << false;
        QTest::newRow("the history, with history.json") << "pendra.history.v1" << true;
    }
    void aDamagedCopyIsRecoveredAndRepaired()
    {
        QFETCH(QString, key);
        QFETCH(bool, withFile);
        Home home;
        writeFile(home.dataDir() + "/state.json", QByteArray::fromStdString(stateWithHistory("T1", 100, 5000)));
        QProcess first;
        home.startRunning(first);  // takes the state over into its storage, history apart
        home.handOver("pendra://T2");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T2") >= 0, 10000);
        home.handOver("pendra://T3");  // a second save: the backups hold the state before
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T3") >= 0, 10000);
        Home::stop(first);

        damageStoredText(home.dataDir() + "/storage.sqlite3", qPrintable(key));
        if (!withFile)
            QVERIFY(QFile::remove(home.dataDir() + (key == "pendra.state.v1" ? "/state.json" : "/history.json")));
        QProcess second;
        home.startRunning(second);
        QTRY_VERIFY_WITH_TIMEOUT(
            home.log().contains("Pendra — obnova dat: Uložená data se nepodařilo načíst z hlavního "
                                "úložiště, ale Pendra je obnovil ze zálohy"),
            10000);
        home.handOver("pendra://T4");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T4") >= 0, 10000);
        QVERIFY(heldOf(home.state(), "T1") >= 100);
        QVERIFY(heldOf(home.state(), "T2") >= 0);
        Home::stop(second);
        const qsizetype notices = home.log().count("Pendra — obnova dat");

        QProcess third;
        home.startRunning(third);
        home.handOver("pendra://T5");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T5") >= 0, 10000);
        Home::stop(third);
        QCOMPARE(home.log().count("Pendra — obnova dat"), notices);
        pendra::shell::SqliteStorage storage(home.dataDir() + "/storage.sqlite3");
        QCOMPARE(Json::parse(storage.read("pendra.history.v1").text)["history"].size(), 5000u);
    }

    // Neither the storage nor state.json can be used at two starts in a row: the time of the first
    // run, kept beside state.json, is where the second starts from.
    void theWorkOfARunWithoutItsDataIsNotLost()
    {
        Home home(true);
        writeStorage(home.dataDir(), stateWith("T1", 100));
        writeFile(home.dataDir() + "/state.json", "{damaged");
        makeUnreadable(home, home.dataDir() + "/storage.sqlite3");
        QProcess first;
        home.startRunning(first);
        home.handOver("pendra://T9");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(newestJson(home.dataDir(), "state-*.json"), "T9") >= 12, 30000);
        Home::stop(first);

        QProcess second;
        home.startRunning(second);
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("obnovil ze zálohy (souboru state-"), 10000);
        home.handOver("pendra://T10");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(newestJson(home.dataDir(), "state-*.json"), "T10") >= 0, 10000);
        QVERIFY(heldOf(newestJson(home.dataDir(), "state-*.json"), "T9") >= 12);
        Home::stop(second);
    }

    // After a kill the newest saves live in the write-ahead log. A backup program that holds the
    // database locked at start must not cost them: the files stay, the run goes on from state.json,
    // and the next start takes the newer file.
    void aLockedDatabaseKeepsItsNewestSaves()
    {
        Home home;
        QProcess first;
        home.startRunning(first);
        home.handOver("pendra://T1");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T1") >= 0, 5000);
        ::kill(first.processId(), SIGKILL);
        QVERIFY(first.waitForFinished(10000));

        const QString database = home.dataDir() + "/storage.sqlite3";
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(database).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QProcess second;
        home.startRunning(second);
        QVERIFY(home.log().contains("failed: database is locked"));
        QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("obnovil ze zálohy (souboru state.json)"), 5000);
        QVERIFY(heldOf(home.state(), "T1") >= 0);
        home.handOver("pendra://T2");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T2") >= 0, 5000);
        sqlite3_close(holder);
        Home::stop(second);
        QVERIFY(QDir(home.dataDir()).entryList({"*damaged*"}).isEmpty());

        QProcess third;
        home.startRunning(third);
        home.handOver("pendra://T3");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T3") >= 0, 5000);
        QVERIFY(heldOf(home.state(), "T2") >= 0);  // the run without the database is not lost
        Home::stop(third);
        pendra::shell::SqliteStorage storage(database);
        QVERIFY(storage.read("pendra.state.v1").text.find("T3") != std::string::npos);
    }

    // A full disk: the first failure of each save is logged once, and so is the recovery.
    void aFullDiskIsLoggedOnceAndRecovers()
    {
        SmallDisk disk;
        if (!disk.mounted)
            QSKIP("a small file system cannot be mounted here");
        Home home(false, disk.dir.path());
        QProcess pendra;
        home.startRunning(pendra);
        home.handOver("pendra://T1");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T1") >= 0, 5000);

        disk.fill();
        for (const char* link : {"pendra://T2", "pendra://T3", "pendra://T4"}) {
            home.handOver(link);
            QTest::qWait(700);  // past the save's debounce
        }
        QTRY_COMPARE_WITH_TIMEOUT(count(home.log(), "saving state.json failed"), 1, 5000);
        QCOMPARE(count(home.log(), "saving to local storage failed"), 1);
        disk.empty();
        home.handOver("pendra://T5");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T5") >= 0, 5000);
        QVERIFY(home.log().contains("saving state.json works again"));
        QVERIFY(home.log().contains("saving to local storage works again"));

        disk.fill();
        home.handOver("pendra://T6");
        QTRY_COMPARE_WITH_TIMEOUT(count(home.log(), "saving state.json failed"), 2, 5000);
        Home::stop(pendra);
    }

    // Start-up failures name their real cause.
    void aDataFolderWithoutWritePermissionIsNamed()
    {
        Home home(true);
        if (!home.asNobody)
            QSKIP("needs root to run the program as another user");
        QVERIFY(::chown(QFile::encodeName(home.dataDir()).constData(), 0, 0) == 0);
        QProcess pendra;
        home.start(pendra);
        QVERIFY(pendra.waitForFinished(60000));
        QCOMPARE(pendra.exitCode(), 1);
        QVERIFY2(home.log().contains("cannot start: cannot open the instance lock " + home.dataDir() +
                                     "/pendra.lock: Permission denied"),
                 qPrintable(home.log()));
    }

    // Many second starts at once (a user opening many links, a script): each link is delivered
    // exactly when its start says so.
    void aBurstOfLinksIsAccountedForWhole()
    {
        Home home;
        QProcess pendra;
        home.startRunning(pendra);
        constexpr int links = 200;
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < links; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            home.start(*starts.back(), {QStringLiteral("pendra://T%1").arg(1000 + i)});
        }
        // How many get through in time depends on the machine's load; what must hold is that every
        // start that gave up says so and its link is not activated.
        std::set<std::string> delivered;
        for (int i = 0; i < links; ++i) {
            QVERIFY(starts[i]->waitForFinished(60000));
            if (starts[i]->exitCode() == 0)
                delivered.insert("T" + std::to_string(1000 + i));
            else
                QVERIFY(starts[i]->readAllStandardError().contains("did not take the link within 10 s"));
        }
        QVERIFY(!delivered.empty());
        QTRY_COMPARE_WITH_TIMEOUT(home.state()["requests"].size(), delivered.size(), 10000);
        const Json state = home.state();
        for (const Json& request : state["requests"])
            QVERIFY(delivered.contains(request["tno"].get<std::string>()));
        Home::stop(pendra);
    }

    // A running instance that does not answer in time: the later start says so, and the link it
    // gave up on is not activated when the instance wakes up.
    void aFrozenInstanceNeitherTakesNorLosesALinkSilently()
    {
        Home home;
        QProcess pendra;
        home.startRunning(pendra);
        ::kill(pendra.processId(), SIGSTOP);
        QProcess second;
        home.start(second, {"pendra://T7"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        ::kill(pendra.processId(), SIGCONT);
        QVERIFY(home.log().contains("another Pendra holds the instance lock but did not take the link"));
        home.handOver("pendra://T8");
        QTRY_VERIFY_WITH_TIMEOUT(heldOf(home.state(), "T8") >= 0, 5000);
        QCOMPARE(heldOf(home.state(), "T7"), -1.0);

        QProcess tooLong;
        home.start(tooLong, {"pendra://T1" + QString(70'000, '0')});
        QVERIFY(tooLong.waitForFinished(60000));
        QCOMPARE(tooLong.exitCode(), 1);
        QVERIFY(home.log().contains("the link is too long to hand over"));
        Home::stop(pendra);
    }
};

QTEST_GUILESS_MAIN(FaultsTest)
#include "tst_faults.moc"
