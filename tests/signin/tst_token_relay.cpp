/*
 * Exercises the sign-in object's loopback listener, form relay and secret store without a browser
 * round. Each test builds its own SigninFixture, so nothing carries over between them and their
 * order does not matter. The relay test sends its form to a local TLS server that records the
 * request and returns a preset answer, so both directions of the exchange can be compared.
 * Failures are read as texts through why().
 */
#include <QtTest/QtTest>

#include "signin_fixture.h"

using pendra::Json;

namespace {

// Gives every request the same answer, whatever its path or method. A test sets `answer` before
// the call and reads what arrived from `requests`.
class EchoServer : public support::FakeServer {
public:
    using FakeServer::FakeServer;
    support::Scripted answer{200, "{}"};

protected:
    support::Scripted handle(const support::Recorded&) override { return answer; }
};

}  // namespace

class TokenRelayTest : public QObject {
    Q_OBJECT
private slots:
    // Port 1 was never handed out by listen(): asking for its redirect is a failure with a text,
    // while cancelling it has to pass quietly.
    void theLoopbackReceiver()
    {
        support::SigninFixture f;
        QCOMPARE(support::answered(f.signin.redirect(1)).why(), QString("no pending oauth listener"));
        f.signin.cancel(1);
        const auto port = f.signin.listen();
        QVERIFY(port && *port > 0);
        f.signin.cancel(*port);
    }

    // An HTTP error status is no failure of the relay: the body of the 400 comes back as the
    // value, so the caller can read the error named in it.
    void relaysTheFormAndReturnsAnyBody()
    {
        support::SigninFixture f;
        EchoServer server(support::SigninFixture::tls());
        server.answer = {400, R"({"error":"invalid_grant"})"};
        // The values hold the characters that have a meaning of their own in a form body, and the
        // last pair has letters outside ASCII in its key as well.
        const std::map<QString, QString> form = {
            {"code", "a&b=c+d e"}, {"redirect_uri", "http://127.0.0.1:5/callback"}, {"ž", "ř"}};
        const auto result = f.relay(server.origin() + "/token", form);
        QCOMPARE(result.value(), QString(R"({"error":"invalid_grant"})"));
        QCOMPARE(server.requests.size(), std::size_t(1));
        const auto& sent = server.requests[0];
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.contentType, QByteArray("application/x-www-form-urlencoded"));
        const auto fields = support::formFields(sent.body);
        QCOMPARE(fields.at("code"), QString("a&b=c+d e"));
        QCOMPARE(fields.at("redirect_uri"), QString("http://127.0.0.1:5/callback"));
        QCOMPARE(fields.at("ž"), QString("ř"));
        // The real plus stands between "c" and "d" and has to be escaped, so "d+e" can only come
        // from the space.
        QVERIFY(sent.body.contains("d+e"));  // spaces as "+"

        server.answer = {200, ""};
        QCOMPARE(f.relay(server.origin() + "/token", {}).value(), QString(""));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");  // a prefix
        QTest::newRow("nothing listens") << "https://127.0.0.1:1/token"
                                         << "Connection refused";
        // Same host and port as the row above, but another error: the scheme is checked before a
        // connection is tried.
        QTest::newRow("plain http") << "http://127.0.0.1:1/token"
                                    << "tokenUrl must be an absolute https URL";
        QTest::newRow("relative") << "/token"
                                  << "tokenUrl must be an absolute https URL";
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        support::SigninFixture f;
        const auto result = f.relay(url, {});
        QVERIFY2(!result && result.why().startsWith(error), qPrintable(result ? "(succeeded)" : result.why()));
    }

    // Keeping a secret fails with a text, yet reading one succeeds with nothing found, and
    // forgetting one that was never set succeeds too.
    void secretStoreKeepsNothing()
    {
        support::SigninFixture f;
        const QString secret = "very-secret-refresh-token-8d1f";
        QCOMPARE(support::answered(f.signin.keepSecret("google_refresh_token", secret)).why(),
                 QString("secure storage not supported on this platform"));
        const auto found = support::answered(f.signin.secret("google_refresh_token"));
        // Two levels: the lookup itself succeeded, and the optional inside it is empty.
        QVERIFY(found && !*found);
        QVERIFY(support::answered(f.signin.forgetSecret("never-set")));
        QFile log(f.shell.log.filePath());
        QVERIFY(!log.exists() || (log.open(QIODevice::ReadOnly) && !log.readAll().contains(secret.toUtf8())));
        for (const QString& name : QDir(f.shell.home.path()).entryList(QDir::Files))
            QVERIFY(name != secret);
    }
};

QTEST_MAIN(TokenRelayTest)
#include "tst_token_relay.moc"
