#pragma once
// What every start of the program does first, before it knows whether it is the running Pendra,
// and what a later start asks of the running one. With Qt Core and the local socket alone: a
// panel bar's `pendra --status`, run every second, loads nothing more.

#include <QString>

#include "command_line.h"
#include "instance.h"
#include "log.h"
#include "paths.h"
#include "result.h"

namespace pendra::app {

// The log's and the data's folders kept the user's only, a log that only appends (rotating would
// move the file away under the instance that writes it), and the instance.
struct Opening {
    explicit Opening(const QString& appId);

    const shell::AppPaths paths;
    const Result<> privateLog;
    shell::Log log;
    shell::SingleInstance instance;

    // Whether this start is now the running Pendra or another one is; a failure, told to the user
    // and logged, when the data folder or the instance's lock cannot be had.
    Result<shell::SingleInstance::Acquired> acquire();
};

// A refusal of the command line: why, on standard error (the log has its own line).
void tellTheUser(const QString& text);

// A request of the command line to the running program: its answer printed, its code returned.
int askTheRunningOne(const shell::SingleInstance& instance, const CommandLine& line, int timeoutMs = 10'000);

// `--status` (with `--json`, `--follow`): the running program's answer, or that none runs.
int answerStatus(const CommandLine& line);

}  // namespace pendra::app
