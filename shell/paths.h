#pragma once
// The per-user folders of the application identifier (XDG base directories).

#include <QString>

namespace pendra::shell {

struct AppPaths {
    QString dataDir;       // state.json and the local storage database
    QString logDir;        // Pendra.log and its rotated files
    QString autostartDir;  // the XDG autostart folder
    QString applicationsDir;  // desktop entries of the user

    static AppPaths forApplication(const QString& appId);
};

}  // namespace pendra::shell
