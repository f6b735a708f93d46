#pragma once
// Start at login through an XDG autostart entry that runs the program with no arguments.

#include <QString>

#include "result.h"

namespace pendra::shell {

class Autostart {
public:
    Autostart(QString autostartDir, QString appId, QString executable);

    // As the desktop reads the entry: there, and neither hidden nor switched off.
    bool isEnabled() const;
    Result<> enable() const;
    Result<> disable() const;

    QString entryPath() const;

private:
    QString m_dir;
    QString m_appId;
    QString m_executable;
};

}  // namespace pendra::shell
