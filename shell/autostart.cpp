#include "autostart.h"

#include <QFile>

#include "state_file.h"

namespace pendra::shell {

QString desktopExecQuoted(const QString& path)
{
    QString escaped = path;
    for (const char* c : {"\\", "\"", "`", "$"})
        escaped.replace(c, QString("\\") + c);
    escaped.replace("%", "%%");
    return "\"" + escaped + "\"";
}

Autostart::Autostart(QString autostartDir, QString appId, QString executable)
    : m_dir(std::move(autostartDir)), m_appId(std::move(appId)), m_executable(std::move(executable))
{
}

QString Autostart::entryPath() const
{
    return m_dir + "/" + m_appId + ".desktop";
}

QString Autostart::entryText(const QString& executable)
{
    return "[Desktop Entry]\nType=Application\nName=Pendra\nComment=Sledování času\nExec=" +
           desktopExecQuoted(executable) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

bool Autostart::isEnabled() const
{
    return QFile::exists(entryPath());
}

QString Autostart::enable() const
{
    return writeFileAtomically(m_dir, m_appId + ".desktop", entryText(m_executable).toUtf8());
}

QString Autostart::disable() const
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove())
        return {};
    return entry.errorString();
}

}  // namespace pendra::shell
