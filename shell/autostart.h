#pragma once
// Start at login through an XDG autostart entry that runs the program with no arguments.

#include <QString>

namespace pendra::shell {

class Autostart {
public:
    Autostart(QString autostartDir, QString appId, QString executable);

    // As the desktop reads the entry: there, and neither hidden nor switched off.
    bool isEnabled() const;
    // Both answer an error text, empty on success.
    QString enable() const;
    QString disable() const;

    QString entryPath() const;

private:
    QString m_dir;
    QString m_appId;
    QString m_executable;
};

}  // namespace pendra::shell
