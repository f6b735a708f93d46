#pragma once
// The native commands of the shell: windows, work areas, opening URLs, the log, quitting,
// the error notice, the URL scheme pair and the state file.

#include "autostart.h"
#include "url_scheme.h"
#include <QString>
#include <functional>

#include "command_table.h"

namespace pendra::shell {

class Log;
class StateFileStore;
class WindowSet;

struct ShellServices {
    WindowSet& windows;
    Log& log;
    StateFileStore& stateFile;
    QString logDir;
    // Hands a URL or a local path, exactly as given, to the system's default handler; never waits for it.
    std::function<bool(const QString&)> openUrl;
    std::function<void()> quit;
    UrlSchemeHome urlScheme;
    const Autostart& autostart;
};

inline const QString URL_SCHEME_ANSWER = QStringLiteral("Na tomto systému řeší schéma instalace aplikace.");

void registerShellCommands(CommandTable& table, ShellServices services);

}  // namespace pendra::shell
