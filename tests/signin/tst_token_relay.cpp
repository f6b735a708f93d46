#include <QtTest/QtTest>

#include "signin_fixture.h"

using pendra::Json;

namespace {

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
    void theWholeCommandTable()
    {
        support::SigninFixture f;
        QCOMPARE(f.shell.commands.names(),
                 (QStringList{"oauth_cancel", "oauth_listen", "oauth_redirect", "oauth_token_request", "open_external",
                              "secret_delete", "secret_get", "secret_set"}));
        QCOMPARE(f.shell.call("oauth_redirect", {{"port", 70000}}).error.value_or(""),
                 QString("command oauth_redirect: invalid argument `port`: expected an integer from 0 to 65535"));
        QCOMPARE(f.shell.call("oauth_redirect", {{"port", 1}}).error.value_or(""),
                 QString("no pending oauth listener"));
        QVERIFY(f.shell.call("oauth_cancel", {{"port", 1}}).value.is_null());
        const auto port = f.shell.call("oauth_listen").value;
        QVERIFY(port.is_number_unsigned() && port.get<int>() > 0);
        QVERIFY(f.shell.call("oauth_cancel", {{"port", port}}).succeeded());
    }

    void relaysTheFormAndReturnsAnyBody()
    {
        support::SigninFixture f;
        EchoServer server(support::SigninFixture::tls());
        server.answer = {400, R"({"error":"invalid_grant"})"};
        const Json form = {{"code", "a&b=c+d e"}, {"redirect_uri", "http://127.0.0.1:5/callback"}, {"ž", "ř"}};
        const auto result = f.shell.call("oauth_token_request",
                                         {{"tokenUrl", (server.origin() + "/token").toStdString()}, {"form", form}});
        QCOMPARE(result.value, Json(R"({"error":"invalid_grant"})"));
        QCOMPARE(server.requests.size(), std::size_t(1));
        const auto& sent = server.requests[0];
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.contentType, QByteArray("application/x-www-form-urlencoded"));
        const auto fields = support::formFields(sent.body);
        QCOMPARE(fields.at("code"), QString("a&b=c+d e"));
        QCOMPARE(fields.at("redirect_uri"), QString("http://127.0.0.1:5/callback"));
        QCOMPARE(fields.at("ž"), QString("ř"));
        QVERIFY(sent.body.contains("d+e"));  // spaces as "+"

        server.answer = {200, ""};
        QCOMPARE(f.shell
                     .call("oauth_token_request",
                           {{"tokenUrl", (server.origin() + "/token").toStdString()}, {"form", Json::object()}})
                     .value,
                 Json(""));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("error");  // a prefix
        QTest::newRow("nothing listens") << "https://127.0.0.1:1/token"
                                         << "{}"
                                         << "Connection refused";
        QTest::newRow("plain http") << "http://127.0.0.1:1/token"
                                    << "{}"
                                    << "tokenUrl must be an absolute https URL";
        QTest::newRow("relative") << "/token"
                                  << "{}"
                                  << "tokenUrl must be an absolute https URL";
        QTest::newRow("form member not text") << "https://127.0.0.1:1/token"
                                              << R"({"a":1})"
                                              << "command oauth_token_request: invalid argument `form`";
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, form);
        QFETCH(QString, error);
        support::SigninFixture f;
        const auto result = f.shell.call("oauth_token_request",
                                         {{"tokenUrl", url.toStdString()}, {"form", Json::parse(form.toStdString())}});
        QVERIFY2(result.error && result.error->startsWith(error), qPrintable(result.error.value_or("(succeeded)")));
    }

    void secretStoreKeepsNothing()
    {
        support::SigninFixture f;
        const QString secret = "very-secret-refresh-token-8d1f";
        QCOMPARE(f.shell.call("secret_set", {{"key", "google_refresh_token"}, {"value", secret.toStdString()}}).error,
                 std::optional<QString>("secure storage not supported on this platform"));
        QVERIFY(f.shell.call("secret_get", {{"key", "google_refresh_token"}}).value.is_null());
        QVERIFY(f.shell.call("secret_delete", {{"key", "never-set"}}).succeeded());
        QCOMPARE(f.shell.call("secret_set", {{"key", "k"}}).error.value_or(""),
                 QString("command secret_set: missing required argument `value`"));
        QFile log(f.shell.log.filePath());
        QVERIFY(!log.exists() || (log.open(QIODevice::ReadOnly) && !log.readAll().contains(secret.toUtf8())));
        for (const QString& name : QDir(f.shell.home.path()).entryList(QDir::Files))
            QVERIFY(name != secret);
    }
};

QTEST_MAIN(TokenRelayTest)
#include "tst_token_relay.moc"
