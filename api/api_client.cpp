#include "api_client.h"

#include <QNetworkReply>
#include <cstring>

#include "auth_service.h"
#include "credential_request.h"
#include "json_text.h"

#include "log_categories.h"

namespace pendra {

Failure answerFailure(int status, const QByteArray& body)
{
    const Json parsed = parseJsonText<Json>(body.toStdString());
    const auto member = [&](const char* name) -> std::optional<QString> {
        if (!parsed.is_object() || !parsed.contains(name) || !parsed[name].is_string())
            return std::nullopt;
        return QString::fromStdString(parsed[name].get<std::string>());
    };
    return Failure{.why = member("detail").value_or(member("title").value_or(QStringLiteral("HTTP %1").arg(status))),
                   .code = member("code").value_or(QString()),
                   .status = status};
}

Failure outcomeUnknown()
{
    return Failure{.why = QStringLiteral("Nevíme, jestli server čas přijal: spojení se přerušilo, až když byl "
                                         "odeslán. Čas zůstává v Pendře; než ho pošleš znovu, zkontroluj v Kvarnu, "
                                         "zda se nezapsal."),
                   .kind = Failure::Kind::OutcomeUnknown};
}

namespace {

// The body of a request that must go out once: read once, from the start to the end. The network
// layer can send it again only by reading it again, which it cannot (a resend ends the reply with
// ContentReSendError instead).
class OnceBody : public QIODevice {
public:
    explicit OnceBody(QByteArray bytes, QObject* parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_bytes.size() - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

}  // namespace

ApiClient::ApiClient(AuthService& auth, QNetworkAccessManager& network, QString baseUrl)
    : m_auth(auth)
    , m_network(network)
    , m_baseUrl(trimmedBaseUrl(std::move(baseUrl)))
{
}

QCoro::Task<Result<ApiClient::Answer>> ApiClient::send(const QString& path, const QByteArray& method,
                                                       const std::optional<Json>& body, const QString& token)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    std::unique_ptr<QNetworkReply> reply(sendWithCredential(m_network, request, method, payload));
    co_await endOf{*reply};
    if (const Result<> answered = answerOf(*reply); !answered) {
        qCDebug(lcApi) << method << path << "no answer:" << answered.why();
        co_return answered.failure();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcApi) << method << path << status;
    co_return Answer{status, reply->readAll()};
}

// A connection of its own for the one request: never a kept-alive one that the server may be
// closing just then (the network layer would send the request again on a new one). HTTP/1.1,
// whose breaks the network layer reports as they happen, and no redirect followed: a redirect's
// answer is the answer.
QCoro::Task<Result<ApiClient::Answer>> ApiClient::sendOnce(const QString& path, const QByteArray& method,
                                                           const std::optional<Json>& body, const QString& token)
{
    QNetworkAccessManager network;
    network.setTransferTimeout(m_network.transferTimeout());
    QNetworkRequest request(QUrl(m_baseUrl + path));
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* upload = new OnceBody(payload, &network);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, upload));
    limitAnswer(*reply);
    bool sentWhole = false;
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), [&sentWhole](qint64 sent, qint64 total) {
        sentWhole = sentWhole || (total > 0 && sent == total);
    });
    co_await endOf{*reply};
    // The server took the request and began to answer, but what it said is not all here.
    if (answerTooLarge(*reply)) {
        qCWarning(lcApi) << method << path << "answer larger than" << LARGEST_ANSWER << "bytes, cut off";
        co_return outcomeUnknown();
    }
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        qCWarning(lcApi) << method << path << "no answer after" << (sentWhole ? "the request went out:" : "")
                         << reply->errorString();
        if (sentWhole)
            co_return outcomeUnknown();
        co_return Failure{reply->errorString()};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcApi) << method << path << status;
    co_return Answer{status, reply->readAll()};
}

QCoro::Task<Result<std::optional<Json>>> ApiClient::request(QString path, QByteArray method, std::optional<Json> body,
                                                            Delivery delivery)
{
    const auto sendNow = [&](const QString& token) {
        return delivery == Delivery::AtMostOnce ? sendOnce(path, method, body, token) : send(path, method, body, token);
    };
    const Result<QString> token = co_await m_auth.ensureToken();
    if (!token)
        co_return token.failure();
    Result<Answer> answer = co_await sendNow(*token);
    // A 401 is an answer: the request was not taken, and goes once more with a new token.
    if (answer && answer->status == 401) {
        const Result<QString> renewed = co_await m_auth.forceRefresh();
        if (!renewed)
            co_return renewed.failure();
        answer = co_await sendNow(*renewed);
    }
    if (!answer)
        co_return answer.failure();
    if (answer->status < 200 || answer->status > 299)
        co_return answerFailure(answer->status, answer->body);
    if (answer->status == 204)
        co_return std::optional<Json>();
    Json parsed = parseJsonText<Json>(answer->body.toStdString());
    if (parsed.is_discarded())
        co_return Failure{"the server's answer is not JSON"};
    co_return std::optional<Json>(std::move(parsed));
}

}  // namespace pendra
