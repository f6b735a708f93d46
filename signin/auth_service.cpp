/*
 * Gets and keeps the server's session token, first from a stored refresh token and, when that
 * yields nothing, through a browser sign-in with an authorization code and PKCE. Both ways end in
 * exchange(), which trades an ID token for the session token and sets the token, its expiry and
 * the user together. Acquisition, silent try and refresh each hold their running promise in a
 * member, so callers that come while one runs wait for the same result. Failures travel up as
 * Result values, while an empty optional from the refresh means "go on to the browser". The
 * desktop object does the listening, the browser, the secret store and the token requests.
 */
#include "auth_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkReply>

#include "credential_request.h"
#include <QUrl>

#include <QCoro/QCoroFuture>
#include <sys/random.h>

#include "signin_desktop.h"
#include "json_text.h"

#include "log_categories.h"

namespace pendra {
namespace {

// A token counts as expired this much before its real end, so that it does not run out on the way
// to the server: with an expiry at 100000 ms it is used only while the clock is below 70000.
constexpr qint64 EXPIRY_MARGIN_MS = 30'000;
const char* REFRESH_TOKEN_KEY = "google_refresh_token";

// A failure of the desktop's part of the sign-in (the receiver, the relay), its words unchanged.
Failure desktopFailure(const QString& why)
{
    return Failure{.why = why, .kind = Failure::Kind::Desktop};
}

// Bytes for the PKCE verifier and the state, or a desktop failure.
Result<QByteArray> randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // A short read fails just as an error (-1) does, because the rest of the buffer would be
    // uninitialized memory.
    if (getrandom(bytes.data(), size_t(count), 0) != count)
        return desktopFailure(QStringLiteral("no random source"));
    return bytes;
}

// Empty for a missing name, a value that is not a string, or JSON that is not an object, so
// callers can pass a server's answer unchecked.
std::string text(const Json& object, const char* name)
{
    return object.is_object() && object.contains(name) && object[name].is_string() ? object[name].get<std::string>()
                                                                                   : std::string();
}

// True for a value of any type but null; text() on the same name can still give an empty string.
bool has(const Json& object, const char* name)
{
    return object.is_object() && object.contains(name) && !object[name].is_null();
}

// The query of a redirect target: between the first "?" and the next one, form-decoded.
std::map<QString, QString> redirectParameters(const QString& target)
{
    std::map<QString, QString> parameters;
    const qsizetype start = target.indexOf('?');
    if (start < 0)
        return parameters;
    // A second "?" ends the query: "/callback?code=a&state=b?x=1" gives code "a" and state "b".
    const QString query = target.mid(start + 1).section('?', 0, 0);
    for (const QString& pair : query.split('&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        // The plus signs become spaces before the percent-decoding; the other way round, a literal
        // plus sent as "%2B" would turn into a space too.
        auto decode = [](QString part) { return QUrl::fromPercentEncoding(part.replace('+', ' ').toUtf8()); };
        const QString name = decode(eq < 0 ? pair : pair.left(eq));
        // The first of repeated names wins. A name without "=" is kept with a null value, so it
        // still counts as present.
        if (!parameters.contains(name))
            parameters[name] = eq < 0 ? QString() : decode(pair.mid(eq + 1));
    }
    return parameters;
}

// Form-encodes the pairs in the given order. Spaces are exempted from the percent-encoding and
// then turned into "+", while a literal plus has already become "%2B": "openid email" gives
// "openid+email".
QByteArray queryOf(const std::vector<std::pair<QString, QString>>& parameters)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : parameters)
        pairs << name.toUtf8().toPercentEncoding(" ").replace(' ', '+') + "=" +
                     value.toUtf8().toPercentEncoding(" ").replace(' ', '+');
    return pairs.join('&');
}

}  // namespace

// First and last name, else the short name, else the e-mail. When both names are missing, the
// joining space is trimmed away and the text counts as empty.
QString displayName(const SessionUser& user)
{
    const QString full = QString::fromStdString(text(user, "firstName") + " " + text(user, "lastName")).trimmed();
    if (!full.isEmpty())
        return full;
    if (has(user, "shortName"))
        return QString::fromStdString(text(user, "shortName"));
    return QString::fromStdString(text(user, "email"));
}

// The URL-safe alphabet without "=" padding, the form PKCE asks of a code challenge; 16 bytes give
// 22 characters.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Removes all trailing slashes, so that a path starting with "/" can be appended without doubling
// it.
QString trimmedBaseUrl(QString url)
{
    while (url.endsWith('/'))
        url.chop(1);
    return url;
}

