/*
 * Runs scripted HTTPS servers inside the test process and records what clients send them. The TLS
 * setup comes first, since it creates the server certificate and changes the process's default SSL
 * configuration. A server turns each request into a record, asks its subclass for an answer and
 * writes that out. The fake Google hands out codes and tokens, and the fake Kvarn accepts identity
 * tokens by the prefix the fake Google gives them. Servers and browser work through the Qt event
 * loop, so a test must keep it running while it waits.
 */
#pragma once
// Fake Google OAuth and Kvarn servers on loopback with TLS, and a "browser" that follows the
// authorization URL to the fake Google and its redirect to the loopback receiver.

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <set>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QtTest>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace support {

// A certificate authority made for this test run, trusted by this process only.
struct TestTls {
    // The directory is deleted with this object, so another program must read the authority's file
    // while the object lives. The certificate and key below are held in memory and do not depend
    // on it.
    QTemporaryDir dir;
    QSslCertificate certificate;
    QSslKey key;

    // The authority's certificate, for a program of its own to trust.
    QString authorityFile() const { return dir.path() + "/ca.crt"; }

    // Creates a self-signed authority, then a server key with a signing request, then the
    // certificate signed by that authority. Each step reads files the previous ones wrote, so the
    // order is fixed. The openssl program must be on the path.
    TestTls()
    {
        const QString d = dir.path();
        auto run = [&](const QStringList& args) {
            QProcess openssl;
            openssl.setWorkingDirectory(d);
            openssl.start("openssl", args);
            // A program that cannot be started also ends here, because waitForFinished returns
            // false for it. Going on without the files would only fail later and less clearly.
            if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
                qFatal("openssl %s failed: %s", qPrintable(args.join(' ')), openssl.readAllStandardError().constData());
        };
        // Used for both keys. Without a passphrase (-nodes) the server key can be loaded below as
        // it is, and the curve makes it an EC key, as the QSslKey call expects.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        run(QStringList{"req", "-x509"} + ec +
            QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Pendra Test CA", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        run(QStringList{"req"} + ec +
            QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
        // Clients compare the host with these alternative names, so the address used by origin()
        // must be listed. The file must be closed before openssl runs, or its text may still be in
        // the buffer.
        QFile ext(d + "/ext.cnf");
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        run({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
             "server.crt", "-days", "2", "-extfile", "ext.cnf"});
        certificate = QSslCertificate::fromPath(d + "/server.crt").value(0);
        QFile keyFile(d + "/server.key");
        keyFile.open(QIODevice::ReadOnly);
        key = QSslKey(keyFile.readAll(), QSsl::Ec);
        // The default configuration is returned as a copy, so it has to be set again after the
        // change. Existing sockets are not affected: create this object before any client
        // connects.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificates(QSslCertificate::fromPath(d + "/ca.crt"));
        QSslConfiguration::setDefaultConfiguration(trusted);
    }
};

struct Recorded {
    QByteArray method;
    QString path;  // as sent, percent-encoding kept
    QUrlQuery query;
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
};

// Subclasses fill this by position, as in {404, body, type}, so the order of the fields matters.
// With status 204 the body and content type are not sent.
struct Scripted {
    int status = 200;  // 0: no answer ever (a server that hangs)
    QByteArray body;
    QByteArray contentType = "application/json";
    std::map<QByteArray, QByteArray> headers;
};

// One HTTPS server on 127.0.0.1 answering every request through `handle`.
class FakeServer {
public:
    explicit FakeServer(const TestTls& tls)
    {
        m_server.sslSetup(tls.certificate, tls.key);
        // No routes are registered, so every request ends up in this handler, whatever its path or
        // method.
        m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            Recorded r{methodName(request.method()),   request.url().path(QUrl::FullyEncoded), request.query(),
                       request.value("Authorization"), request.value("Content-Type"),          request.body()};
            // Recorded before the answer is chosen, so refused and unanswered requests are also
            // seen by the test.
            requests.push_back(r);
            const Scripted answer = handle(r);
            if (answer.status == 0) {
                // Keeping the responder leaves the exchange open with nothing written, so the
                // client waits until it gives up or the server is destroyed.
                m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                return;
            }
            responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
            auto headers = answer.headers;
            if (!answer.contentType.isEmpty() && answer.status != 204)
                headers["Content-Type"] = answer.contentType;
            // Overrides any scripted length with the real one. A redirect without a body sends 0,
            // which tells the client that the answer is complete.
            headers["Content-Length"] = QByteArray::number(answer.status == 204 ? 0 : answer.body.size());
            for (const auto& [name, value] : headers)
                responder.writeHeader(name, value);
            responder.writeBody(answer.status == 204 ? QByteArray() : answer.body);
        });
        // No port is given, so the system picks a free one and several servers can run side by
        // side.
        m_port = m_server.listen(QHostAddress::LocalHost);
    }
    virtual ~FakeServer() = default;

    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    std::vector<Recorded> requests;

