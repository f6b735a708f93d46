#pragma once
// The per-user folders of the application identifier (XDG base directories).

#include <QString>

#include "result.h"

namespace pendra::shell {

struct AppPaths {
    QString dataDir;          // state.json and the local storage database
    QString logDir;           // Pendra.log and its rotated files
    QString autostartDir;     // the XDG autostart folder
    QString applicationsDir;  // desktop entries of the user

    static AppPaths forApplication(const QString& appId);
};

// Takes the group's and everyone else's access to the path away (a new folder is 0700, a new file
// 0600; the owner's own bits stay as they are): requests, notes and the log are nobody else's
// business. False when that cannot be done.
bool keepPrivate(const QString& path);
// The folder, made with its parents if missing, and the files directly in it, kept private; or why
// that could not be done.
Result<> keepFolderPrivate(const QString& folder);

}  // namespace pendra::shell
