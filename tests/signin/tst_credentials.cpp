// A request that carries a credential goes to the origin it was made for and nowhere else: every
// client of the program refuses a redirect to another host, and follows one within its own.
#include <QtTest/QtTest>

#include "credential_request.h"
#include "signin_fixture.h"
#include "updater.h"

using namespace pendra;
using support::failureOf;
using support::FakeKvarn;
using support::Scripted;

namespace {

// Another host with a certificate of its own authority: "localhost" where the company server is
// "127.0.0.1".
FakeKvarn& elsewhere()
{
    static support::TestTls otherTls;
    static FakeKvarn server(otherTls);
    return server;
}

QString elsewhereUrl(const QString& path)
{
    return elsewhere().origin().replace("127.0.0.1", "localhost") + path;
}

Scripted redirectTo(int status, const QString& url)
{
    return {status, {}, {}, {{"Location", url.toUtf8()}}};
}

const QString REFUSED = "the server redirected to another host (https://localhost:";

}  // namespace

class CredentialsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { elsewhere().requests.clear(); }

    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
    }

    // An API call with the session token.
    void apiCalls_data() { redirects_data(); }
    void apiCalls()
    {
        QFETCH(int, status);
        support::SigninFixture f;
        elsewhere().scripts["/api/v1/assignable"] = {{200, R"({"helpdesk":[{"tno":"T666"}],"plan":[]})"}};
        f.kvarn.scripts["/api/v1/assignable"] = {redirectTo(status, elsewhereUrl("/api/v1/assignable"))};
        QVERIFY2(failureOf(f.api.request("/api/v1/assignable")).startsWith(REFUSED),
                 qPrintable(failureOf(f.api.request("/api/v1/assignable"))));
        QVERIFY(elsewhere().requests.empty());

        // Within the company server the redirect is followed, token and all.
        f.kvarn.scripts["/api/v1/assignable"] = {redirectTo(status, f.kvarn.origin() + "/api/v2/assignable")};
        f.kvarn.scripts["/api/v2/assignable"] = {{200, R"({"helpdesk":[],"plan":[]})"}};
        QCOMPARE(*support::valueOf(f.api.request("/api/v1/assignable")), Json::parse(R"({"helpdesk":[],"plan":[]})"));
        QCOMPARE(f.kvarn.requests.back().path, "/api/v2/assignable");
        QCOMPARE(f.kvarn.requests.back().authorization, "Bearer " + f.kvarn.lastToken().toUtf8());
    }

    // The update check with the session token.
    void updateChecks_data() { redirects_data(); }
    void updateChecks()
    {
        QFETCH(int, status);
        support::SigninFixture f;
        Updater updater(f.network,
                        {f.kvarn.origin() + "/api/pendra/update/{{target}}", {"linux", "x86_64", "tar", "2.5.1"}}, {});
        const Updater::Headers token = {{"Authorization", "Bearer secret-session"}};
        f.kvarn.scripts["/api/pendra/update/linux"] = {redirectTo(status, elsewhereUrl("/u"))};
        elsewhere().scripts["/u"] = {{200, R"({"version":"9.9.9","url":"https:\/\/x\/p","signature":"s"})"}};
        QVERIFY(
            failureOf(updater.check(token, 5000)).startsWith("the update endpoint could not be reached: " + REFUSED));
        QVERIFY(elsewhere().requests.empty());

        f.kvarn.scripts["/api/pendra/update/linux"] = {redirectTo(status, f.kvarn.origin() + "/u")};
        f.kvarn.scripts["/u"] = {{204, {}}};
        const auto found = f.run(updater.check(token, 5000));
        QVERIFY(found && !*found);
        QCOMPARE(f.kvarn.requests.back().authorization, "Bearer secret-session");
    }

    // The token relay with the client secret and the authorization code.
    void tokenRelays_data() { redirects_data(); }
    void tokenRelays()
    {
        QFETCH(int, status);
        support::SigninFixture f;
        f.google.tokenAnswer = redirectTo(status, elsewhereUrl("/token"));
        const std::map<QString, QString> form = {{"client_secret", "s3cret"}, {"code", "c0de"}};
        const auto refused = f.relay(f.google.origin() + "/token", form);
        QVERIFY2(refused.why().startsWith(REFUSED), qPrintable(refused.why()));
        QVERIFY(elsewhere().requests.empty());

        f.google.tokenAnswer = redirectTo(status, f.google.origin() + "/token2");
        (void)f.relay(f.google.origin() + "/token", form);
        QCOMPARE(f.google.requests.back().path, "/token2");
    }

    // A token endpoint that never answers ends the relay within the limit of every server call.
    void aSilentTokenEndpointEndsTheRelay()
    {
        support::SigninFixture f;
        f.google.tokenAnswer = Scripted{0};
        QVERIFY(!f.relay(f.google.origin() + "/token", {}).ok());
    }

    // Every server call ends once the answer would be larger than any it should be, announced or not.
    void anAnswerLargerThanAnyEnds()
    {
        support::SigninFixture f;
        const QString tooLarge = "the server's answer is larger than 16 MB";
        const Scripted huge{200, QByteArray(LARGEST_ANSWER + 1, ' ')};
        f.kvarn.scripts["/api/v1/assignable"] = {huge};
        QCOMPARE(failureOf(f.api.request("/api/v1/assignable")), tooLarge);

        Updater updater(f.network,
                        {f.kvarn.origin() + "/api/pendra/update/{{target}}", {"linux", "x86_64", "tar", "2.5.1"}}, {});
        f.kvarn.scripts["/api/pendra/update/linux"] = {huge};
        QCOMPARE(failureOf(updater.check({}, 5000)), "the update endpoint could not be reached: " + tooLarge);

        f.google.tokenAnswer = huge;
        QCOMPARE(f.relay(f.google.origin() + "/token", {}).why(), tooLarge);

        support::SigninFixture signingIn;
        signingIn.kvarn.exchangeAnswer = huge;
        QCOMPARE(failureOf(signingIn.auth.ensureToken()), tooLarge);
    }

    // The sign-in exchange with Google's identity token.
    void signInExchanges_data() { redirects_data(); }
    void signInExchanges()
    {
        QFETCH(int, status);
        support::SigninFixture f;
        f.kvarn.exchangeAnswer = redirectTo(status, elsewhereUrl("/api/v1/auth/google"));
        QVERIFY(failureOf(f.auth.ensureToken()).startsWith(REFUSED));
        QVERIFY(elsewhere().requests.empty());
        QVERIFY(!f.auth.currentUser());
    }
};

QTEST_MAIN(CredentialsTest)
#include "tst_credentials.moc"
