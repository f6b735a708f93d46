#pragma once
// What the program gives its views: the state, the settings, the windows and the desktop, and the
// services a program may lack. The views' engine holds them; the views' objects take them from it.

#include <QQuickWindow>
#include <QString>
#include <functional>

#include "window_id.h"

namespace pendra {

class AuthService;
class Backend;
class Desktop;
class EventBus;
class RequestActivator;
class SettingsService;
class Store;
class UpdateFlow;
class WindowControl;

struct ViewParts {
    Store& store;
    SettingsService& settings;
    WindowControl& windows;
    Desktop& desktop;
    EventBus& bus;
    // The program's window of this id; none before it is made.
    std::function<QQuickWindow*(WindowId)> window = [](WindowId) -> QQuickWindow* { return nullptr; };
    AuthService* auth = nullptr;                             // none: sign-in is not part of this program
    std::function<void()> reassertTopmost = [] {};           // puts the overlays back above every window
    std::function<bool()> composited = [] { return true; };  // whether transparent pixels show what is beneath
    QString requestWebBase = {};                             // a request's web address, before its number
    bool insideShell = true;                // false: the developer's preview, whose windows nothing places
    Backend* backend = nullptr;             // the work-log server or the demo; none: sending is not possible
    RequestActivator* activator = nullptr;  // activates a request named by number
    QString version = {};                   // the program's version; empty when unknown
    UpdateFlow* updates = nullptr;          // none: this program never offers an update
};

}  // namespace pendra