// The desktop and the network manager are held by reference and must outlive the service. An empty
// clock means the system's time; a given one lets a caller control when tokens expire.
AuthService::AuthService(AuthConfig config, SigninDesktop& desktop, QNetworkAccessManager& network,
                         std::function<qint64()> clockMs)
    : m_config(std::move(config))
    , m_desktop(desktop)
    , m_network(network)
    , m_clockMs(clockMs ? std::move(clockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_config.serverBaseUrl = trimmedBaseUrl(m_config.serverBaseUrl);
}

bool AuthService::isConfigured() const
{
    return !m_config.serverBaseUrl.isEmpty() && !m_config.clientId.isEmpty();
}

// An expiry of 0, set when the server's time could not be read, makes the token invalid at once
// under the system clock, so the next call acquires a new one.
bool AuthService::tokenValid() const
{
    return m_token && m_clockMs() < m_expiryMs - EXPIRY_MARGIN_MS;
}

QCoro::Task<Result<QString>> AuthService::ensureToken()
{
    if (tokenValid())
        co_return QString(*m_token);  // a copy: the task takes what it is given by moving
    co_return co_await acquisition();
}

// Skips the check of the held token, for a caller that cannot use it any more. It still joins an
// acquisition already running, and may end in the browser like ensureToken().
QCoro::Task<Result<QString>> AuthService::forceRefresh()
{
    co_return co_await acquisition();
}

QCoro::Task<Result<std::optional<SessionUser>>> AuthService::ensureAuthenticated()
{
    if (const Result<QString> token = co_await ensureToken(); !token)
        co_return token.failure();
    // The user is read after the wait, since the exchange may just have set it. It is empty when
    // the server's answer carried no user, even though the sign-in succeeded.
    co_return std::optional<SessionUser>(m_user);
}

QFuture<AuthService::Acquired> AuthService::acquisition()
{
    // Held here as well: an acquisition that ends at once has already let go of it.
    auto promise = m_acquisition;
    if (!promise) {
        promise = m_acquisition = std::make_shared<QPromise<Acquired>>();
        // The promise is in the member before the work starts: a QCoro task runs at once up to its
        // first suspension, and a caller arriving after that must find it.
        promise->start();
        runAcquisition(promise);
    }
    return promise->future();
}

// Takes the promise by value, so it lives until the result is delivered even when cancel() has
// dropped the member.
QCoro::Task<> AuthService::runAcquisition(std::shared_ptr<QPromise<Acquired>> promise)
{
    // Three outcomes: a failure is handed to the callers without opening the browser, a token ends
    // the work, and only an empty optional leads to the interactive sign-in.
    const Refreshed refreshed = co_await refreshing();
    if (!refreshed)
        promise->addResult(Acquired(refreshed.failure()));
    else if (*refreshed)
        promise->addResult(Acquired(**refreshed));
    else
        promise->addResult(co_await interactiveSignIn());
    promise->finish();
    // Forget it unless a cancel already did and a newer one runs.
    if (m_acquisition == promise)
        m_acquisition.reset();
}

// Has a promise of its own instead of joining acquisition(), whose result may have to wait for the
// user in the browser. The two still share the refresh beneath them.
QCoro::Task<std::optional<QString>> AuthService::trySilent()
{
    if (tokenValid())
        co_return QString(*m_token);
    auto promise = m_silent;
    if (!promise) {
        promise = m_silent = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        runSilent(promise);
    }
    co_return co_await promise->future();
}

QCoro::Task<> AuthService::runSilent(std::shared_ptr<QPromise<std::optional<QString>>> promise)
{
    const Refreshed refreshed = co_await refreshing();
    // A failed refresh and a missing or refused token look the same here: the silent caller learns
    // only that there is no token.
    promise->addResult(refreshed ? *refreshed : std::nullopt);
    promise->finish();
    if (m_silent == promise)
        m_silent.reset();
}

// Sharing at this level keeps a silent try and an acquisition from sending the same refresh token
// twice at the same time.
QFuture<AuthService::Refreshed> AuthService::refreshing()
{
    auto promise = m_refreshing;
    if (!promise) {
        promise = m_refreshing = std::make_shared<QPromise<Refreshed>>();
        promise->start();
        runRefresh(promise);
    }
    return promise->future();
}

QCoro::Task<> AuthService::runRefresh(std::shared_ptr<QPromise<Refreshed>> promise)
{
    promise->addResult(co_await refresh());
    promise->finish();
    if (m_refreshing == promise)
        m_refreshing.reset();
}

// Ends the wait for the browser's answer and lets the next caller start a new acquisition. Callers
// already waiting still get the result of the old one, whose coroutine holds its promise. A
// running refresh is not stopped; a new acquisition joins it.
void AuthService::cancel()
{
    if (m_lastPort)
        m_desktop.cancel(*m_lastPort);
    m_acquisition.reset();
}

// The token and the user are cleared before the first wait, so callers see the signed-out state
// while the stored secret is still being removed.
QCoro::Task<> AuthService::logout()
{
    m_token.reset();
    m_expiryMs = 0;
    setUser(std::nullopt);
    if (const Result<> forgotten = co_await m_desktop.forgetSecret(REFRESH_TOKEN_KEY); !forgotten)
        qCWarning(lcSignin).noquote() << "the sign-in's token was not forgotten:" << forgotten.why();
}

QCoro::Task<> AuthService::keepRefreshToken(QString token)
{
    if (const Result<> kept = co_await m_desktop.keepSecret(REFRESH_TOKEN_KEY, token); !kept)
        qCDebug(lcSignin).noquote() << "the refresh token is not kept:" << kept.why();
}

QCoro::Task<Result<Json>> AuthService::tokenRelay(std::map<QString, QString> form)
{
    const Result<QString> body = co_await m_desktop.tokenRequest(QUrl(m_config.tokenEndpoint, QUrl::StrictMode), form);
    if (!body)
        co_return desktopFailure(body.why());
    // Only an object passes. An OAuth refusal is an object too, with an "error" member, so callers
    // must look for that themselves.
    Json parsed = parseJsonText<Json>(body->toStdString());
    if (!parsed.is_object())
        co_return Failure{"the token endpoint did not answer JSON"};
    co_return parsed;
}

QCoro::Task<AuthService::Refreshed> AuthService::refresh()
{
    const Result<std::optional<QString>> stored = co_await m_desktop.secret(REFRESH_TOKEN_KEY);
    // A secret store that cannot be read is treated like an empty one, which lets a sign-in go on
    // in the browser.
    const QString refreshToken = stored ? stored->value_or(QString()) : QString();
    if (refreshToken.isEmpty()) {
        qCDebug(lcSignin) << "no stored refresh token";
        co_return std::optional<QString>();
    }
    qCDebug(lcSignin) << "refreshing with the stored token";
    std::map<QString, QString> form = {{"client_id", m_config.clientId},
                                       {"client_secret", m_config.clientSecret},
                                       {"refresh_token", refreshToken},
                                       {"grant_type", "refresh_token"}};
    const Result<Json> answer = co_await tokenRelay(std::move(form));
    // No answer says nothing about the token, so it stays stored for a later try.
    if (!answer)
        co_return answer.failure();
    if (has(*answer, "error") || !has(*answer, "id_token")) {
        qCDebug(lcSignin) << "the refresh was refused: the stored token is forgotten";
        if (const Result<> forgotten = co_await m_desktop.forgetSecret(REFRESH_TOKEN_KEY); !forgotten)
            qCWarning(lcSignin).noquote() << "the refused token was not forgotten:" << forgotten.why();
        co_return std::optional<QString>();
    }
    // The endpoint may replace the refresh token. The new one is stored before the exchange, so it
    // is kept even if the server then fails.
    if (has(*answer, "refresh_token"))
        co_await keepRefreshToken(QString::fromStdString(text(*answer, "refresh_token")));
    const Result<QString> token = co_await exchange(QString::fromStdString(text(*answer, "id_token")));
    if (!token)
        co_return token.failure();
    co_return std::optional<QString>(*token);
}

QCoro::Task<Result<QString>> AuthService::interactiveSignIn()
{
    // 48 bytes become a verifier of 64 characters, within the 43 to 128 that PKCE allows.
    const Result<QByteArray> verifierBytes = randomBytes(48);
    const Result<QByteArray> stateBytes = randomBytes(16);
    if (!verifierBytes || !stateBytes)
        co_return (verifierBytes ? stateBytes : verifierBytes).failure();
    const QString verifier = base64Url(*verifierBytes);
    const QString challenge = base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    const QString state = base64Url(*stateBytes);

    // The port has to be known first, because it is part of the redirect address sent to the
    // browser.
    const Result<quint16> port = m_desktop.listen();
    if (!port)
        co_return desktopFailure(port.why());
    // Remembered in a member so that cancel() can reach the receiver while this coroutine waits.
    m_lastPort = *port;
    qCDebug(lcSignin) << "signing in through the browser, answer on port" << *m_lastPort;
    // Sent again with the code below; OAuth requires both requests to name the same address.
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(*m_lastPort);
    const QByteArray query = queryOf({{"client_id", m_config.clientId},
                                      {"redirect_uri", redirectUri},
                                      {"response_type", "code"},
                                      {"scope", "openid email profile"},
                                      {"code_challenge", challenge},
                                      {"code_challenge_method", "S256"},
                                      {"state", state},
                                      {"access_type", "offline"},
                                      {"prompt", "select_account consent"},
                                      {"hd", m_config.domain}});
    // The wait starts before the browser opens, so that the redirect cannot come too early.
    QFuture<Result<QString>> redirect = m_desktop.redirect(*m_lastPort);
    m_desktop.openExternal(m_config.authorizationEndpoint + "?" + query);
    const Result<QString> redirected = co_await redirect;
    if (!redirected)
        co_return desktopFailure(redirected.why());

    const auto parameters = redirectParameters(*redirected);
    const auto parameter = [&](const char* name) -> std::optional<QString> {
        const auto it = parameters.find(name);
        return it == parameters.end() ? std::nullopt : std::optional(it->second);
    };
    if (const auto error = parameter("error"))
        co_return Failure{"Google odmítl přihlášení: " + *error};
    // A missing state compares unequal as well, so a redirect that does not belong to this sign-in
    // ends here, before its code is used.
    if (parameter("state") != state)
        co_return Failure{"Neplatný state v OAuth odpovědi."};
    const QString code = parameter("code").value_or("");
    if (code.isEmpty())
        co_return Failure{"Google nevrátil autorizační kód."};

    // The verifier itself is sent only now; the browser saw just its hash. The endpoint can thus
    // check that the code is redeemed by the program that asked for it.
    std::map<QString, QString> form = {
        {"client_id", m_config.clientId}, {"client_secret", m_config.clientSecret}, {"code", code},
        {"code_verifier", verifier},      {"grant_type", "authorization_code"},     {"redirect_uri", redirectUri}};
    const Result<Json> answer = co_await tokenRelay(std::move(form));
    if (!answer)
        co_return answer.failure();
    if (has(*answer, "error")) {
        const std::string description = text(*answer, "error_description");
        co_return Failure{"Google token: " +
                          QString::fromStdString(description.empty() ? text(*answer, "error") : description)};
    }
    if (has(*answer, "refresh_token"))
        co_await keepRefreshToken(QString::fromStdString(text(*answer, "refresh_token")));
    // Unlike in refresh(), a missing ID token is a failure here, as there is no further way to
    // sign in.
    if (!has(*answer, "id_token"))
        co_return Failure{"Google nevrátil id_token."};
    co_return co_await exchange(QString::fromStdString(text(*answer, "id_token")));
}

// The last step of both ways to sign in. The members change only once the whole answer has proved
// usable, so a failure leaves an earlier token and user in place.
QCoro::Task<Result<QString>> AuthService::exchange(QString idToken)
{
    QNetworkRequest request(QUrl(m_config.serverBaseUrl + "/api/v1/auth/google"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const Json payload = {{"idToken", idToken.toStdString()}};
    std::unique_ptr<QNetworkReply> reply(
        sendWithCredential(m_network, request, "POST", QByteArray::fromStdString(payload.dump())));
    co_await endOf{*reply};
    if (const Result<> answered = answerOf(*reply); !answered)
        co_return answered.failure();
    const Json body = parseJsonText<Json>(reply->readAll().toStdString());
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked ahead of the general status test to give this refusal its own code, which callers
    // can tell from other failures. The server's own words are preferred when it sends any.
    if (code == 403) {
        const std::string detail = text(body, "detail");
        co_return Failure{.why = detail.empty() ? QStringLiteral("Tento účet nemá přístup (není v kvarnu).")
                                                : QString::fromStdString(detail),
                          .code = NOT_IN_KVARN};
    }
    if (code < 200 || code > 299)
        co_return Failure{QStringLiteral("Přihlášení selhalo (HTTP %1).").arg(code)};
    if (!body.is_object() || !body.contains("token") || !body["token"].is_string())
        co_return Failure{"the server's sign-in answer is not usable"};
    const QDateTime expires = QDateTime::fromString(QString::fromStdString(text(body, "expiresAt")), Qt::ISODateWithMs);
    m_token = QString::fromStdString(body["token"].get<std::string>());
    // A missing or unreadable time becomes 0: the token is returned to the present callers but not
    // reused later.
    m_expiryMs = expires.isValid() ? expires.toMSecsSinceEpoch() : 0;
    // Comes after the token and its expiry, because userChanged is emitted inside and a directly
    // connected slot may ask for the token right away.
    setUser(body.contains("user") ? std::optional(body["user"]) : std::nullopt);
    co_return QString(*m_token);
}

void AuthService::setUser(std::optional<SessionUser> user)
{
    // Renewing the session of the same, unchanged user emits no signal. Any difference in the
    // received object counts as a change.
    if (user == m_user)
        return;
    m_user = std::move(user);
    emit userChanged();
}

}  // namespace pendra
