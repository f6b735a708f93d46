#pragma once
// The desktop and the windows as the views' tests play them: a call does what the test set for its
// name ("show_main", "open_log", "register_url_scheme"), and nothing else.

#include <QString>
#include <functional>
#include <map>

#include "desktop.h"

namespace support {

struct RecordedDesktop : pendra::WindowControl, pendra::Desktop {
    std::map<QString, std::function<void()>> handlers;
    bool schemeRegistered = true;  // a desktop that cannot tell counts as registered
    QString schemeAnswer;          // what a registration that the test handles answers
    bool autostartOn = false;
    QString autostartRefusal;  // why a change of the autostart fails; empty: it succeeds

    void on(const QString& name, std::function<void()> handler) { handlers[name] = std::move(handler); }

    void show(pendra::WindowId id) override { handled("show_" + pendra::windowLabel(id)); }
    void hide(pendra::WindowId id) override { handled("hide_" + pendra::windowLabel(id)); }
    void openRequest(const QString&) override { handled("open_request"); }
    pendra::Result<> openLog() override
    {
        if (!handled("open_log"))
            return pendra::Failure{"no desktop to open the log"};
        return {};
    }
    void quit() override { handled("quit_app"); }
    void showError(const QString&, const QString&) override { handled("show_error_dialog"); }
    bool urlSchemeRegistered() const override { return schemeRegistered; }
    void registerUrlScheme(std::function<void(pendra::Result<QString>)> answered) override
    {
        if (handled("register_url_scheme"))
            answered(schemeAnswer);
        else
            answered(pendra::Failure{"no desktop to register with"});
    }
    bool autostartEnabled() const override { return autostartOn; }
    pendra::Result<> setAutostart(bool on) override
    {
        if (!autostartRefusal.isEmpty())
            return pendra::Failure{autostartRefusal};
        autostartOn = on;
        return {};
    }
    pendra::WorkArea workAreaAt(QPoint) const override { return {0, 0, 0, 0}; }

private:
    bool handled(const QString& name)
    {
        const auto it = handlers.find(name);
        if (it == handlers.end())
            return false;
        it->second();
        return true;
    }
};

}  // namespace support
