#include "api_client.h"

#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include "auth_service.h"
#include "credential_request.h"
#include "json_text.h"

#include "log_categories.h"

namespace pendra {

ApiError apiErrorOf(int status, const QByteArray& body)
{
    const Json parsed = parseJsonText<Json>(body.toStdString());
    const auto member = [&](const char* name) -> std::optional<QString> {
        if (!parsed.is_object() || !parsed.contains(name) || !parsed[name].is_string())
            return std::nullopt;
        return QString::fromStdString(parsed[name].get<std::string>());
    };
    const QString message = member("detail").value_or(member("title").value_or(QStringLiteral("HTTP %1").arg(status)));
    return ApiError(status, message, member("code"));
}

ApiClient::ApiClient(AuthService& auth, QNetworkAccessManager& network, QString baseUrl)
    : m_auth(auth)
    , m_network(network)
    , m_baseUrl(trimmedBaseUrl(std::move(baseUrl)))
{
}

QCoro::Task<std::pair<int, QByteArray>> ApiClient::send(const QString& path, const QByteArray& method,
                                                        const std::optional<Json>& body, const QString& token)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    std::unique_ptr<QNetworkReply> reply(sendWithCredential(m_network, request, method, payload));
    co_await reply.get();
    if (const QString failure = noAnswer(*reply); !failure.isEmpty()) {
        qCDebug(lcApi) << method << path << "no answer:" << failure;
        throw NetworkError(failure.toStdString());
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcApi) << method << path << status;
    co_return std::pair{status, reply->readAll()};
}

QCoro::Task<std::optional<Json>> ApiClient::request(QString path, QByteArray method, std::optional<Json> body)
{
    QString token = co_await m_auth.ensureToken();
    auto [status, answer] = co_await send(path, method, body, token);
    if (status == 401) {
        token = co_await m_auth.forceRefresh();
        std::tie(status, answer) = co_await send(path, method, body, token);
    }
    if (status < 200 || status > 299)
        throw apiErrorOf(status, answer);
    if (status == 204)
        co_return std::nullopt;
    Json parsed = parseJsonText<Json>(answer.toStdString());
    if (parsed.is_discarded())
        throw std::runtime_error("the server's answer is not JSON");
    co_return parsed;
}

}  // namespace pendra
