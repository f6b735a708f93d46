#pragma once
// What only the X11 window system can tell or do for a window; nothing on other platforms.

#include <QStringList>

class QWindow;

namespace pendra::shell::x11 {

// Whether the program runs on an X server.
bool running();

// Adds window-manager states (such as "_NET_WM_STATE_SKIP_TASKBAR") to a window that is not shown:
// the window manager reads them when the window maps. It drops them when the window is hidden,
// so they are added again before every show.
void addStatesBeforeShow(QWindow& window, const QStringList& states);

// Makes the window's native window let every click and hover through to what lies beneath (an
// empty input region); nothing off X11 or before the window has a native window.
void clearInputRegion(QWindow& window);

// Whether a compositing manager runs on the window's screen, so that transparent pixels show what
// lies beneath instead of black. True off X11, where the platform always composites.
bool compositorRunning();

// The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW); 0 when none
// or no X server.
unsigned activeWindow();
// Asks the window manager to give that window the keyboard again, as a pager does.
void activate(unsigned window);

// The window of the desktop's tray (the owner of "_NET_SYSTEM_TRAY_S0"); 0 when there is no tray
// or no X server.
unsigned trayManager();

// Asks that tray to dock the window as an icon (the system tray protocol's dock request). Qt's X
// platform, which knows the window by its name as a tray icon, maps it once the tray took it.
void requestTrayDock(unsigned tray, QWindow& icon);

}  // namespace pendra::shell::x11
