/*
 * Gives a test the shell's log, state file, windows and command table over one temporary folder,
 * while opening a link and quitting only leave a trace in members the test can read. The
 * constructor registers the commands against these members, and call() then runs one command by
 * name and hands back its result.
 */
#pragma once
// The shell's parts as the program assembles them, over a temporary folder.

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "command_table.h"
#include "log.h"
#include "shell_commands.h"
#include "state_file.h"
#include "windows.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

namespace support {

struct ShellFixture {
    QTemporaryDir home;
    // Members are initialized in the order they are declared, so home must stay before the paths
    // made from it, and these before the log and the store.
    QString dataDir = home.path() + "/data";
    QString logDir = home.path() + "/log";
    pendra::shell::Log log{{logDir, "Pendra.log", 5'000'000, 3, false}};
    pendra::shell::StateFileStore stateFile{dataDir};
    QQmlEngine engine;
    std::unique_ptr<pendra::shell::WindowSet> windows;
    pendra::CommandTable commands;
    QList<QUrl> opened;
    bool openSucceeds = true;
    int quits = 0;

    ShellFixture()
    {
        engine.addImportPath("qrc:/qt/qml");
        windows = std::make_unique<pendra::shell::WindowSet>(engine, QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml"));
        pendra::shell::registerShellCommands(commands, {*windows, log, stateFile, logDir,
                                                        [this](const QUrl& url) {
                                                            opened << url;
                                                            return openSucceeds;
                                                        },
                                                        [this] { ++quits; }});
    }

    pendra::CommandResult call(const QString& name, const pendra::Json& args = pendra::Json::object())
    {
        // waitForFinished blocks without running the event loop, so a command that needs this
        // thread's loop to finish cannot be called this way.
        auto future = commands.invoke(name, args);
        future.waitForFinished();
        return future.result();
    }
};

}  // namespace support
