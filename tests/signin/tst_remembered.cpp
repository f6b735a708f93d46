// The sign-in remembered across a restart: the program itself (the tests' build, offscreen) with
// a keyring daemon on a private session bus, against the fake Google and work-log servers.

#include <QDirIterator>
#include <QtTest/QtTest>

#include "keyring.h"
#include "testbed.h"

using support::Browser;
using support::FakeGoogle;
using support::FakeKvarn;
using support::Home;
using support::TestTls;

namespace {

// Whether the server was asked for that request's names.
bool lookedUp(const FakeKvarn& kvarn, const QString& tno)
{
    for (const auto& r : kvarn.requests)
        if (r.path == "/api/v1/subrequirements/" + tno)
            return true;
    return false;
}

}  // namespace

class RememberedTest : public QObject {
    Q_OBJECT
private slots:
    // Signed in once through the browser, a later start reaches the server without it; the
    // refresh token is in no file of the home in the clear.
    void aRestartNeedsNoBrowser()
    {
        TestTls tls;
        FakeGoogle google(tls);
        FakeKvarn kvarn(tls);
        for (const char* tno : {"T5002", "T5003"})
            kvarn.scripts[QStringLiteral("/api/v1/subrequirements/%1").arg(tno)] = {
                {200, QStringLiteral(R"({"tno":"%1","projectName":"Web B2C","requirementName":"Galerie",)"
                                     R"("subRequirementName":"Náhledy"})")
                          .arg(tno)
                          .toUtf8()}};
        Browser browser;
        Home home;
        support::talkingTo(home, tls, google, kvarn);
        const support::Keyring keyring(home.env);
        QTRY_VERIFY_WITH_TIMEOUT(keyring.ready(), 20000);

        {
            QProcess first;
            home.startRunning(first);
            home.handOver("pendra://T5002");
            QTRY_VERIFY_WITH_TIMEOUT(!support::openedIn(home).isEmpty(), 30000);
            browser.open(QUrl(support::openedIn(home).first()));
            QTRY_VERIFY_WITH_TIMEOUT(lookedUp(kvarn, "T5002"), 30000);
            Home::stop(first);
        }
        QCOMPARE(google.refreshTokens.size(), std::size_t(1));
        const QString refreshToken = *google.refreshTokens.begin();

        QProcess second;
        home.startRunning(second);
        home.handOver("pendra://T5003");
        QTRY_VERIFY_WITH_TIMEOUT(lookedUp(kvarn, "T5003"), 30000);
        QCOMPARE(support::openedIn(home).size(), 1);  // no browser this time: the kept token was used
        const auto refreshes = std::count_if(google.requests.begin(), google.requests.end(), [](const auto& r) {
            return r.path == "/token" && r.body.contains("grant_type=refresh_token");
        });
        QCOMPARE(refreshes, 1);  // the start's silent try and the link's call share one
        Home::stop(second);

        QDirIterator files(home.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains(refreshToken.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(RememberedTest)
#include "tst_remembered.moc"