protected:
    // Called from the event loop, hence only after the constructor of the subclass has finished.
    virtual Scripted handle(const Recorded& request) = 0;

private:
    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Post: return "POST";
        default: return "OTHER";
        }
    }
    QHttpServer m_server;
    quint16 m_port = 0;
    // Declared after m_server, so these are destroyed before it.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;  // requests never answered
};

// The S256 code challenge of PKCE: the 32-byte hash becomes 44 base64 characters, or 43 without
// the padding, in the alphabet that is valid in URLs.
inline QByteArray s256(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// application/x-www-form-urlencoded, decoded.
inline std::map<QString, QString> formFields(const QByteArray& body)
{
    std::map<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // The plus signs are replaced before percent-decoding: "a+b" becomes "a b", while "a%2Bb"
        // keeps its real plus. The other order would turn both into spaces.
        auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
        fields[decode(pair.left(eq))] = decode(pair.mid(eq + 1));
    }
    return fields;
}

// Plays both halves of the login. The authorization page remembers the challenge under a new code,
// and the token endpoint gives tokens for that code only if the verifier sent hashes to the same
// challenge.
class FakeGoogle : public FakeServer {
public:
    using FakeServer::FakeServer;

    QString clientId = "client-123.apps.example";
    QString clientSecret = "secret-of-the-client-35-characters!";
    QString domain = "firma.example";
    // Extra query of the redirect (replacing code and state when set), and a scripted token answer.
    std::optional<QString> redirectQuery;
    // While set, it answers every token request, without any check and without issuing anything.
    std::optional<Scripted> tokenAnswer;
    // Shared by codes and refreshed tokens: after a first login with code-1, a refresh returns
    // google-id-refreshed-2.
    int issued = 0;
    // The refresh tokens it has given out and still honours; a test revokes one by removing it.
    std::set<QString> refreshTokens;

private:
    std::map<QString, QByteArray> m_challenges;  // code → challenge

    Scripted handle(const Recorded& r) override
    {
        if (r.path == "/o/oauth2/v2/auth") {
            const QUrlQuery& q = r.query;
            const QString redirect = q.queryItemValue("redirect_uri", QUrl::FullyDecoded);
            const bool ok = q.queryItemValue("client_id") == clientId && redirect.startsWith("http://127.0.0.1:") &&
                            redirect.endsWith("/callback") && q.queryItemValue("code_challenge_method") == "S256" &&
                            q.queryItemValue("hd") == domain && q.queryItemValue("response_type") == "code";
            // A plain 400 has no Location header, so the browser below stops here and the loopback
            // receiver is never called.
            if (!ok)
                return {400, "bad authorization request", "text/plain"};
            const QString code = "code-" + QString::number(++issued);
            m_challenges[code] = q.queryItemValue("code_challenge").toLatin1();
            // The code is issued and its challenge stored even when the test replaces the query,
            // so a test can still redeem it.
            const QString query = redirectQuery.value_or("code=" + code + "&state=" + q.queryItemValue("state"));
            return {302, {}, {}, {{"Location", (redirect + "?" + query).toUtf8()}}};
        }
        if (r.path == "/token") {
            if (tokenAnswer)
                return *tokenAnswer;
            const auto form = formFields(r.body);
            // A missing field reads as empty and then fails the comparisons, instead of throwing
            // from at().
            const auto field = [&](const char* name) { return form.contains(name) ? form.at(name) : QString(); };
            if (field("grant_type") == "refresh_token" && field("client_id") == clientId &&
                field("client_secret") == clientSecret && refreshTokens.contains(field("refresh_token")))
                return {200, ("{\"id_token\":\"google-id-refreshed-" + QString::number(++issued) + "\"}").toUtf8()};
            // A refresh with an unknown or revoked token, or with wrong client data, also falls
            // through to this answer.
            if (field("grant_type") != "authorization_code")
                return {400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"};
            // The code must be looked up before its challenge is read, because at() throws for an
            // unknown key.
            const bool ok = field("client_id") == clientId && field("client_secret") == clientSecret &&
                            m_challenges.contains(field("code")) &&
                            s256(field("code_verifier").toLatin1()) == m_challenges.at(field("code"));
            if (!ok)
                return {400, R"({"error":"invalid_grant","error_description":"Bad code verifier."})"};
            // For code-1 this is rt-code-1. Storing it lets a later refresh succeed; the refresh
            // answer contains no new refresh token, so the client has to keep this one.
            const QString refreshToken = "rt-" + field("code");
            refreshTokens.insert(refreshToken);
            return {200,
                    ("{\"id_token\":\"google-id-" + field("code") + "\",\"refresh_token\":\"" + refreshToken + "\"}")
                        .toUtf8()};
        }
        return {404, "not found", "text/plain"};
    }
};

// Exchanges an identity token for a session token at one fixed path and answers the other paths
// from the queues in scripts.
class FakeKvarn : public FakeServer {
public:
    using FakeServer::FakeServer;

