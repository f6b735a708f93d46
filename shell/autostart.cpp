/*
 * Turns start at login on and off by writing or removing one desktop entry, and reads that same
 * file back for the current state, so nothing is cached between calls.
 */
#include "autostart.h"

#include <QFile>

#include "desktop_entry.h"
#include "state_file.h"

namespace pendra::shell {

Autostart::Autostart(QString autostartDir, QString appId, QString executable)
    : m_dir(std::move(autostartDir))
    , m_appId(std::move(appId))
    , m_executable(std::move(executable))
{
}

QString Autostart::entryPath() const
{
    return m_dir + "/" + m_appId + ".desktop";
}

bool Autostart::isEnabled() const
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(entry.readAll());
    // A missing key reads as empty and counts as enabled; only the exact lower-case words switch
    // the entry off.
    return desktopEntryValue(text, "Hidden") != "true" &&
           desktopEntryValue(text, "X-GNOME-Autostart-enabled") != "false";
}

Result<> Autostart::enable() const
{
    return writeFileAtomically(m_dir, m_appId + ".desktop", autostartEntryText(m_appId, m_executable).toUtf8());
}

Result<> Autostart::disable() const
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove())
        return {};
    return Failure{entry.errorString()};
}

}  // namespace pendra::shell
