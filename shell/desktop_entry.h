#pragma once
// The desktop entries of Pendra (the application's and the autostart one), written as the
// freedesktop rules for desktop entries ask; the same text for the installation and for the running program.

#include <QString>

namespace pendra::shell {

inline const QString URL_SCHEME_MIME_TYPE = QStringLiteral("x-scheme-handler/pendra");
// What the window manager sees as the windows' class (Qt's application name, capitalised).
inline const QString WINDOW_CLASS = QStringLiteral("Pendra");

// The program path as the Exec key's first word: as it is when it needs no quoting, else in
// double quotes with ", `, $ and \ escaped, then escaped again as a string value; % doubled.
QString desktopExecProgram(const QString& path);
// The program path read back from an Exec value, or empty when the value cannot be read.
QString desktopExecProgramOf(const QString& execValue);

// The application's entry: a launcher that takes "pendra:" links, with the command line's actions
// for launchers and docks to offer.
QString applicationEntryText(const QString& appId, const QString& executable);
// The autostart entry: the program with no arguments at login.
QString autostartEntryText(const QString& appId, const QString& executable);

// The value of a key in a group of a desktop file or a mimeapps list ("Desktop Entry",
// "Default Applications"); empty when missing.
QString desktopFileValue(const QString& text, const QString& group, const QString& key);
inline QString desktopEntryValue(const QString& entryText, const QString& key)
{
    return desktopFileValue(entryText, QStringLiteral("Desktop Entry"), key);
}

}  // namespace pendra::shell
