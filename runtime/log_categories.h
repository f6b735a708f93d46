#pragma once
// The program's logging categories, one per layer. Their debug messages are off unless
// QT_LOGGING_RULES turns them on ("pendra.api.debug=true"); the running program's log takes them
// with the category as the line's target.

#include <QLoggingCategory>

namespace pendra {

Q_DECLARE_LOGGING_CATEGORY(lcRuntime)  // the store, the command table, the event bus
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // windows, the instance, the native services
Q_DECLARE_LOGGING_CATEGORY(lcSignin)   // the sign-in flow
Q_DECLARE_LOGGING_CATEGORY(lcApi)      // requests to the work-log server and updates
Q_DECLARE_LOGGING_CATEGORY(lcViews)    // the views' own records

}  // namespace pendra
