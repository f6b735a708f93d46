#pragma once
// Signing in with Google (authorization code with PKCE, in the default browser, through the
// loopback receiver and the token relay) and trading the Google identity for the server's session
// token. One instance serves the whole program; concurrent callers share one acquisition.

#include <QFuture>
#include <QObject>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QString>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "result.h"
#include "state.h"

namespace pendra {

class SigninDesktop;

// A sign-in that the server refused because the account is not one of its users.
inline const QString NOT_IN_KVARN = QStringLiteral("not_in_kvarn");

struct AuthConfig {
    QString serverBaseUrl;  // trailing "/" removed
    QString clientId;
    QString clientSecret;
    QString domain;
    QString authorizationEndpoint = "https://accounts.google.com/o/oauth2/v2/auth";
    QString tokenEndpoint = "https://oauth2.googleapis.com/token";
};

using SessionUser = Json;  // the server's `user` object, as received

QString displayName(const SessionUser& user);
QString base64Url(const QByteArray& bytes);
QString trimmedBaseUrl(QString url);

class AuthService : public QObject {
    Q_OBJECT

public:
    AuthService(AuthConfig config, SigninDesktop& desktop, QNetworkAccessManager& network,
                std::function<qint64()> clockMs = {});

    // The session token, signing in when there is none (silently with the kept refresh token,
    // else in the browser). A failure's words are for the user, but those of the desktop's own
    // part (`Failure::Kind::Desktop`).
    QCoro::Task<Result<QString>> ensureToken();
    // The session token without the browser, or nothing.
    QCoro::Task<std::optional<QString>> trySilent();
    QCoro::Task<Result<QString>> forceRefresh();
    QCoro::Task<Result<std::optional<SessionUser>>> ensureAuthenticated();
    std::optional<SessionUser> currentUser() const { return m_user; }
    bool isConfigured() const;
    void cancel();
    QCoro::Task<> logout();

    const AuthConfig& config() const { return m_config; }

signals:
    // A user signed in or out, whichever caller started it.
    void userChanged();

private:
    void setUser(std::optional<SessionUser> user);
    bool tokenValid() const;
    using Acquired = Result<QString>;
    // The session token, or nothing when no refresh token is kept or the server refused it.
    using Refreshed = Result<std::optional<QString>>;
    QFuture<Acquired> acquisition();
    QCoro::Task<> runAcquisition(std::shared_ptr<QPromise<Acquired>> promise);
    QCoro::Task<> runSilent(std::shared_ptr<QPromise<std::optional<QString>>> promise);
    // The kept refresh token traded for a session token; a silent try and a sign-in that start
    // together share one trade.
    QFuture<Refreshed> refreshing();
    QCoro::Task<> runRefresh(std::shared_ptr<QPromise<Refreshed>> promise);
    QCoro::Task<Refreshed> refresh();
    QCoro::Task<Result<QString>> interactiveSignIn();
    QCoro::Task<Result<QString>> exchange(QString idToken);
    QCoro::Task<Result<Json>> tokenRelay(std::map<QString, QString> form);
    // The refresh token kept, or why it was not (logged, for the sign-in goes on).
    QCoro::Task<> keepRefreshToken(QString token);

    AuthConfig m_config;
    SigninDesktop& m_desktop;
    QNetworkAccessManager& m_network;
    std::function<qint64()> m_clockMs;

    std::optional<QString> m_token;
    qint64 m_expiryMs = 0;
    std::optional<SessionUser> m_user;
    std::optional<quint16> m_lastPort;
    std::shared_ptr<QPromise<Acquired>> m_acquisition;
    std::shared_ptr<QPromise<std::optional<QString>>> m_silent;
    std::shared_ptr<QPromise<Refreshed>> m_refreshing;
};

}  // namespace pendra
