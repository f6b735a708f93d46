// The build option that leaves updates to the system's package manager: the tests' program as
// the per-user installation builds it asks the server for updates at its start; as a system
// package builds it, it never does, and says so in its log. Both are signed in (a refresh token
// in the keyring), as an update check needs.

#include <QtTest/QtTest>

#include "keyring.h"
#include "testbed.h"

using support::FakeGoogle;
using support::FakeKvarn;
using support::Home;
using support::TestTls;

class SelfUpdateTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheSelfUpdatingBuildAsks_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("updatesItself");
        QTest::newRow("per-user installation") << PENDRA_TESTBED << true;
        QTest::newRow("system package") << PENDRA_TESTBED_SYSTEM << false;
    }
    void onlyTheSelfUpdatingBuildAsks()
    {
        QFETCH(QString, program);
        QFETCH(bool, updatesItself);
        TestTls tls;
        FakeGoogle google(tls);
        FakeKvarn kvarn(tls);
        Home home;
        support::talkingTo(home, tls, google, kvarn);
        home.program = program;
        const support::Keyring keyring(home.env);
        QTRY_VERIFY_WITH_TIMEOUT(keyring.ready(), 20000);
        google.refreshTokens.insert("rt-kept");
        QProcess tool;
        tool.setProcessEnvironment(home.env);
        tool.start(PENDRA_SECRET_TOOL, {"set:google_refresh_token=rt-kept"});
        QVERIFY(tool.waitForFinished(30000));
        QVERIFY(tool.readAllStandardOutput().startsWith(R"({"ok":true)"));
        const auto askedForUpdates = [&kvarn] {
            return std::any_of(kvarn.requests.begin(), kvarn.requests.end(),
                               [](const auto& r) { return r.path.startsWith("/api/pendra/update/"); });
        };

        QProcess pendra;
        home.env.insert("QT_LOGGING_RULES", "pendra.api.debug=true");
        home.startRunning(pendra);
        const QString leftToSystem = "this build does not update itself";
        QCOMPARE(home.log().contains(leftToSystem), !updatesItself);
        // The main window checks for updates as it is made.
        home.handOver("--open");
        if (updatesItself)
            QTRY_VERIFY_WITH_TIMEOUT(askedForUpdates(), 30000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(home.log().contains("no update check"), 30000);
        QCOMPARE(askedForUpdates(), updatesItself);
        Home::stop(pendra);
    }
};

QTEST_GUILESS_MAIN(SelfUpdateTest)
#include "tst_self_update.moc"
