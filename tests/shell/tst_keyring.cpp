// The secret store against a real keyring daemon on a private session bus, through a program of
// its own per call (a start of Pendra reads what an earlier one kept).

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "secret_store.h"
#include "keyring.h"
#include "session_bus.h"

namespace {

const QString TOKEN = QStringLiteral("1//refresh-token-of-the-test");

// The environment of a desktop session in a temporary home, on the given bus.
QProcessEnvironment sessionOf(const QTemporaryDir& home, const QString& busAddress)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    return env;
}

struct Answers {
    QList<QJsonObject> lines;
    QString errors;
};

// Runs the store's calls in a process of their own.
Answers run(const QProcessEnvironment& env, const QStringList& calls)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(PENDRA_SECRET_TOOL, calls);
    if (!tool.waitForFinished(30000))
        tool.kill();
    Answers answers;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            answers.lines << QJsonDocument::fromJson(line).object();
    answers.errors = QString::fromUtf8(tool.readAllStandardError());
    return answers;
}

}  // namespace

class KeyringTest : public QObject {
    Q_OBJECT
private slots:
    // set, then get in a later process, then delete; the item is labelled for the keyring
    // manager, and the value is in no file in the clear.
    void keptAcrossProcesses()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("run"));
        QFile::setPermissions(home.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = sessionOf(home, {});
        const support::Keyring keyring(env);
        QTRY_VERIFY_WITH_TIMEOUT(keyring.ready(), 20000);
        QDBusConnection connection = keyring.connection();

        const Answers stored = run(env, {"set:google_refresh_token=" + TOKEN});
        QCOMPARE(stored.lines.size(), 1);
        QVERIFY2(stored.lines[0]["ok"].toBool(), qPrintable(stored.errors));

        const Answers read = run(env, {"get:google_refresh_token", "get:another_key"});
        QCOMPARE(read.lines.size(), 2);
        QCOMPARE(read.lines[0]["value"].toString(), TOKEN);
        QVERIFY(read.lines[1]["ok"].toBool() && read.lines[1]["value"].isNull());

        // The item as the keyring manager shows it.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusInterface service("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                               connection);
        const QDBusMessage found =
            service.call("SearchItems", QVariant::fromValue(QMap<QString, QString>{{"application", "cz.pendra.desktop"},
                                                                                   {"key", "google_refresh_token"}}));
        QCOMPARE(found.type(), QDBusMessage::ReplyMessage);
        const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
        QCOMPARE(unlocked.size(), 1);
        QDBusInterface item("org.freedesktop.secrets", unlocked[0].path(), "org.freedesktop.Secret.Item", connection);
        QCOMPARE(item.property("Label").toString(), pendra::shell::SECRET_LABEL);

        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(TOKEN.toUtf8()), qPrintable(file.fileName()));
        }

        const Answers removed = run(env, {"delete:google_refresh_token", "get:google_refresh_token"});
        QCOMPARE(removed.lines.size(), 2);
        QVERIFY(removed.lines[0]["ok"].toBool());
        QVERIFY(removed.lines[1]["ok"].toBool() && removed.lines[1]["value"].isNull());
    }

    // Nothing is kept anywhere: set fails with its text, get finds nothing, delete succeeds, and
    // the log says once why.
    void withoutAKeyring_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("why");
        QTest::newRow("no session bus") << false << "no D-Bus session bus";
        QTest::newRow("no keyring daemon") << true << "no keyring service";
    }
    void withoutAKeyring()
    {
        QFETCH(bool, bus);
        QFETCH(QString, why);
        QTemporaryDir home;
        support::SessionBus session(false);
        const QProcessEnvironment env =
            sessionOf(home, bus ? session.address() : QStringLiteral("unix:path=/nonexistent/session-bus"));
        const Answers answers = run(env, {"set:google_refresh_token=" + TOKEN, "get:google_refresh_token",
                                          "delete:google_refresh_token", "set:google_refresh_token=" + TOKEN});
        QCOMPARE(answers.lines.size(), 4);
        QCOMPARE(answers.lines[0]["error"].toString(), pendra::shell::SECRET_STORE_UNSUPPORTED);
        QVERIFY(answers.lines[1]["ok"].toBool() && answers.lines[1]["value"].isNull());
        QVERIFY(answers.lines[2]["ok"].toBool());
        QCOMPARE(answers.lines[3]["error"].toString(), pendra::shell::SECRET_STORE_UNSUPPORTED);
        QCOMPARE(answers.errors.count("the sign-in is not remembered"), 1);
        QVERIFY2(answers.errors.contains(why), qPrintable(answers.errors));
        QVERIFY(!answers.errors.contains(TOKEN));
    }
};

QTEST_GUILESS_MAIN(KeyringTest)
#include "tst_keyring.moc"
