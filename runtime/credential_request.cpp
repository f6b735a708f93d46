/*
 * Polices a reply while it runs and explains afterwards why it has no answer. The signal handlers
 * store their reason as a property on the reply and then abort it; answerOf reads those properties
 * once the reply has finished.
 */
#include "credential_request.h"

#include <algorithm>

namespace pendra {
namespace {

// Where a refused redirect wanted to go, kept on its reply.
constexpr const char* REFUSED_REDIRECT = "pendraRefusedRedirect";
// Set on a reply ended for its answer's size.
constexpr const char* ANSWER_TOO_LARGE = "pendraAnswerTooLarge";

}  // namespace

void limitAnswer(QNetworkReply& reply)
{
    // The reply keeps what it received until it is read: it is ended before it holds too much.
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &reply, [&reply](qint64 received, qint64 announced) {
        // An unknown total is announced as -1, so the received count decides then. Exactly 16 MB
        // still passes.
        if (std::max(received, announced) <= LARGEST_ANSWER || answerTooLarge(reply))
            return;
        // Marked before the abort, which emits finished from within, so a slot running there
        // already sees the reason.
        reply.setProperty(ANSWER_TOO_LARGE, true);
        reply.abort();
    });
}

bool answerTooLarge(const QNetworkReply& reply)
{
    return reply.property(ANSWER_TOO_LARGE).toBool();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto defaultPort = [](const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QNetworkReply* sendWithCredential(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                  const QByteArray& body)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    const QUrl origin = request.url();
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    limitAnswer(*reply);
    // Each hop of a redirect chain is compared with the first address, not with the previous hop.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& to) {
        if (sameOrigin(origin, origin.resolved(to))) {
            emit reply->redirectAllowed();
            return;
        }
        // Only scheme, host and port are kept, so no query values reach the error text.
        reply->setProperty(REFUSED_REDIRECT, origin.resolved(to).adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                                                          QUrl::RemoveFragment | QUrl::RemoveUserInfo));
        reply->abort();
    });
    return reply;
}

Result<> answerOf(const QNetworkReply& reply)
{
    // Both refusals are checked before the status, since an aborted reply may already carry one,
    // such as 302.
    const QVariant refused = reply.property(REFUSED_REDIRECT);
    if (refused.isValid())
        return Failure{QStringLiteral("the server redirected to another host (%1)").arg(refused.toUrl().toString())};
    if (answerTooLarge(reply))
        return Failure{QStringLiteral("the server's answer is larger than %1 MB").arg(LARGEST_ANSWER / (1024 * 1024))};
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return Failure{reply.errorString()};
    return {};
}

}  // namespace pendra
