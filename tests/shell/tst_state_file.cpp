/*
 * Checks saving and reading of state files against real files in temporary folders. A write takes
 * a text and an optional callback, and a flush comes before the test looks at the result, so both
 * the file and what the callback captured are settled by then. Failures are provoked by putting a
 * folder or a plain file where the code needs the opposite. TrackerStateFile sits on top of a
 * StateFileStore and adds the statuses, the copies kept beside the file and their removal.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "recorded_log.h"
#include "state_file.h"

using pendra::shell::StateFileStore;
using pendra::shell::TrackerStateFile;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker instead of empty bytes, so it cannot pass for an
    // empty file in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// Qt Test runs each private slot as a test. Each one makes its own temporary folder, so none
// depends on the order.
class StateFileTest : public QObject {
    Q_OBJECT
private slots:
    void replacesTheFileWhole()
    {
        QTemporaryDir home;
        const QString dir = home.path() + "/a/b/data";  // missing parents are created
        StateFileStore store(dir);
        // A file that does not exist yet is neither a value nor an error.
        QVERIFY(!store.read().value());
        QVERIFY(store.read().why().isEmpty());

        // The starting text is not empty, so an empty error afterwards proves that the callback
        // ran and reported success.
        QString error = "not called";
        store.write(R"({"v":1})", [&](const pendra::Result<>& done) { error = done.why(); });
        store.flush();
        QCOMPARE(error, QString());
        QCOMPARE(contents(dir + "/state.json"), QByteArray(R"({"v":1})"));
        // Shorter than the text before it: leftover bytes of the old content would show in the
        // comparison.
        store.write("{}");
        store.flush();
        QCOMPARE(contents(dir + "/state.json"), QByteArray("{}"));
        QVERIFY(!QFile::exists(dir + "/state.json.tmp"));
        QCOMPARE(*store.read().value(), QString("{}"));
    }

    void aNewerWriteReplacesAQueuedOne()
    {
        QTemporaryDir home;
        StateFileStore store(home.path());
        // Atomic, so the count holds even if callbacks run on another thread than the test's.
        std::atomic<int> done = 0;
        for (int i = 0; i <= 500; ++i)
            store.write(QByteArray::number(i), [&](const pendra::Result<>&) { ++done; });
        store.flush();
        QCOMPARE(contents(home.path() + "/state.json"), QByteArray("500"));
        QCOMPARE(done.load(), 501);  // every caller hears the outcome, the last text lands last
    }

    void failuresAreReportedAndKeepTheOldFile()
    {
        QTemporaryDir home;
        StateFileStore store(home.path() + "/data");
        store.write("good");
        // The good text must be on disk before the folder appears, or this write could fail as
        // well.
        store.flush();
        // A folder in the way of the temporary file makes the next write fail.
        QVERIFY(QDir().mkpath(home.path() + "/data/state.json.tmp"));
        QString error;
        store.write("newer", [&](const pendra::Result<>& done) { error = done.why(); });
        store.flush();
        QVERIFY(error.startsWith("cannot open"));
        QCOMPARE(contents(home.path() + "/data/state.json"), QByteArray("good"));

        QFile blocker(home.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StateFileStore blocked(home.path() + "/file/data");
        // The error still holds "cannot open" from the earlier failure, so the new prefix checked
        // below can only come from this callback.
        blocked.write("x", [&](const pendra::Result<>& done) { error = done.why(); });
        blocked.flush();
        QVERIFY(error.startsWith("cannot create directory"));
    }

    // Missing, unreadable and damaged are three different things for the tracker: only an
    // unreadable file is protected from being replaced.
    void theTrackerTellsMissingUnreadableAndDamagedApart()
    {
        using Status = pendra::StorageRead::Status;
        QTemporaryDir home;
        StateFileStore store(home.path());
        support::RecordedLog log{"pendra.shell"};
        const QStringList& notices = log.all;
        TrackerStateFile file(store);
        QCOMPARE(file.read().status, Status::Absent);
        QFile raw(store.path());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        // The byte c3 opens a two-byte sequence, but 28 is no continuation byte. The store reports
        // an error for it, while the tracker's read still returns Ok.
        raw.write("{\"a\":\"\xc3\x28\"}");  // not UTF-8: damaged, not unreadable
        raw.close();
        QVERIFY(!store.read().why().isEmpty());
        QCOMPARE(file.read().status, Status::Ok);
        // Opening for writing only truncates the file, which leaves it with no bytes.
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.close();
        QCOMPARE(file.read().status, Status::Absent);  // empty
        QVERIFY(file.write(R"({"requests":[]})"));
        QCOMPARE(file.read().text, std::string(R"({"requests":[]})"));

        QVERIFY(QFile::remove(store.path()));
        QVERIFY(QDir().mkpath(store.path()));  // a state.json that cannot be read
        QCOMPARE(file.read().status, Status::Failed);
        // Both calls go to the same file, and the second text replaces the first.
        QVERIFY(file.writeBeside("beside"));
        QVERIFY(file.writeBeside("beside 2"));
        QCOMPARE(contents(file.besidePath()), QByteArray("beside 2"));
        // The log has been recording since before the first read, so the missing, damaged and
        // empty files caused no notice.
        QCOMPARE(notices.size(), 1);  // where this run saves, said once
        QVERIFY(notices[0].startsWith("warning: "));
        QVERIFY(notices[0].endsWith("this run saves to " + file.besidePath()));
    }

    // The copies that runs kept beside the file, the newest first; once removed, only the file
    // and the other files of the folder are left. history.json keeps its own.
    void copiesKeptBesideAreFoundAndRemoved()
    {
        QTemporaryDir home;
        for (const char* name : {"state-20261201-080000.json", "state-20261215-170000.json",
                                 "history-20261215-170000.json", "state-notes.json", "state.json"}) {
            QFile file(home.path() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file holds its own name, which lets the checks below tell whose text was read.
            file.write(name);
        }
        StateFileStore store(home.path());
        TrackerStateFile file(store);
        const std::vector<pendra::SideCopy> copies = file.sideCopies();
        QCOMPARE(copies.size(), std::size_t(2));
        QCOMPARE(copies[0].name, std::string("state-20261215-170000.json"));
        QCOMPARE(copies[0].read.text, std::string("state-20261215-170000.json"));
        QCOMPARE(copies[1].name, std::string("state-20261201-080000.json"));
        StateFileStore historyStore(home.path(), "history.json");
        QCOMPARE(TrackerStateFile(historyStore).sideCopies().size(), std::size_t(1));
        // The list also names state.json, which must survive: only copies are removed.
        file.removeSideCopies({"state-20261215-170000.json", "state-20261201-080000.json", "state.json"});
        QCOMPARE(QDir(home.path()).entryList(QDir::Files),
                 QStringList({"history-20261215-170000.json", "state-notes.json", "state.json"}));
    }

    void failingWritesAreLoggedOnceAndTheirRecovery()
    {
        QTemporaryDir home;
        support::RecordedLog log{"pendra.shell"};
        StateFileStore store(home.path());
        QVERIFY(QDir().mkpath(home.path() + "/state.json.tmp"));
        // Flushing in every round makes five separate failures; without it, a newer write could
        // replace a queued one.
        for (int i = 0; i < 5; ++i) {
            store.write("x");
            store.flush();
        }
        QStringList notices = log.records();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith("warning: saving state.json failed: cannot open"), qPrintable(notices[0]));
        QVERIFY(QDir().rmdir(home.path() + "/state.json.tmp"));
        // Two writes after the recovery, yet it is announced once.
        store.write("y");
        store.write("z");
        store.flush();
        notices = log.records();
        // The first record is compared with itself, so this checks that there are exactly two
        // records and what the second says.
        QCOMPARE(notices, (QStringList{notices[0], "info: saving state.json works again"}));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(StateFileTest)
#include "tst_state_file.moc"
