#pragma once
// Whether this build updates itself: a per-user installation does; a system package leaves its
// updates to the system's package manager. The choice is made when the program is linked (the
// PENDRA_SELF_UPDATE option), so one build can hold both programs.

namespace pendra::app {

bool updatesItself();

}  // namespace pendra::app
