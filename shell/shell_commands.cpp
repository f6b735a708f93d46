/*
 * Fills the command table with handlers that unpack their arguments, call one of the services and
 * turn the outcome into a CommandResult. Most handlers answer before they return; registering the
 * URL scheme and writing the state file answer through a future that a callback completes later.
 * The services struct is a by-value parameter that ends with the registration, so handlers copy
 * the strings and functions they need. The window set, the log, the state file and the autostart
 * object are held by reference and must outlive the table's handlers.
 */
#include "shell_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include "command_names.h"
#include "log.h"
#include "state_file.h"
#include "windows.h"
#include "work_area.h"

namespace pendra::shell {
namespace {

Json workAreaJson(const WorkArea& area)
{
    return Json::array({area[0], area[1], area[2], area[3]});
}

}  // namespace

void registerShellCommands(CommandTable& table, ShellServices s)
{
    WindowSet& windows = s.windows;
    // Wraps steps that take no arguments and report no failure, so these commands answer ok once
    // the steps have run. The table reference is used only during registration; the stored handler
    // owns its steps.
    auto windowCommand = [&table](const QString& name, std::function<void()> steps) {
        table.addSync(name, [steps = std::move(steps)](const CommandArgs&) {
            steps();
            return CommandResult::ok();
        });
    };
    // show_<label> and hide_<label>, as the table of windows says.
    for (const WindowTraits& traits : windowTable()) {
        // The handlers keep this copy of the id, not a reference to the table row. Showing and
        // hiding are chosen separately, so a window with ShowSteps::None can still get a hide
        // command.
        const WindowId id = traits.id;
        switch (traits.show) {
        case ShowSteps::None: break;
        case ShowSteps::Panel: windowCommand(commands::show(id), [&windows] { windows.showPanel(); }); break;
        case ShowSteps::Dialog: windowCommand(commands::show(id), [&windows, id] { windows.showDialog(id); }); break;
        case ShowSteps::Add: windowCommand(commands::show(id), [&windows] { windows.showAdd(); }); break;
        case ShowSteps::Restoring:
            windowCommand(commands::show(id), [&windows, id] { windows.showRestoring(id); });
            break;
        }
        if (traits.hideCommand)
            windowCommand(commands::hide(id), [&windows, id] { windows.hide(id); });
    }

    table.addSync(commands::MONITOR_WORK_AREA, [](const CommandArgs& args) {
        const qint32 x = args.int32("x");
        const qint32 y = args.int32("y");
        return CommandResult::ok(workAreaJson(workAreaAt({x, y})));
    });
    table.addSync(commands::PRIMARY_WORK_AREA,
                  [](const CommandArgs&) { return CommandResult::ok(workAreaJson(primaryWorkArea())); });

    const auto openUrl = s.openUrl;
    table.addSync(commands::OPEN_REQUEST, [openUrl](const CommandArgs& args) {
        // The ticket number goes to the work-log application exactly as it is given.
        openUrl("kvarn://" + args.text("tno"));
        return CommandResult::ok();
    });
    table.addSync(commands::OPEN_EXTERNAL, [openUrl](const CommandArgs& args) {
        openUrl(args.text("url"));
        return CommandResult::ok();
    });
    // The log creates its file with the first record, so the file may not exist yet. In that case
    // the folder is created if needed and opened instead, and a failure names whichever of the two
    // was tried.
    table.addSync(commands::OPEN_LOG, [openUrl, logDir = s.logDir](const CommandArgs&) {
        if (logDir.isEmpty())
            return CommandResult::fail("the log directory is unknown");
        QString target = logDir + "/Pendra.log";
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(logDir);
            target = logDir;
        }
        if (!openUrl(target))
            return CommandResult::fail(QStringLiteral("cannot open %1").arg(target));
        return CommandResult::ok();
    });
    table.addSync(commands::QUIT_APP, [quit = s.quit](const CommandArgs&) {
        // A zero timer runs quit from the event loop, after this handler has returned its answer,
        // instead of in the middle of the call.
        QTimer::singleShot(0, quit);
        return CommandResult::ok();
    });
    Log& log = s.log;
    table.addSync(commands::SHOW_ERROR_DIALOG, [&log](const CommandArgs& args) {
        const QString title = args.text("title");
        const QString message = args.text("message");
        log.warn(title + ": " + message);
        return CommandResult::ok();
    });
    table.add(commands::REGISTER_URL_SCHEME, [home = s.urlScheme](const CommandArgs&) {
        // QPromise can only be moved, while a std::function must be copyable, hence the shared
        // pointer. The callback's copy also keeps the promise alive after this handler returns. It
        // does not matter whether the callback runs before or after future() is taken, as the
        // result stays in the shared state.
        auto promise = std::make_shared<QPromise<CommandResult>>();
        promise->start();
        registerUrlScheme(home, [promise](const QString& error) {
            promise->addResult(error.isEmpty()
                                   ? CommandResult::ok(URL_SCHEME_ANSWER.toStdString())
                                   : CommandResult::fail("Protokol pendra:// se nepodařilo zaregistrovat: " + error));
            promise->finish();
        });
        return promise->future();
    });
    table.addSync(commands::IS_URL_SCHEME_REGISTERED,
                  [home = s.urlScheme](const CommandArgs&) { return CommandResult::ok(isUrlSchemeRegistered(home)); });

    const Autostart& autostart = s.autostart;
    table.addSync(commands::AUTOSTART_IS_ENABLED,
                  [&autostart](const CommandArgs&) { return CommandResult::ok(autostart.isEnabled()); });
    for (const bool on : {true, false}) {
        table.addSync(
            on ? commands::AUTOSTART_ENABLE : commands::AUTOSTART_DISABLE, [&autostart, on](const CommandArgs&) {
                const QString error = on ? autostart.enable() : autostart.disable();
                return error.isEmpty() ? CommandResult::ok()
                                       : CommandResult::fail("Spuštění po přihlášení se nepodařilo změnit: " + error);
            });
    }

    StateFileStore& stateFile = s.stateFile;
    // Three outcomes: a read error fails the command, existing content is answered as one text
    // without being parsed here, and no content without an error is answered as null.
    table.addSync(commands::STATE_FILE_READ, [&stateFile](const CommandArgs&) {
        const FileReadResult read = stateFile.read();
        if (!read.error.isEmpty())
            return CommandResult::fail(read.error);
        return CommandResult::ok(read.text ? Json(read.text->toStdString()) : Json(nullptr));
    });
    table.add(commands::STATE_FILE_WRITE, [&stateFile](const CommandArgs& args) {
        const QString json = args.text("json");
        auto promise = std::make_shared<QPromise<CommandResult>>();
        promise->start();
        // The answer waits for the store's callback, so ok means that the store reported no error,
        // not merely that the write was handed over.
        stateFile.write(json.toUtf8(), [promise](const QString& error) {
            promise->addResult(error.isEmpty() ? CommandResult::ok() : CommandResult::fail(error));
            promise->finish();
        });
        return promise->future();
    });
}

}  // namespace pendra::shell
