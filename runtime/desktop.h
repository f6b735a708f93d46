#pragma once
// What the program asks of the desktop that it runs on: its windows shown and hidden, links and
// files opened, its registration as a link handler and for the session's start, the displays' work
// areas. The shell does it; whoever builds the parts owns the doer and hands it on.

#include <QPoint>
#include <QString>
#include <array>
#include <functional>

#include "result.h"
#include "window_id.h"

namespace pendra {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    // As the table of windows says: the panel below the strip, a dialog on top and focused, the
    // main window restored. The strip, the hotspot and the alert are the shell's own: nothing.
    virtual void show(WindowId id) = 0;
    virtual void hide(WindowId id) = 0;
};

using WorkArea = std::array<int, 4>;  // x, y, width, height in physical pixels; all 0 when unknown

class Desktop {
public:
    virtual ~Desktop() = default;

    // The request in the work-log application, its number exactly as given.
    virtual void openRequest(const QString& tno) = 0;
    // The log in the system's viewer (its folder while there is no log yet).
    virtual Result<> openLog() = 0;
    // Ends the program once the caller has returned.
    virtual void quit() = 0;
    // A failure that the user must learn of at once.
    virtual void showError(const QString& title, const QString& message) = 0;

    // This program as the handler of "pendra:" links; `answered` hears what to tell the user.
    virtual bool urlSchemeRegistered() const = 0;
    virtual void registerUrlScheme(std::function<void(Result<QString>)> answered) = 0;

    // Starting with the user's session.
    virtual bool autostartEnabled() const = 0;
    virtual Result<> setAutostart(bool on) = 0;

    // The work area of the display that holds the point (physical pixels).
    virtual WorkArea workAreaAt(QPoint physical) const = 0;
};

}  // namespace pendra
