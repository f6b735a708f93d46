#pragma once
// What a later start or the session bus may ask of the running program, by name, and the exit
// codes its answers carry for scripts.

#include <QString>
#include <optional>

namespace pendra::app {

enum class RemoteCommand { Status, Pause, Resume, TogglePause, Open, Add, Send };

// The command's name on the command line ("--toggle-pause") without the dashes, on the session
// bus and between the program's processes.
QString remoteCommandName(RemoteCommand command);
std::optional<RemoteCommand> remoteCommandNamed(const QString& name);

// The program's exit codes, for scripts.
namespace exit_code {
inline constexpr int DONE = 0;
inline constexpr int FAILED = 1;       // no answer: Pendra could not start or be reached
inline constexpr int USAGE = 2;        // an unknown option
inline constexpr int NOT_RUNNING = 3;  // --status, when no Pendra runs
inline constexpr int NOT_DONE = 4;     // the action cannot be done now (nothing active to pause)
}  // namespace exit_code

}  // namespace pendra::app
