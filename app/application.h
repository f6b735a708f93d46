#pragma once
// The running program: its parts, declared in the order they are built, so that each is made from
// parts that exist already and they go in the reverse order at the end.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QStringList>
#include <memory>
#include <optional>

#include "activity_monitor.h"
#include "api_client.h"
#include "auth_service.h"
#include "autostart.h"
#include "backend.h"
#include "build_config.h"
#include "dbus_service.h"
#include "deep_links.h"
#include "desktop_watch.h"
#include "event_bus.h"
#include "instance.h"
#include "link_gate.h"
#include "live_backend.h"
#include "log.h"
#include "log_categories.h"
#include "name_refresh.h"
#include "oauth_receiver.h"
#include "package_install.h"
#include "secret_store.h"
#include "shell_desktop.h"
#include "shell_signin.h"
#include "paths.h"
#include "remote_control.h"
#include "settings_service.h"
#include "startup.h"
#include "state_file.h"
#include "store.h"
#include "tracker_core.h"
#include "tray.h"
#include "updater.h"
#include "view_engine.h"
#include "windows.h"

namespace pendra::app {

class Application {
public:
    // What the start found out before there was an application: where things are, the log, the
    // instance lock this process holds, the installation, and the links it was started with.
    struct Start {
        const Servers& servers;
        const shell::AppPaths& paths;
        shell::Log& log;
        shell::SingleInstance& instance;
        std::optional<shell::InstallLayout> layout;
        QElapsedTimer sinceStart;
        QStringList urls;
    };

    // Builds every part, then wires the services, the views and the shell in that order.
    explicit Application(Start start);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The event loop until the program quits.
    int exec();

private:
    void followStatus(bool json, QObject* connection, const std::function<void(const shell::InstanceAnswer&)>& reply);
    void initServices();
    void initViews();
    void initShell();
    void placeWindows();
    void showTray();
    void startUpdateTrial();
    void takeLinks();
    void answerLaterStarts();

    std::unique_ptr<Updater> makeUpdater();
    ViewParts viewParts();
    // Starts the installed program and ends this one, or says why it did not.
    Result<> restart();
    void showNotice(const RecoveryNotice& notice);

    Start m_start;
    // The program that starts this installation: through "current" when it is updatable, so that
    // the autostart entry, the link handler and a restart name every later version too.
    QString m_executable;

    // The copies of the state beside the local storage.
    shell::StateFileStore m_stateFile{m_start.paths.dataDir};
    shell::TrackerStateFile m_trackerFile{m_stateFile};
    shell::StateFileStore m_historyStore{m_start.paths.dataDir, QStringLiteral("history.json")};
    shell::TrackerStateFile m_historyFile{m_historyStore};

    // Services.
    shell::Autostart m_autostart;
    shell::ShellDesktop m_desktop;
    shell::OauthState m_oauth;
    shell::SecretStore m_secrets{config::APP_ID};
    QNetworkAccessManager m_network;
    shell::ShellSignin m_signin;
    AuthService m_auth;
    ApiClient m_api{m_auth, m_network, m_start.servers.serverBaseUrl};
    DemoBackend m_demo;
    LiveBackend m_live{m_api};
    Backend& m_backend;
    TrackerCore m_core;
    std::unique_ptr<Updater> m_updater = makeUpdater();
    NameRefresher m_names{m_core.store, m_backend, m_auth};
    QMetaObject::Connection m_saveAtQuit;
    UpdateFlow m_updates;

    // Views.
    shell::CompositorWatch m_compositor;
    ViewEngine m_engine;
    shell::WindowSet m_windows;

    // Shell.
    shell::TrayMenu m_tray;
    shell::ActivityMonitor m_activity{m_core.bus};
    shell::DisplayWatch m_displays;
    DeepLinkHandler m_deepLinks;
    LinkGate m_linkGate{[] { return QDeadlineTimer::current().deadline(); }};
    RemoteControl m_remote{m_core.store, m_core.settings, m_engine.windows(), m_engine.tracker()};
    DBusService m_dbus{m_remote, m_deepLinks, m_linkGate, m_core.store};
};

}  // namespace pendra::app
