#pragma once
// SIGTERM and SIGINT (logging out, Ctrl+C) end Pendra through its normal quit, so the final save
// happens and the exit code is 0.

#include <functional>

namespace pendra::shell {

// Call once from the main thread after the application object exists.
void quitOnStopSignals(std::function<void()> quit);

}  // namespace pendra::shell
