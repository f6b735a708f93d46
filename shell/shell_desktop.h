#pragma once
// The desktop as this program finds it: the system's default handlers, its log, the "pendra:" link
// handler and the session's autostart, the displays' work areas.

#include <QString>
#include <functional>

#include "autostart.h"
#include "desktop.h"
#include "url_scheme.h"

namespace pendra::shell {

inline const QString URL_SCHEME_ANSWER = QStringLiteral("Na tomto systému řeší schéma instalace aplikace.");

class ShellDesktop : public Desktop {
public:
    struct Services {
        QString logDir;
        // Hands a URL or a local path, exactly as given, to the system's default handler; never waits for it.
        std::function<bool(const QString&)> openUrl;
        std::function<void()> quit;
        UrlSchemeHome urlScheme;
        const Autostart& autostart;
    };

    explicit ShellDesktop(Services services);

    void openRequest(const QString& tno) override;
    Result<> openLog() override;
    void quit() override;
    void showError(const QString& title, const QString& message) override;
    bool urlSchemeRegistered() const override;
    void registerUrlScheme(std::function<void(Result<QString>)> answered) override;
    bool autostartEnabled() const override;
    Result<> setAutostart(bool on) override;
    WorkArea workAreaAt(QPoint physical) const override;

private:
    Services m_services;
};

}  // namespace pendra::shell
