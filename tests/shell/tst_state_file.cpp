#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "state_file.h"

using pendra::shell::StateFileStore;
using pendra::shell::TrackerStateFile;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class StateFileTest : public QObject {
    Q_OBJECT
private slots:
    void replacesTheFileWhole()
    {
        QTemporaryDir home;
        const QString dir = home.path() + "/a/b/data";  // missing parents are created
        StateFileStore store(dir);
        QVERIFY(!store.read().text);
        QVERIFY(store.read().error.isEmpty());

        QString error = "not called";
        store.write(R"({"v":1})", [&](const QString& e) { error = e; });
        store.flush();
        QCOMPARE(error, QString());
        QCOMPARE(contents(dir + "/state.json"), QByteArray(R"({"v":1})"));
        store.write("{}");
        store.flush();
        QCOMPARE(contents(dir + "/state.json"), QByteArray("{}"));
        QVERIFY(!QFile::exists(dir + "/state.json.tmp"));
        QCOMPARE(*store.read().text, QString("{}"));
    }

    void aNewerWriteReplacesAQueuedOne()
    {
        QTemporaryDir home;
        StateFileStore store(home.path());
        std::atomic<int> done = 0;
        for (int i = 0; i <= 500; ++i)
            store.write(QString::number(i), [&](const QString&) { ++done; });
        store.flush();
        QCOMPARE(contents(home.path() + "/state.json"), QByteArray("500"));
        QCOMPARE(done.load(), 501);  // every caller hears the outcome, the last text lands last
    }

    void failuresAreReportedAndKeepTheOldFile()
    {
        QTemporaryDir home;
        StateFileStore store(home.path() + "/data");
        store.write("good");
        store.flush();
        // A folder in the way of the temporary file makes the next write fail.
        QVERIFY(QDir().mkpath(home.path() + "/data/state.json.tmp"));
        QString error;
        store.write("newer", [&](const QString& e) { error = e; });
        store.flush();
        QVERIFY(error.startsWith("cannot open"));
        QCOMPARE(contents(home.path() + "/data/state.json"), QByteArray("good"));

        QFile blocker(home.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StateFileStore blocked(home.path() + "/file/data");
        blocked.write("x", [&](const QString& e) { error = e; });
        blocked.flush();
        QVERIFY(error.startsWith("cannot create directory"));
    }

    void unreadableTextCountsAsMissingForTheTracker()
    {
        QTemporaryDir home;
        StateFileStore store(home.path());
        TrackerStateFile file(store);
        QVERIFY(!file.read());
        QFile raw(store.path());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write("{\"a\":\"\xc3\x28\"}");
        raw.close();
        QVERIFY(!store.read().error.isEmpty());
        QVERIFY(!file.read());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.close();
        QVERIFY(!file.read());  // empty
        file.write(R"({"requests":[]})");
        store.flush();
        QCOMPARE(file.read(), std::optional<std::string>(R"({"requests":[]})"));
    }
};

QTEST_MAIN(StateFileTest)
#include "tst_state_file.moc"
