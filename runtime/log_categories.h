#pragma once
// The program's logging categories, one per layer: every record of the program goes through one.
// Their debug messages are off unless QT_LOGGING_RULES turns them on ("pendra.api.debug=true");
// the log takes them with the category as the line's target.

#include <QLoggingCategory>

namespace pendra {

Q_DECLARE_LOGGING_CATEGORY(lcApp)      // the program's course: its start, its windows, what it told the user
Q_DECLARE_LOGGING_CATEGORY(lcRuntime)  // the store, the event bus
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // windows, the instance, the native services
Q_DECLARE_LOGGING_CATEGORY(lcSignin)   // the sign-in flow
Q_DECLARE_LOGGING_CATEGORY(lcApi)      // requests to the work-log server and updates
Q_DECLARE_LOGGING_CATEGORY(lcViews)    // the views' own records

}  // namespace pendra
