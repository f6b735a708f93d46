#pragma once
// Start-up of the pendra executable: the services in their order, the windows, the setup step,
// then the event loop until quit.

namespace pendra::app {

int run(int argc, char** argv);

}  // namespace pendra::app