    std::optional<Scripted> exchangeAnswer;
    // Keys are paths as sent, still percent-encoded, without the query; the method plays no part.
    std::map<QString, std::deque<Scripted>> scripts;  // path → answers, used in order
    int tokensIssued = 0;

    // Derived from the counter, so before the first successful exchange it names kvarn-token-0,
    // which is never issued. A scripted exchange answer does not advance it.
    QString lastToken() const { return "kvarn-token-" + QString::number(tokensIssued); }

private:
    Scripted handle(const Recorded& r) override
    {
        if (r.path == "/api/v1/auth/google") {
            if (exchangeAnswer)
                return *exchangeAnswer;
            const auto body = QJsonDocument::fromJson(r.body).object();
            // Only the prefix counts, so tokens from a login and from a refresh both pass. A body
            // that is not a JSON object gives an empty string and the 401.
            if (!body.value("idToken").toString().startsWith("google-id-"))
                return {401, R"({"detail":"bad id token"})"};
            // Must come before the answer is built, since lastToken() reads the counter.
            ++tokensIssued;
            const QString expires = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
            return {
                200,
                QStringLiteral(
                    R"({"token":"%1","expiresAt":"%2","user":{"firstName":"Jana","lastName":"Nováková","email":"jana@firma.example"}})")
                    .arg(lastToken(), expires)
                    .toUtf8()};
        }
        // An unknown path gets an empty queue here and then the 404.
        auto& queue = scripts[r.path];
        if (queue.empty())
            return {404, R"({"title":"Not Found"})"};
        Scripted answer = queue.front();
        // The last answer stays and repeats: with A and B queued, the requests get A, B, B and so
        // on. The copy above is needed because pop_front destroys the element.
        if (queue.size() > 1)
            queue.pop_front();
        return answer;
    }
};

// Plays the user's browser: opens the authorization URL, follows Google's redirect to the
// loopback receiver and loads the page it answers.
class Browser {
public:
    int opened = 0;
    QByteArray lastPage;
    QByteArray lastContentLength;

    // Returns at once; lastPage is filled later, when both replies have finished in the event
    // loop. The callbacks use this object, so it must live until then.
    void open(const QUrl& url)
    {
        ++opened;
        QNetworkRequest request(url);
        // The redirect leads from HTTPS to plain HTTP on loopback, which Qt 6's default policy
        // refuses to follow. Handling it by hand makes the second request possible.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty())
                return;
            // Parsed as already encoded, so the receiver gets the query with the escapes the
            // server sent.
            QNetworkReply* callback = m_network.get(QNetworkRequest(QUrl::fromEncoded(location)));
            QObject::connect(callback, &QNetworkReply::finished, callback, [this, callback] {
                callback->deleteLater();
                lastPage = callback->readAll();
                // Kept beside the page, so a test can compare the announced length with the bytes
                // received.
                lastContentLength = callback->rawHeader("Content-Length");
            });
        });
    }

private:
    QNetworkAccessManager m_network;
};

}  // namespace support
