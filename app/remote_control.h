#pragma once
// What the command line and the session bus ask of the running program: its status for panel
// bars and scripts, and the panel's actions (pause, resume, the main window, the picker, the send
// window). Each answers in words and with an exit code whether it was done.

#include <QJsonObject>
#include <QString>
#include <functional>

#include "panel_model.h"
#include "remote_command.h"
#include "window_id.h"

namespace pendra {
class SettingsService;
class Store;
class TrackerActions;
class WindowActions;
}  // namespace pendra

namespace pendra::app {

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
    RemoteControl(Store& store, const SettingsService& settings, WindowActions& windows, TrackerActions& tracker);

    TrackerStatus status() const;
    // The status as --status prints it: one line, or the JSON object.
    QString statusText(bool json) const;
    // Runs the command once the state has loaded: answers through `reply`, now or later.
    void run(RemoteCommand command, bool json, const std::function<void(const RemoteAnswer&)>& reply) const;

private:
    RemoteAnswer runLoaded(RemoteCommand command, bool json) const;
    RemoteAnswer setPaused(bool paused) const;

    Store& m_store;
    const SettingsService& m_settings;
    WindowActions& m_windows;
    TrackerActions& m_tracker;
};

}  // namespace pendra::app
