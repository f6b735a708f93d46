#pragma once
// The names of the events on the program's bus: each written here once. Their texts are kept as
// they are: the bus carries them between the program's processes too.

#include <QString>

#include "window_id.h"

namespace pendra::events {

// {name, args}: a tracker action named by another process or a command.
inline constexpr const char* ACTION = "cs:action";
// The settings, whenever they change.
inline constexpr const char* SETTINGS = "cs:settings";
// The overlays must be placed again: the user reset the positions, a setting moved them, or the
// displays changed.
inline constexpr const char* RESET_POSITIONS = "cs:reset-positions";
inline constexpr const char* OVERLAY_REAPPLY = "cs:overlay-reapply";
inline constexpr const char* DISPLAYS_CHANGED = "cs:displays-changed";
// {scope}: look the request names up again.
inline constexpr const char* REFRESH_NAMES = "cs:refresh-names";
// Whole seconds without input, and away (locked or asleep), once a second.
inline constexpr const char* IDLE_SECS = "idle-secs";
inline constexpr const char* AWAY_SECS = "away-secs";

// Opens the dialog window ("open-add", "open-send", "open-finish" with {id}).
inline QString openWindow(WindowId id)
{
    return "open-" + windowLabel(id);
}

}  // namespace pendra::events
