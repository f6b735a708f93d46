#pragma once
// Whether "pendra:" links reach this program, and making them do so, the freedesktop way: the
// application's desktop entry declares the scheme, and the default for "x-scheme-handler/pendra"
// in the mimeapps lists names that entry.

#include <QString>
#include <QStringList>
#include <functional>

#include "result.h"

namespace pendra::shell {

struct UrlSchemeHome {
    QString appId;
    QString executable;      // this program
    QString configHome;      // $XDG_CONFIG_HOME
    QStringList configDirs;  // $XDG_CONFIG_DIRS
    QString dataHome;        // $XDG_DATA_HOME
    QStringList dataDirs;    // $XDG_DATA_DIRS
    QStringList desktops;    // $XDG_CURRENT_DESKTOP, in lower case

    static UrlSchemeHome ofThisSession(const QString& appId, const QString& executable);
    QString entryFileName() const { return appId + ".desktop"; }
};

// The desktop entry that the system opens "pendra:" links with, found as the desktop finds it:
// the first default in the mimeapps lists whose entry exists; its path, or empty when there is none.
QString urlSchemeHandlerEntry(const UrlSchemeHome& home);
// Whether that entry starts this program.
bool isUrlSchemeRegistered(const UrlSchemeHome& home);
// Writes the application's entry into the user's applications folder and names it the default
// with `xdg-mime`; `done` hears whether that was done. Does not block.
void registerUrlScheme(const UrlSchemeHome& home, std::function<void(const Result<>&)> done);

}  // namespace pendra::shell
