#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "local_storage.h"

using pendra::StorageRead;
using pendra::shell::SqliteStorage;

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

    void damagedFileIsMovedAside()
    {
        QTemporaryDir home;
        const QString path = home.path() + "/storage.sqlite3";
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        QString notice;
        SqliteStorage storage(path, [&](const QString& n) { notice = n; });
        QVERIFY(storage.isOpen());
        QVERIFY(notice.contains("damaged"));
        QVERIFY(storage.write("pendra.state.v1", "{}"));
        QCOMPARE(storage.read("pendra.state.v1").text, std::string("{}"));
        const QStringList aside = QDir(home.path()).entryList({"storage.sqlite3.damaged-*"});
        QCOMPARE(aside.size(), 1);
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
