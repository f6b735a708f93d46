#pragma once
// What the command line and the session bus ask of the running program: its status for panel
// bars and scripts, and the panel's actions (pause, resume, the main window, the picker, the send
// window). Each answers in words and with an exit code whether it was done.

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "panel_model.h"
#include "window_id.h"

namespace pendra {
class AppContext;
}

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

struct RemoteAnswer {
    int code = exit_code::DONE;
    QString text;
};

// The tracker's status as panel bars and scripts read it.
struct TrackerStatus {
    double unlogged = 0;        // seconds held on the open requests
    double activeUnlogged = 0;  // of them, on the active ones
    int active = 0;             // active requests
    bool paused = false;
    bool logging = false;  // not paused, and something active
    PanelContent panel;    // the open requests with their fields, held time and share
};

TrackerStatus trackerStatus(const TrackerState& state, const Settings& settings, EpochMs now);
// One line: the unlogged time, the active requests, whether time is being logged.
QString statusLine(const TrackerStatus& status);
// The same with the requests, in the fields a panel bar's custom module reads (text, tooltip,
// class, percentage).
QJsonObject statusJson(const TrackerStatus& status);

class RemoteControl {
public:
    // The actions go the way the panel's buttons go.
    explicit RemoteControl(AppContext& app);

    TrackerStatus status() const;
    // The status as --status prints it: one line, or the JSON object.
    QString statusText(bool json) const;
    // Runs the command once the state has loaded: answers through `reply`, now or later.
    void run(RemoteCommand command, bool json, const std::function<void(const RemoteAnswer&)>& reply) const;

private:
    RemoteAnswer runLoaded(RemoteCommand command, bool json) const;
    RemoteAnswer setPaused(bool paused) const;

    AppContext& m_app;
};

}  // namespace pendra::app
