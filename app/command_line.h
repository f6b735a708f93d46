#pragma once
// The program's command line: links to open, a request to the running program, or what to print.

#include <QString>
#include <QStringList>
#include <optional>

#include "remote_command.h"

namespace pendra::app {

struct CommandLine {
    enum class Mode { Run, Help, Version, Preview };
    Mode mode = Mode::Run;
    std::optional<RemoteCommand> command;
    bool json = false;    // --status in JSON
    bool follow = false;  // --status once and then at every change, until Pendra ends
    QStringList urls;     // "pendra:" links
    QStringList other;    // what none of this is: left to Qt (-platform …), or ignored
    QString error;        // a misused option: the program prints it and ends with exit_code::USAGE
};

// The program's arguments as main() has them, its own name first.
CommandLine parseCommandLine(int argc, char** argv);

// What `pendra --help` prints.
QString helpText();

}  // namespace pendra::app
