#pragma once
// The sign-in commands: the browser, the loopback receiver, the token relay and the secret store.

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

#include "command_table.h"

class QNetworkAccessManager;

namespace pendra::shell {

class OauthState;
class SecretStore;

// secret_set's failure where no keyring can be used.
inline const QString SECRET_STORE_UNSUPPORTED = QStringLiteral("secure storage not supported on this platform");

// application/x-www-form-urlencoded: unreserved characters kept, spaces as "+", the rest escaped.
QByteArray formEncode(const std::map<QString, QString>& form);

// The secret_* commands keep their values in `secrets`; open_external hands its address to
// `openUrl` (the system's default handler), whose failure it drops.
void registerSigninCommands(CommandTable& table, OauthState& oauth, QNetworkAccessManager& network,
                            SecretStore& secrets, std::function<bool(const QString&)> openUrl);

}  // namespace pendra::shell
