#pragma once
// The sign-in's secrets in the desktop's keyring: the Secret Service of the session bus (GNOME
// Keyring, KWallet, KeePassXC), through libsecret. Each value is kept under the program's id and
// its key, labelled so that a user recognises it in the keyring manager. Calls never block: the
// keyring may ask the user to unlock it. They answer on the main thread, whose Qt event loop runs
// GLib's (Qt's default on Linux).
//
// Without a usable keyring (no session bus, no Secret Service on it, a locked keyring that stays
// locked) nothing is kept anywhere: a set fails, a get finds nothing, a delete succeeds; the first
// such failure is logged once, saying which it was. Values are never logged.

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "result.h"

namespace pendra::shell {

inline const QString SECRET_LABEL = QStringLiteral("Pendra — přihlášení");
// Why a value could not be kept where no keyring can be used.
inline const QString SECRET_STORE_UNSUPPORTED = QStringLiteral("secure storage not supported on this platform");

class SecretStore {
public:
    explicit SecretStore(QString appId);

    QFuture<Result<>> set(const QString& key, const QString& value);
    // None when nothing is kept under the key.
    QFuture<Result<std::optional<QString>>> get(const QString& key);
    QFuture<Result<>> remove(const QString& key);

private:
    QString m_appId;
    // Shared with the calls in flight, which may outlive the store.
    std::shared_ptr<bool> m_failureLogged = std::make_shared<bool>(false);
};

}  // namespace pendra::shell
