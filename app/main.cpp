// The program as it starts. A panel bar asks for `pendra --status` as often as every second: that
// is answered here, with Qt Core and the local socket alone, so that a call costs about what any
// small program costs. Everything else is the desktop program, a library beside this program that
// is loaded only then (the dynamic loader's work for the views, the scene graph and the network
// was most of what a status call cost).

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

#include "build_config.h"
#include "opening.h"

namespace {

using namespace pendra::app;

int runDesktop(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path library = program.parent_path() / pendra::config::DESKTOP_LIBRARY;
    void* desktop = error ? nullptr : ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto main =
        desktop ? reinterpret_cast<int (*)(int, char**)>(::dlsym(desktop, "pendra_desktop_main")) : nullptr;
    if (!main) {
        tellTheUser(QStringLiteral("nelze spustit: %1")
                        .arg(QString::fromLocal8Bit(error ? error.message().c_str() : ::dlerror())));
        return exit_code::FAILED;
    }
    return main(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.mode == CommandLine::Mode::Run && line.error.isEmpty() && line.command == RemoteCommand::Status)
        return answerStatus(line);
    return runDesktop(argc, argv);
}
