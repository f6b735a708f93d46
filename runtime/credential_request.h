#pragma once
// Requests that carry a credential (a session token, a client secret, an authorization code) go
// to the origin they were made for and nowhere else: one policy for every client of the program.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <coroutine>

#include "result.h"

namespace pendra {

// How long a server call may go without any data moving before it ends without an answer: the
// transfer timeout of the program's network.
inline constexpr int SERVER_CALL_LIMIT_MS = 30'000;

// The most a server's answer may hold: the largest the work-log server sends (the assignable
// requests, a month of worklogs) is a few hundred kilobytes. A reply whose answer grows past it
// ends, and `answerOf` says why.
inline constexpr qint64 LARGEST_ANSWER = 16 * 1024 * 1024;

// Ends the reply once its answer, announced or received, holds more than LARGEST_ANSWER.
void limitAnswer(QNetworkReply& reply);

// Whether the reply was ended for an answer larger than LARGEST_ANSWER.
bool answerTooLarge(const QNetworkReply& reply);

// `co_await endOf(reply)`: waits for the reply to finish and goes on from the event loop, never from
// within the reply's own call. A reply that is aborted finishes inside `abort()`, which still uses
// the reply after that: a waiter that went on there and let the reply go would free it under it.
struct endOf {
    QNetworkReply& reply;

    bool await_ready() const { return reply.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        QObject::connect(
            &reply, &QNetworkReply::finished, &reply, [waiter] { waiter.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const {}
};

// Whether two addresses share scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(const QUrl& a, const QUrl& b);

// Sends the request, its answer limited (see `limitAnswer`). It follows a redirect within its origin, with the
// credential; a redirect to another origin is refused: the reply ends without an answer (see `answerOf`), and nothing
// is sent there.
QNetworkReply* sendWithCredential(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method,
                                  const QByteArray& body = {});

// Whether a finished reply has an answer to read (of any status), or why not: "the server redirected to
// another host (…)" for a refused redirect, "the server's answer is larger than 16 MB" for one cut off,
// the network's text when no answer came.
Result<> answerOf(const QNetworkReply& reply);

}  // namespace pendra
