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
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "state.h"

namespace pendra {

class SigninDesktop;

// A failure with a Czech message for the user.
struct AuthError : std::runtime_error {
    std::optional<QString> code;
    AuthError(const QString& message, std::optional<QString> errorCode = std::nullopt)
        : std::runtime_error(message.toStdString())
        , code(std::move(errorCode))
    {
    }
};

// A failure of the desktop's part of the sign-in (the receiver, the relay), its text unchanged.
struct NativeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No answer from the network: the platform's text.
struct NetworkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

    QCoro::Task<QString> ensureToken();
    QCoro::Task<std::optional<QString>> trySilent();
    QCoro::Task<QString> forceRefresh();
    QCoro::Task<std::optional<SessionUser>> ensureAuthenticated();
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
    QFuture<QString> acquisition();
    QCoro::Task<> runAcquisition(std::shared_ptr<QPromise<QString>> promise);
    QCoro::Task<> runSilent(std::shared_ptr<QPromise<std::optional<QString>>> promise);
    // The kept refresh token traded for a session token; a silent try and a sign-in that start
    // together share one trade.
    QFuture<std::optional<QString>> refreshing();
    QCoro::Task<> runRefresh(std::shared_ptr<QPromise<std::optional<QString>>> promise);
    QCoro::Task<std::optional<QString>> refresh();
    QCoro::Task<QString> interactiveSignIn();
    QCoro::Task<QString> exchange(QString idToken);
    QCoro::Task<Json> tokenRelay(std::map<QString, QString> form);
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
    std::shared_ptr<QPromise<QString>> m_acquisition;
    std::shared_ptr<QPromise<std::optional<QString>>> m_silent;
    std::shared_ptr<QPromise<std::optional<QString>>> m_refreshing;
};

}  // namespace pendra
