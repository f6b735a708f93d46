/*
 * Translates commands to names and back through one table, so the two directions cannot disagree.
 */
#include "remote_command.h"

#include <array>

namespace pendra::app {
namespace {

struct Named {
    RemoteCommand command;
    const char* name;
};
// Each command needs a row here: without one its name comes out empty and its text is not
// recognised.
constexpr std::array COMMANDS = {
    Named{RemoteCommand::Status, "status"}, Named{RemoteCommand::Pause, "pause"},
    Named{RemoteCommand::Resume, "resume"}, Named{RemoteCommand::TogglePause, "toggle-pause"},
    Named{RemoteCommand::Open, "open"},     Named{RemoteCommand::Add, "add"},
    Named{RemoteCommand::Send, "send"}};

}  // namespace

QString remoteCommandName(RemoteCommand command)
{
    for (const Named& named : COMMANDS)
        if (named.command == command)
            return QString::fromLatin1(named.name);
    return {};
}

std::optional<RemoteCommand> remoteCommandNamed(const QString& name)
{
    // The match is exact, case and dashes included: "pause" is found, "Pause" and "--pause" are
    // not.
    for (const Named& named : COMMANDS)
        if (name == QLatin1String(named.name))
            return named.command;
    return std::nullopt;
}

}  // namespace pendra::app
