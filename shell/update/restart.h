#pragma once
// The restart after an update: this program hands the instance over to the installed one.

#include <QString>
#include <functional>

#include "result.h"

namespace pendra::shell {

class SingleInstance;

// Saves, gives up the instance lock and its socket, starts `program` and quits. When it cannot be
// started this instance takes the lock back and runs on, and the failure says why (should another
// start have taken the lock meanwhile, that one runs and this one quits).
Result<> restartInto(SingleInstance& instance, const QString& program, const std::function<void()>& finalSave,
                     const std::function<void()>& quit);

}  // namespace pendra::shell
