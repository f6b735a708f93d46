#pragma once
// Every request to the work-log server: JSON in and out, the session token as a Bearer header,
// one new sign-in after a 401, and ApiError for every error answer.

#include <QNetworkAccessManager>
#include <QString>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "state.h"

namespace pendra {

class AuthService;

struct ApiError : std::runtime_error {
    int status = 0;
    std::optional<QString> code;
    ApiError(int httpStatus, const QString& message, std::optional<QString> errorCode)
        : std::runtime_error(message.toStdString())
        , status(httpStatus)
        , code(std::move(errorCode))
    {
    }
};

// The ApiError of an error answer's status and body ({detail, title, code}; anything else counts as {}).
ApiError apiErrorOf(int status, const QByteArray& body);

// A request that must not be sent twice went out whole, and the connection ended without an
// answer: whether the server took it is not known. Its words are for the user.
struct OutcomeUnknown : std::runtime_error {
    OutcomeUnknown();
};

class ApiClient {
public:
    // Repeatable: the network layer may send the request again on a connection that broke (reading
    // costs nothing twice). AtMostOnce (a worklog, which the server would book twice): the request
    // goes out once, on a connection of its own, follows no redirect, and a connection that breaks
    // after it went out ends in OutcomeUnknown.
    enum class Delivery { Repeatable, AtMostOnce };

    // Calls end without an answer when no data moves for `network`'s transfer timeout.
    ApiClient(AuthService& auth, QNetworkAccessManager& network, QString baseUrl);

    // The parsed body of a successful answer, or nothing for 204.
    QCoro::Task<std::optional<Json>> request(QString path, QByteArray method = "GET", std::optional<Json> body = {},
                                             Delivery delivery = Delivery::Repeatable);

private:
    QCoro::Task<std::pair<int, QByteArray>> send(const QString& path, const QByteArray& method,
                                                 const std::optional<Json>& body, const QString& token);
    QCoro::Task<std::pair<int, QByteArray>> sendOnce(const QString& path, const QByteArray& method,
                                                     const std::optional<Json>& body, const QString& token);

    AuthService& m_auth;
    QNetworkAccessManager& m_network;
    QString m_baseUrl;
};

}  // namespace pendra
