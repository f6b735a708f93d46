/*
 * Carries out desktop requests by passing them to the functions and settings received at
 * construction, and words failures for the user where the lower layer gives only a reason. The
 * services are the object's only state; the autostart object among them is a reference and must
 * outlive this one. Registering the URL scheme answers through a callback, the other calls return
 * directly.
 */
#include "shell_desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "log_categories.h"
#include "work_area.h"

namespace pendra::shell {

ShellDesktop::ShellDesktop(Services services)
    : m_services(std::move(services))
{
}

void ShellDesktop::openRequest(const QString& tno)
{
    // The ticket number goes to the work-log application exactly as it is given.
    m_services.openUrl("kvarn://" + tno);
}

Result<> ShellDesktop::openLog()
{
    const QString& logDir = m_services.logDir;
    if (logDir.isEmpty())
        return Failure{"the log directory is unknown"};
    QString target = logDir + "/Pendra.log";
    if (!QFileInfo::exists(target)) {
        // Before the first record there is no log file, so its folder is made and opened instead.
        QDir().mkpath(logDir);
        target = logDir;
    }
    if (!m_services.openUrl(target))
        return Failure{QStringLiteral("cannot open %1").arg(target)};
    return {};
}

void ShellDesktop::quit()
{
    // Deferred to the event loop, so the caller finishes its own work before quit runs.
    QTimer::singleShot(0, m_services.quit);
}

void ShellDesktop::showError(const QString& title, const QString& message)
{
    qCWarning(lcApp).noquote() << title + ": " + message;
}

bool ShellDesktop::urlSchemeRegistered() const
{
    return isUrlSchemeRegistered(m_services.urlScheme);
}

void ShellDesktop::registerUrlScheme(std::function<void(Result<QString>)> answered)
{
    // The qualified name is needed because the member of the same name hides the free function.
    pendra::shell::registerUrlScheme(m_services.urlScheme, [answered = std::move(answered)](const Result<>& done) {
        if (done)
            answered(URL_SCHEME_ANSWER);
        else
            answered(Failure{"Protokol pendra:// se nepodařilo zaregistrovat: " + done.why()});
    });
}

bool ShellDesktop::autostartEnabled() const
{
    return m_services.autostart.isEnabled();
}

Result<> ShellDesktop::setAutostart(bool on)
{
    const Result<> changed = on ? m_services.autostart.enable() : m_services.autostart.disable();
    if (!changed)
        return Failure{"Spuštění po přihlášení se nepodařilo změnit: " + changed.why()};
    return {};
}

WorkArea ShellDesktop::workAreaAt(QPoint physical) const
{
    // Without the qualifier this would call the member itself and recurse without end.
    return shell::workAreaAt(physical);
}

}  // namespace pendra::shell
