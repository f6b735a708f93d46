#pragma once
// The desktop of the developer's preview and of the views' benchmark.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "desktop.h"

namespace pendra::app {

// The views alone: nothing on the desktop does what they ask.
class PreviewDesktop : public WindowControl, public Desktop {
public:
    void show(WindowId) override {}
    void hide(WindowId) override {}
    void openRequest(const QString&) override {}
    Result<> openLog() override { return Failure{"the preview has no log"}; }
    void quit() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
    void showError(const QString& title, const QString& message) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    }
    bool urlSchemeRegistered() const override { return true; }
    void registerUrlScheme(std::function<void(Result<QString>)> answered) override
    {
        answered(Failure{"the preview registers nothing"});
    }
    bool autostartEnabled() const override { return false; }
    Result<> setAutostart(bool) override { return Failure{"the preview changes nothing"}; }
    WorkArea workAreaAt(QPoint) const override { return {0, 0, 0, 0}; }
};

}  // namespace pendra::app
