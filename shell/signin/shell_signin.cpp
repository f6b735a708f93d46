/*
 * Carries out sign-in steps for the interface by handing each to the object that does it. The
 * loopback calls share one port: listen() yields it, and redirect() and cancel() take it. The
 * token relay posts a form and turns the reply into a future, while the secret calls pass the
 * keyring's futures on unchanged. The three objects are held by reference, so they must outlive
 * this one.
 */
#include "shell_signin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include "credential_request.h"
#include "oauth_receiver.h"
#include "secret_store.h"

namespace pendra::shell {

QByteArray formEncode(const std::map<QString, QString>& form)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : form) {
        // Spaces are exempt from escaping so that they can become "+" afterwards; a literal plus
        // is already "%2B" by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
        const auto encode = [](const QString& text) { return text.toUtf8().toPercentEncoding(" ").replace(' ', '+'); };
        pairs << encode(name) + "=" + encode(value);
    }
    return pairs.join('&');
}

ShellSignin::ShellSignin(OauthState& oauth, QNetworkAccessManager& network, SecretStore& secrets,
                         std::function<bool(const QString&)> openUrl)
    : m_oauth(oauth)
    , m_network(network)
    , m_secrets(secrets)
    , m_openUrl(std::move(openUrl))
{
}

Result<quint16> ShellSignin::listen()
{
    return m_oauth.listen();
}

QFuture<Result<QString>> ShellSignin::redirect(quint16 port)
{
    // Runs on a pool thread, so a wait inside redirect() does not hold up the caller. The task
    // refers to the OauthState itself, not to this object.
    return QtConcurrent::run([&oauth = m_oauth, port] { return oauth.redirect(port); });
}

void ShellSignin::cancel(quint16 port)
{
    m_oauth.cancel(port);
}

void ShellSignin::openExternal(const QString& url)
{
    m_openUrl(url);
}

QFuture<Result<QString>> ShellSignin::tokenRequest(const QUrl& tokenUrl, const std::map<QString, QString>& form)
{
    // The form holds the client secret and the authorization code: only to an https address, and
    // to that address only.
    if (!tokenUrl.isValid() || tokenUrl.scheme() != "https" || tokenUrl.host().isEmpty())
        return QtFuture::makeReadyFuture(Result<QString>(Failure{"tokenUrl must be an absolute https URL"}));
    QNetworkRequest request(tokenUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = sendWithCredential(m_network, request, "POST", formEncode(form));
    // Shared because a QPromise cannot be copied, and the handler needs it after this function has
    // returned.
    auto promise = std::make_shared<QPromise<Result<QString>>>();
    promise->start();
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        reply->deleteLater();
        // Any answer with a status is the result, an error status included.
        if (const Result<> answered = answerOf(*reply); !answered) {
            promise->addResult(answered.failure());
        } else {
            // Stateless makes a sequence cut off at the end of the body an error too, instead of
            // input awaiting more bytes.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString body = decoder(reply->readAll());
            if (decoder.hasError())
                promise->addResult(Failure{"response body is not valid UTF-8"});
            else
                promise->addResult(body);
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<Result<std::optional<QString>>> ShellSignin::secret(const QString& key)
{
    return m_secrets.get(key);
}

QFuture<Result<>> ShellSignin::keepSecret(const QString& key, const QString& value)
{
    return m_secrets.set(key, value);
}

QFuture<Result<>> ShellSignin::forgetSecret(const QString& key)
{
    return m_secrets.remove(key);
}

}  // namespace pendra::shell
