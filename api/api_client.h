#pragma once
// Every request to the work-log server: JSON in and out, the session token as a Bearer header,
// one new sign-in after a 401, and a failure with the server's words and code for every error answer.

#include <QNetworkAccessManager>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "result.h"
#include "state.h"

namespace pendra {

class AuthService;

// The failure of an error answer's status and body ({detail, title, code}; anything else counts as {}).
Failure answerFailure(int status, const QByteArray& body);

// A request that must not be sent twice went out whole, and the connection ended without an
// answer: whether the server took it is not known. Its words are for the user.
Failure outcomeUnknown();

class ApiClient {
public:
    // Repeatable: the network layer may send the request again on a connection that broke (reading
    // costs nothing twice). AtMostOnce (a worklog, which the server would book twice): the request
    // goes out once, on a connection of its own, follows no redirect, and a connection that breaks
    // after it went out ends in `outcomeUnknown()`.
    enum class Delivery { Repeatable, AtMostOnce };

    // Calls end without an answer when no data moves for `network`'s transfer timeout.
    ApiClient(AuthService& auth, QNetworkAccessManager& network, QString baseUrl);

    // The parsed body of a successful answer, or nothing for 204.
    QCoro::Task<Result<std::optional<Json>>> request(QString path, QByteArray method = "GET",
                                                     std::optional<Json> body = {},
                                                     Delivery delivery = Delivery::Repeatable);

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Result<Answer>> send(const QString& path, const QByteArray& method, const std::optional<Json>& body,
                                     const QString& token);
    QCoro::Task<Result<Answer>> sendOnce(const QString& path, const QByteArray& method, const std::optional<Json>& body,
                                         const QString& token);

    AuthService& m_auth;
    QNetworkAccessManager& m_network;
    QString m_baseUrl;
};

}  // namespace pendra
