#pragma once
// The shell's parts as the program assembles them, over a temporary folder.

#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "event_bus.h"
#include "log.h"
#include "memory_storage.h"
#include "settings_service.h"
#include "store.h"
#include "shell_desktop.h"
#include "state_file.h"
#include "view_engine.h"
#include "windows.h"

#include "qml_plugin.h"

namespace support {

// The answer of a call that answers from the event loop, once it came.
template <class T>
T answered(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.result();
}

struct ShellFixture {
    QTemporaryDir home;
    QString dataDir = home.path() + "/data";
    QString logDir = home.path() + "/log";
    pendra::shell::Log log{{logDir, "Pendra.log", 5'000'000, 3, false}};
    pendra::shell::StateFileStore stateFile{dataDir};
    MemoryStorage storage;
    pendra::EventBus bus;
    pendra::SettingsService settings{storage, &bus};
    pendra::Store store{{storage, nullptr, &bus}};
    QStringList opened;
    std::function<void(const QString&)> onOpen;  // plays the default handler (the browser)
    bool openSucceeds = true;
    int quits = 0;
    pendra::shell::Autostart autostart{home.path() + "/config/autostart", "cz.pendra.desktop", "/usr/bin/pendra"};
    pendra::shell::ShellDesktop desktop{
        {logDir, [this](const QString& url) { return open(url); }, [this] { ++quits; }, urlSchemeHome(), autostart}};
    std::unique_ptr<pendra::shell::WindowSet> windows;
    // The views reach the windows through the engine, which is there before them.
    struct LaterWindows : pendra::WindowControl {
        const std::unique_ptr<pendra::shell::WindowSet>& set;
        explicit LaterWindows(const std::unique_ptr<pendra::shell::WindowSet>& windows)
            : set(windows)
        {
        }
        void show(pendra::WindowId id) override { set->show(id); }
        void hide(pendra::WindowId id) override { set->hide(id); }
    } laterWindows{windows};
    pendra::ViewEngine engine{
        {.store = store,
         .settings = settings,
         .windows = laterWindows,
         .desktop = desktop,
         .bus = bus,
         .window = [this](pendra::WindowId id) { return windows ? windows->window(id) : nullptr; }}};
    std::vector<pendra::WindowId> refusedShows;  // windows that were to be shown without a view

    // The program's windows, or, with `everyViewThere`, windows that all count as having their view.
    explicit ShellFixture(bool everyViewThere = false)
    {
        const QUrl view = everyViewThere ? QUrl::fromLocalFile(QStringLiteral(PENDRA_TEST_SUPPORT "/ViewedWindow.qml"))
                                         : QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml");
        windows = std::make_unique<pendra::shell::WindowSet>(
            engine, view, [this](pendra::WindowId id) { refusedShows.push_back(id); });
    }

    // The system's default handler, as the fixture plays it.
    bool open(const QString& url)
    {
        opened << url;
        if (onOpen)
            onOpen(url);
        return openSucceeds;
    }

    // This program as the handler of "pendra:" links, with the desktop's folders in the temporary
    // home; the environment names them too, for the desktop's own tools.
    pendra::shell::UrlSchemeHome urlSchemeHome() const
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/share"));
        qunsetenv("XDG_CURRENT_DESKTOP");
        return {"cz.pendra.desktop",
                QCoreApplication::applicationFilePath(),
                home.path() + "/config",
                {},
                home.path() + "/share",
                {home.path() + "/system"},
                {}};
    }
};

}  // namespace support
