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

class ApiClient {
public:
    ApiClient(AuthService& auth, QNetworkAccessManager& network, QString baseUrl);

    // The parsed body of a successful answer, or nothing for 204.
    QCoro::Task<std::optional<Json>> request(QString path, QByteArray method = "GET", std::optional<Json> body = {});

private:
    QCoro::Task<std::pair<int, QByteArray>> send(const QString& path, const QByteArray& method,
                                                 const std::optional<Json>& body, const QString& token);

    AuthService& m_auth;
    QNetworkAccessManager& m_network;
    QString m_baseUrl;
};

}  // namespace pendra
