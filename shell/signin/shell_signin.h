#pragma once
// The sign-in's part of the desktop: the loopback receiver, the browser, the token relay and the
// keyring.

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

#include "signin_desktop.h"

class QNetworkAccessManager;

namespace pendra::shell {

class OauthState;
class SecretStore;

// application/x-www-form-urlencoded: unreserved characters kept, spaces as "+", the rest escaped.
QByteArray formEncode(const std::map<QString, QString>& form);

class ShellSignin : public SigninDesktop {
public:
    // `openUrl` hands an address to the system's default handler.
    ShellSignin(OauthState& oauth, QNetworkAccessManager& network, SecretStore& secrets,
                std::function<bool(const QString&)> openUrl);

    Result<quint16> listen() override;
    QFuture<Result<QString>> redirect(quint16 port) override;
    void cancel(quint16 port) override;
    void openExternal(const QString& url) override;
    QFuture<Result<QString>> tokenRequest(const QUrl& tokenUrl, const std::map<QString, QString>& form) override;
    QFuture<Result<std::optional<QString>>> secret(const QString& key) override;
    QFuture<Result<>> keepSecret(const QString& key, const QString& value) override;
    QFuture<Result<>> forgetSecret(const QString& key) override;

private:
    OauthState& m_oauth;
    QNetworkAccessManager& m_network;
    SecretStore& m_secrets;
    std::function<bool(const QString&)> m_openUrl;
};

}  // namespace pendra::shell
