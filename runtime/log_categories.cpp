/*
 * Defines the log categories, each from the info level up: debug messages stay silent until a
 * logging rule enables them.
 */
#include "log_categories.h"

namespace pendra {

Q_LOGGING_CATEGORY(lcApp, "pendra", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRuntime, "pendra.runtime", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "pendra.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSignin, "pendra.signin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApi, "pendra.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcViews, "pendra.views", QtInfoMsg)

}  // namespace pendra
