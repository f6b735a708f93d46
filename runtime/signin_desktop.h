#pragma once
// What the sign-in asks of the desktop: a loopback receiver for the browser's redirect, the
// browser, the token endpoint reached over the program's own connection, and the keyring. The
// shell does it; whoever builds the sign-in owns the doer and hands it on.

#include <QFuture>
#include <QString>
#include <QUrl>
#include <map>
#include <optional>

#include "result.h"

namespace pendra {

class SigninDesktop {
public:
    virtual ~SigninDesktop() = default;

    // A receiver on a free port of 127.0.0.1.
    virtual Result<quint16> listen() = 0;
    // The target of the first request that the receiver on that port takes.
    virtual QFuture<Result<QString>> redirect(quint16 port) = 0;
    // Ends the wait on that port, if any.
    virtual void cancel(quint16 port) = 0;
    // The address in the system's browser; a failure to start it is not reported.
    virtual void openExternal(const QString& url) = 0;

    // The form posted to the token endpoint (an absolute https address); the answer's body,
    // whatever its status.
    virtual QFuture<Result<QString>> tokenRequest(const QUrl& tokenUrl, const std::map<QString, QString>& form) = 0;

    // The keyring: the value kept under the key (none when there is none), a value kept, a value
    // forgotten.
    virtual QFuture<Result<std::optional<QString>>> secret(const QString& key) = 0;
    virtual QFuture<Result<>> keepSecret(const QString& key, const QString& value) = 0;
    virtual QFuture<Result<>> forgetSecret(const QString& key) = 0;
};

}  // namespace pendra
