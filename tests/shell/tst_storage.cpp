#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sqlite3.h>

#include "local_storage.h"
#include "recorded_log.h"

using pendra::StorageRead;
using pendra::shell::SqliteStorage;

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class StorageTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/data/storage.sqlite3";
        {
            SqliteStorage storage(path);
            QVERIFY(storage.isOpen());
            QCOMPARE(storage.read("pendra.state.v1").status, StorageRead::Status::Absent);
            const std::string text = "{\"requests\":[],\"name\":\"Žluťoučký ' \\\" ; DROP TABLE entries;--\"}";
            for (const char* key : {"pendra.state.v1", "pendra.state.v1.bak", "cs:settings", "cs:winstate:main"})
                QVERIFY(storage.write(key, text + key));
            QVERIFY(storage.write("cs:settings", "second"));
            QVERIFY(storage.remove("cs:winstate:main"));
            QVERIFY(storage.write("empty", ""));
        }
        SqliteStorage reopened(path);
        const StorageRead state = reopened.read("pendra.state.v1");
        QCOMPARE(state.status, StorageRead::Status::Ok);
        QVERIFY(state.text.ends_with("--\"}pendra.state.v1"));
        QCOMPARE(reopened.read("cs:settings").text, std::string("second"));
        QCOMPARE(reopened.read("cs:winstate:main").status, StorageRead::Status::Absent);
        QCOMPARE(reopened.read("empty").status, StorageRead::Status::Ok);
    }

    // Only what SQLite finds damaged is moved aside, with its companion files and their contents.
    void damagedFileIsMovedAsideWhole()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        const QByteArray junk(8192, 'x');
        for (const char* suffix : {"", "-wal", "-shm"})
            write(path + suffix, junk + suffix);
        support::RecordedLog log{"pendra.shell"};
        const QStringList& notices = log.warnings;
        SqliteStorage storage(path);
        QVERIFY(storage.isOpen());
        QCOMPARE(log.all.size(), 1);
        QVERIFY(notices[0].startsWith("local storage was damaged (file is not a database) and has been moved to"));
        QVERIFY(storage.write("pendra.state.v1", "{}"));
        QCOMPARE(storage.read("pendra.state.v1").text, std::string("{}"));
        const QStringList aside = QDir(home.path()).entryList({"storage.sqlite3.damaged-*"}, QDir::Files, QDir::Name);
        QCOMPARE(aside.size(), 3);
        for (const QString& name : aside) {
            QFile moved(home.path() + "/" + name);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QVERIFY(moved.readAll().startsWith(junk));
        }
    }

    // A damaged file that cannot be moved aside leaves the run without a database, and says why.
    void damageThatCannotBeMovedAsideIsAFailure()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        write(path, QByteArray(8192, 'x'));
        // Whatever second the attempt falls in, the name for the file set aside is taken.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int second = 0; second < 120; ++second)
            write(path + ".damaged-" + now.addSecs(second).toString("yyyyMMdd-HHmmss"), "taken");
        support::RecordedLog log{"pendra.shell"};
        const QStringList& notices = log.warnings;
        SqliteStorage storage(path);
        QVERIFY(!storage.isOpen());
        QCOMPARE(log.all.size(), 2);
        QCOMPARE(notices[1], "opening local storage " + path + " failed: file is not a database");
        const StorageRead read = storage.read("pendra.state.v1");
        QCOMPARE(read.status, StorageRead::Status::Failed);
        QCOMPARE(read.error, std::string("not open: file is not a database"));
        QCOMPARE(QFileInfo(path).size(), 8192);
    }

    // A database that another program holds locked is not damaged: it stays as it is, this run
    // goes on without it, and writes open it again once the lock is gone.
    void aLockedDatabaseIsLeftAlone()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        {
            SqliteStorage first(path);
            QVERIFY(first.write("pendra.state.v1", "kept"));
        }
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                 SQLITE_OK);

        support::RecordedLog log{"pendra.shell"};
        const QStringList& notices = log.all;
        SqliteStorage storage(path, std::chrono::milliseconds(0));
        QVERIFY(!storage.isOpen());
        QCOMPARE(storage.read("pendra.state.v1").status, StorageRead::Status::Failed);
        QVERIFY(!storage.write("other", "x"));
        QVERIFY(!storage.write("other", "y"));
        QVERIFY(QDir(home.path()).entryList({"*damaged*"}).isEmpty());
        QVERIFY2(notices.size() == 2 && notices[0].contains("database is locked") &&
                     notices[1].startsWith("warning: saving to local storage failed"),
                 qPrintable(notices.join('\n')));

        sqlite3_close(holder);
        QVERIFY(storage.write("other", "z"));
        QCOMPARE(storage.read("pendra.state.v1").text, std::string("kept"));
        QVERIFY(notices.last().endsWith("saving to local storage works again"));
    }

    // The backup takes the entry's text and the entry the new one, both or neither. Another
    // connection's change is noticed; a storage opened anew knows of none before its first write
    // (a save of an unchanged state after a start compares the content instead of writing).
    void writeKeepingBackupIsOneTransaction()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        QVERIFY(SqliteStorage(path).write("a", "0"));
        SqliteStorage storage(path);
        QVERIFY(!storage.changedElsewhere());
        QVERIFY(storage.remove("a"));
        QVERIFY(storage.writeKeepingBackup("a", "1", "a.bak"));
        QCOMPARE(storage.read("a.bak").status, StorageRead::Status::Absent);  // nothing to keep yet
        QVERIFY(storage.writeKeepingBackup("a", "2", "a.bak"));
        QCOMPARE(storage.read("a").text, std::string("2"));
        QCOMPARE(storage.read("a.bak").text, std::string("1"));
        QVERIFY(!storage.changedElsewhere());

        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(other,
                         "CREATE TRIGGER refuse BEFORE INSERT ON stored_texts WHEN CAST(NEW.value AS TEXT) = 'bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(other);
        QVERIFY(storage.changedElsewhere());
        QVERIFY(!storage.writeKeepingBackup("a", "bad", "a.bak"));
        QCOMPARE(storage.read("a").text, std::string("2"));
        QCOMPARE(storage.read("a.bak").text, std::string("1"));
        QVERIFY(storage.write("b", "1"));
        QVERIFY(!storage.changedElsewhere());
    }

    // Every key keeps bytes of its own: bytes of the primary entry that change after they were
    // written make it damaged, its head too (all of it is checked, the part read in pieces beyond
    // the first one as well), and leave its backup readable; the next write puts it right. Texts
    // that go free leave their pages to the next ones, so the file stops growing.
    void copiesShareNoBytesAndDamageIsTold()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        SqliteStorage storage(path);
        std::string entries;
        for (int i = 0; i < 20'000; ++i)
            entries += "{\"tno\":\"T" + std::to_string(100'000 + i) + "\",\"logged\":" + std::to_string(i % 7) + "},";
        const auto textOf = [&](int save) {
            return "{\"held\":" + std::to_string(save * 37) + ",\"history\":[" + entries + "{}]}";
        };
        for (int save = 0; save < 12; ++save)
            QVERIFY(storage.writeKeepingBackup("a", textOf(save), "a.bak"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        const qint64 kept = 4 * qint64(textOf(11).size());  // the entry, its backup, and room for the next
        QVERIFY2(QFileInfo(path).size() <= kept,
                 qPrintable(QStringLiteral("%1 > %2").arg(QFileInfo(path).size()).arg(kept)));

        QCOMPARE(storage.head("a", 20).status, StorageRead::Status::Ok);
        QCOMPARE(storage.head("a", 20).text, textOf(11).substr(0, 20));
        QCOMPARE(storage.head("a", std::string::npos).text, textOf(11));
        QCOMPARE(storage.head("none", 20).status, StorageRead::Status::Absent);

        // One byte in the middle of the primary entry's text, as a disk or another program may change it.
        QVERIFY(textOf(11).size() > 500'002);
        QCOMPARE(sqlite3_exec(db,
                              "UPDATE stored_texts SET value = CAST(substr(value, 1, 500000) || 'X' || substr(value, "
                              "500002) AS BLOB) "
                              "WHERE id = (SELECT text FROM stored_keys WHERE key = 'a')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QCOMPARE(storage.read("a").status, StorageRead::Status::Damaged);
        QCOMPARE(storage.head("a", 20).status, StorageRead::Status::Damaged);
        QCOMPARE(storage.read("a.bak").text, textOf(10));
        QCOMPARE(storage.head("a.bak", 20).text, textOf(10).substr(0, 20));
        QVERIFY(storage.write("a", textOf(12)));
        QCOMPARE(storage.read("a").text, textOf(12));
    }

    // A database of an earlier version kept each text in its key's row: the rows are taken over
    // whole, also over what the present layout already holds from before a downgrade.
    void earlierRowsAreTakenOver()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        {
            SqliteStorage present(path);
            QVERIFY(present.write("cs:settings", "older"));
            QVERIFY(present.write("only-here", "kept"));
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                              "INSERT INTO entries VALUES ('pendra.state.v1', '{\"requests\":[]}'), "
                              "('cs:settings', 'newer'), ('empty', '');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        SqliteStorage storage(path);
        QVERIFY(storage.isOpen());
        QCOMPARE(storage.read("pendra.state.v1").text, std::string("{\"requests\":[]}"));
        QCOMPARE(storage.read("cs:settings").text, std::string("newer"));
        QCOMPARE(storage.read("only-here").text, std::string("kept"));
        QCOMPARE(storage.read("empty").status, StorageRead::Status::Ok);
        QVERIFY(storage.write("later", "1"));
        QCOMPARE(SqliteStorage(path).read("cs:settings").text, std::string("newer"));
    }

    // A database of the version before kept texts as chunks that texts shared: each key's text is
    // put together again, in its own row, and the shared tables go.
    void chunkedTextsAreTakenOver()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(
                     db,
                     "CREATE TABLE chunks (id INTEGER PRIMARY KEY, hash BLOB NOT NULL, value BLOB NOT NULL);"
                     "CREATE INDEX chunks_hash ON chunks (hash);"
                     "CREATE TABLE texts (id INTEGER PRIMARY KEY);"
                     "CREATE TABLE pieces (text INTEGER NOT NULL, position INTEGER NOT NULL, chunk INTEGER NOT NULL,"
                     " PRIMARY KEY (text, position)) WITHOUT ROWID;"
                     "CREATE INDEX pieces_chunk ON pieces (chunk);"
                     "CREATE TABLE keys (key TEXT PRIMARY KEY NOT NULL, text INTEGER NOT NULL);"
                     "INSERT INTO chunks VALUES (1, x'01', CAST('{\"requests\":[],' AS BLOB)),"
                     " (2, x'02', CAST('\"history\":[]}' AS BLOB)), (3, x'03', CAST('{\"requests\":[1],' AS BLOB)),"
                     " (4, x'04', CAST('dark' AS BLOB));"
                     "INSERT INTO texts VALUES (1), (2), (3);"
                     "INSERT INTO pieces VALUES (1, 0, 1), (1, 1, 2), (2, 0, 3), (2, 1, 2), (3, 0, 4);"
                     "INSERT INTO keys VALUES ('pendra.state.v1', 1), ('pendra.state.v1.bak', 2), ('cs:settings', 3);",
                     nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        SqliteStorage storage(path);
        QVERIFY(storage.isOpen());
        QCOMPARE(storage.read("pendra.state.v1").text, std::string("{\"requests\":[],\"history\":[]}"));
        QCOMPARE(storage.read("pendra.state.v1.bak").text, std::string("{\"requests\":[1],\"history\":[]}"));
        QCOMPARE(storage.read("cs:settings").text, std::string("dark"));
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_stmt* left = nullptr;
        QCOMPARE(sqlite3_prepare_v2(
                     db, "SELECT count(*) FROM sqlite_schema WHERE name IN ('chunks', 'texts', 'pieces', 'keys')", -1,
                     &left, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(left), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(left, 0), 0);
        sqlite3_finalize(left);
        sqlite3_close(db);
    }

    void unusableLocationFailsEveryCall()
    {
        QTemporaryDir home;
        QFile blocker(home.path() + "/file");  // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SqliteStorage storage(home.path() + "/file/storage.sqlite3");
        QVERIFY(!storage.isOpen());
        QCOMPARE(storage.read("k").status, StorageRead::Status::Failed);
        QVERIFY(!storage.write("k", "v"));
        QVERIFY(!storage.remove("k"));
    }
};

QTEST_MAIN(StorageTest)
#include "tst_storage.moc"
