#pragma once
// The program's windows. Their labels name the windows in the log and to the window manager's
// tools, so they are written here once.

#include <QObject>
#include <QString>
#include <optional>

namespace pendra {
namespace windows {
Q_NAMESPACE

// The alert frame is four windows, one along each edge of the work area: Alert is the top one.
enum class WindowId {
    Strip,
    Hotspot,
    Panel,
    Alert,
    Finish,
    Send,
    Add,
    Main,
    Settings,
    Update,
    AlertRight,
    AlertBottom,
    AlertLeft
};
Q_ENUM_NS(WindowId)

}  // namespace windows

using windows::WindowId;

QString windowLabel(WindowId id);
// The window of that label; none for any other text.
std::optional<WindowId> windowFromLabel(const QString& label);

}  // namespace pendra
