#pragma once
// Requests that carry a credential (a session token, a client secret, an authorization code) go
// to the origin they were made for and nowhere else: one policy for every client of the program.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace pendra {

// How long a server call may go without any data moving before it ends without an answer: the
// transfer timeout of the program's network.
inline constexpr int SERVER_CALL_LIMIT_MS = 30'000;

// Whether two addresses share scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(const QUrl& a, const QUrl& b);

// Sends the request. It follows a redirect within its origin, with the credential; a redirect to
// another origin is refused: the reply ends without an answer (see `noAnswer`), and nothing is
// sent there.
QNetworkReply* sendWithCredential(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                  const QByteArray& body = {});

// Why a finished reply has no answer to read: "the server redirected to another host (…)" for a
// refused redirect, the network's text when no answer came; empty when there is an answer (of any
// status).
QString noAnswer(const QNetworkReply& reply);

}  // namespace pendra
