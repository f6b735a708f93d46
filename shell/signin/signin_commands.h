#pragma once
// The sign-in commands: the loopback receiver, the token relay and the secret store.

#include <QByteArray>
#include <QString>
#include <map>

#include "command_table.h"

class QNetworkAccessManager;

namespace pendra::shell {

class OauthState;

inline const QString SECRET_STORE_UNSUPPORTED = QStringLiteral("secure storage not supported on this platform");

// application/x-www-form-urlencoded: unreserved characters kept, spaces as "+", the rest escaped.
QByteArray formEncode(const std::map<QString, QString>& form);

void registerSigninCommands(CommandTable& table, OauthState& oauth, QNetworkAccessManager& network);

}  // namespace pendra::shell
