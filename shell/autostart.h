#pragma once
// Start at login through an XDG autostart entry that runs the program with no arguments.

#include <QString>

namespace pendra::shell {

class Autostart {
public:
    Autostart(QString autostartDir, QString appId, QString executable);

    bool isEnabled() const;
    // Both answer an error text, empty on success.
    QString enable() const;
    QString disable() const;

    QString entryPath() const;
    static QString entryText(const QString& executable);

private:
    QString m_dir;
    QString m_appId;
    QString m_executable;
};

// Quotes a program path for the Exec key of a desktop entry.
QString desktopExecQuoted(const QString& path);

}  // namespace pendra::shell
