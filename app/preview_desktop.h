/*
 * Stands in for the desktop where only the views are wanted. Requests with nothing to report are
 * ignored, those that need a result get a fixed one at once, and nothing is stored between calls.
 * Asynchronous methods return futures that are already finished, so callers go through their usual
 * paths without waiting.
 */
#pragma once
// The desktop of the developer's preview, the views' benchmark and the screenshots.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "desktop.h"
#include "signin_desktop.h"

namespace pendra::app {

// The views alone: nothing on the desktop does what they ask.
class PreviewDesktop : public WindowControl, public Desktop, public SigninDesktop {
public:
    void show(WindowId) override {}
    void hide(WindowId) override {}
    void openRequest(const QString&) override {}
    Result<> openLog() override { return Failure{"the preview has no log"}; }
    // Posted to the event loop instead of called directly, so the code that asked to quit finishes
    // first.
    void quit() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
    void showError(const QString& title, const QString& message) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    }
    bool urlSchemeRegistered() const override { return true; }
    void registerUrlScheme(std::function<void(Result<QString>)> answered) override
    {
        // Called before this method returns, so the caller's state must be ready for the answer by
        // then.
        answered(Failure{"the preview registers nothing"});
    }
    bool autostartEnabled() const override { return false; }
    Result<> setAutostart(bool) override { return Failure{"the preview changes nothing"}; }
    WorkArea workAreaAt(QPoint) const override { return {0, 0, 0, 0}; }

    // Signed out, with nothing kept to sign in with.
    Result<quint16> listen() override { return Failure{"the preview signs in nowhere"}; }
    QFuture<Result<QString>> redirect(quint16) override { return ready<QString>(Failure{"no sign-in"}); }
    void cancel(quint16) override {}
    void openExternal(const QString&) override {}
    QFuture<Result<QString>> tokenRequest(const QUrl&, const std::map<QString, QString>&) override
    {
        return ready<QString>(Failure{"no sign-in"});
    }
    QFuture<Result<std::optional<QString>>> secret(const QString&) override
    {
        // A success that holds no value: the secret is absent, which is different from a failure
        // to read it.
        return ready<std::optional<QString>>(std::optional<QString>());
    }
    // Reports success but keeps nothing, so a later secret() still finds none.
    QFuture<Result<>> keepSecret(const QString&, const QString&) override { return ready<void>({}); }
    QFuture<Result<>> forgetSecret(const QString&) override { return ready<void>({}); }

private:
    // T has to be named by the caller, because it cannot be deduced from a Failure.
    template <class T>
    static QFuture<Result<T>> ready(Result<T> result)
    {
        return QtFuture::makeReadyFuture(std::move(result));
    }
};

}  // namespace pendra::app
