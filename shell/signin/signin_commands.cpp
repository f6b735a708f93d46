/*
 * Offers the sign-in steps as named commands in a command table. A handler added with addSync
 * answers on the spot; one added with add returns a future, for the redirect, the token request
 * and the keyring. The handlers keep references to the receiver, network manager and secret store,
 * so these must live as long as the table can run a command.
 */
#include "signin_commands.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include "command_names.h"
#include "credential_request.h"
#include "oauth_receiver.h"
#include "secret_store.h"

namespace pendra::shell {
namespace {

// Sends the form and answers with the body. It does not check the address itself: the caller must
// have made sure that it is https and has a host.
QFuture<CommandResult> relay(QNetworkAccessManager& network, const QUrl& url, const std::map<QString, QString>& form)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The form holds the client secret and the authorization code: they go to that address only.
    QNetworkReply* reply = sendWithCredential(network, request, "POST", formEncode(form));
    auto promise = std::make_shared<QPromise<CommandResult>>();
    promise->start();
    // The reply is also the context object, so the connection and the promise it holds go away
    // together with it.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        reply->deleteLater();
        // Any answer with a status is the result, an error status included.
        if (const QString failure = noAnswer(*reply); !failure.isEmpty()) {
            promise->addResult(CommandResult::fail(failure));
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString body = decoder(reply->readAll());
            // The text goes out as UTF-8 again; a body with a byte such as 0xFF, which UTF-8 never
            // uses, fails instead of arriving with replacement characters.
            promise->addResult(decoder.hasError() ? CommandResult::fail("response body is not valid UTF-8")
                                                  : CommandResult::ok(body.toStdString()));
        }
        promise->finish();
    });
    return promise->future();
}

}  // namespace

QByteArray formEncode(const std::map<QString, QString>& form)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : form) {
        // Escaping comes before the replacement, so "=" and "&" inside a value become "%3D" and
        // "%26" and cannot split a pair.
        const auto encode = [](const QString& text) { return text.toUtf8().toPercentEncoding(" ").replace(' ', '+'); };
        pairs << encode(name) + "=" + encode(value);
    }
    return pairs.join('&');
}

void registerSigninCommands(CommandTable& table, OauthState& oauth, QNetworkAccessManager& network,
                            SecretStore& secrets, std::function<bool(const QString&)> openUrl)
{
    table.addSync(commands::OPEN_EXTERNAL, [openUrl = std::move(openUrl)](const CommandArgs& args) {
        openUrl(args.text("url"));
        return CommandResult::ok();
    });
    table.addSync(commands::OAUTH_LISTEN, [&oauth](const CommandArgs&) {
        // An empty error text is the sign of success; the port counts only then.
        const auto [port, error] = oauth.listen();
        return error.isEmpty() ? CommandResult::ok(port) : CommandResult::fail(error);
    });
    table.add(commands::OAUTH_REDIRECT, [&oauth](const CommandArgs& args) {
        // Read before the worker starts, since the arguments are only borrowed for this call.
        const quint16 port = args.uint16("port");
        return QtConcurrent::run([&oauth, port] {
            const WaitResult result = oauth.redirect(port);
            return result.target ? CommandResult::ok(result.target->toStdString()) : CommandResult::fail(result.error);
        });
    });
    // Succeeds whether or not a wait was running on the port; the redirect command gives its own
    // answer through its future.
    table.addSync(commands::OAUTH_CANCEL, [&oauth](const CommandArgs& args) {
        oauth.cancel(args.uint16("port"));
        return CommandResult::ok();
    });
    table.add(commands::OAUTH_TOKEN_REQUEST, [&network](const CommandArgs& args) {
        const QUrl url(args.text("tokenUrl"), QUrl::StrictMode);
        const auto form = args.textObject("form");
        // The relay carries client secrets and codes: only to an https address.
        if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty())
            return CommandTable::ready(CommandResult::fail("tokenUrl must be an absolute https URL"));
        return relay(network, url, form);
    });
    table.add(commands::SECRET_SET,
              [&secrets](const CommandArgs& args) { return secrets.set(args.text("key"), args.text("value")); });
    table.add(commands::SECRET_GET, [&secrets](const CommandArgs& args) { return secrets.get(args.text("key")); });
    table.add(commands::SECRET_DELETE,
              [&secrets](const CommandArgs& args) { return secrets.remove(args.text("key")); });
}

}  // namespace pendra::shell
