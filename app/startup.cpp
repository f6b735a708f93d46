#include "startup.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <cstdio>
#include <string_view>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <string>
#include <unistd.h>

#include "command_names.h"
#include "activity_monitor.h"
#include "app_context.h"
#include "auth_service.h"
#include "backend.h"
#include "deep_links.h"
#include "live_backend.h"
#include "name_refresh.h"
#include "oauth_receiver.h"
#include "signin_commands.h"
#include "settings_service.h"
#include "store.h"
#include "build_config.h"
#include "command_table.h"
#include "event_bus.h"
#include "instance.h"
#include "package_install.h"
#include "restart.h"
#include "updater.h"
#include "local_storage.h"
#include "log.h"
#include "paths.h"
#include "shell_commands.h"
#include "state_file.h"
#include "stop_signals.h"
#include "tray.h"
#include "desktop_watch.h"
#include "windows.h"
#include "events.h"

namespace pendra::app {

using namespace shell;

namespace {

// The kind of package this installation takes (its platform key "linux-<arch>-tar").
constexpr const char* UPDATE_PACKAGE_KIND = "tar";
// How long a new version runs before it counts as having come up.
constexpr int UPDATE_TRIAL_MS = 10'000;

// The platforms to try, in order, for Pendra alone (the environment that its children inherit
// stays as it was): X11 first when both X11 and Wayland are there (Wayland lets no program place
// its own windows or keep them on top), then Wayland, and the offscreen platform last, so that a
// stale display still leaves ticking, saving and deep links working. A platform chosen in the
// environment is kept.
QString platformsToTry()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    QStringList platforms;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << "xcb";
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        platforms << "wayland";
    platforms << "offscreen";
    return platforms.join(';');
}

// The program's arguments for Qt, with the platforms to try added.
struct ApplicationArguments {
    QByteArrayList texts;
    std::vector<char*> argv;
    int argc = 0;

    ApplicationArguments(int count, char** given, const QString& platforms)
    {
        for (int i = 0; i < count; ++i)
            texts << given[i];
        if (!platforms.isEmpty())
            texts << "-platform" << platforms.toLocal8Bit();
        for (QByteArray& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        argc = int(texts.size());
    }
};

// The developer's playground: the mock desktop with the strip and the panel hanging from it, in
// one ordinary window, over a state of its own in a temporary folder. It takes no instance lock
// and touches neither the data nor the log of a running Pendra.
int runPreview(int argc, char** argv)
{
    ApplicationArguments appArguments(argc, argv, platformsToTry());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(appArguments.argc, appArguments.argv.data());
    app.setApplicationName(config::PRODUCT_NAME);
    QTemporaryDir home;
    SqliteStorage storage(home.path() + "/preview.sqlite3");
    EventBus bus;
    CommandTable commands;
    SettingsService settings(storage, &bus);
    Store store({storage, nullptr, &bus});
    std::unique_ptr<QQuickWindow> window;
    DemoBackend demo;
    RequestActivator activator({store, demo, {}});
    AppContext context({.store = store,
                        .settings = settings,
                        .commands = commands,
                        .bus = bus,
                        .window = [&window](WindowId) { return window.get(); },
                        .requestWebBase = config::KVARN_WEB_BASE,
                        .insideShell = false,
                        .backend = &demo,
                        .activator = &activator});
    store.start();
    QQmlEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml"));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->setTitle(QStringLiteral("Pendra — náhled"));
    window->resize(1280, 800);
    window->show();
    return app.exec();
}

// xdg-open takes the text as it is; a text that starts with a dash would be read as one of its options.
bool openWithDefaultHandler(const QString& text)
{
    return !text.startsWith('-') && QProcess::startDetached("xdg-open", {text});
}

}  // namespace

Servers builtInServers()
{
    return {config::SERVER_BASE_URL,   config::OAUTH_CLIENT_ID,    config::OAUTH_CLIENT_SECRET,
            config::SIGNIN_DOMAIN,     config::GOOGLE_AUTH_ORIGIN, config::GOOGLE_TOKEN_ORIGIN,
            config::UPDATE_PUBLIC_KEY, config::SERVER_CA_PEM};
}

int run(int argc, char** argv, const Servers& servers)
{
    // The start-up time in the log counts from here, the program's own start: the process may
    // have been a script that built the program before it became it.
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--preview")
            return runPreview(argc, argv);
        // Also the updater's proof that a newly unpacked program runs on this machine at all.
        if (std::string_view(argv[i]) == "--version") {
            std::printf("%s %s\n", config::PRODUCT_NAME, config::VERSION);
            return 0;
        }
    }

    const AppPaths paths = AppPaths::forApplication(config::APP_ID);
    // Until this process is the running instance, it only appends to the log: rotating would move
    // the file away under the instance that writes it.
    LogSettings logSettings{paths.logDir};
    logSettings.rotate = false;
    // The log, like the data, is nobody else's business: both folders are the user's only.
    const QString privateLog = keepFolderPrivate(paths.logDir);
    Log log(logSettings);
    if (!privateLog.isEmpty())
        log.warn(privateLog);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QStringList ignored;
    const QStringList urls = deepLinkArguments(arguments, &ignored);
    if (!ignored.isEmpty())
        log.info("ignoring arguments that are not pendra: URLs: " + ignored.join(' '));
    if (const QString problem = keepFolderPrivate(paths.dataDir); !problem.isEmpty()) {
        if (!QFileInfo(paths.dataDir).isDir()) {
            log.error("cannot start: " + problem);
            return 1;
        }
        log.warn(problem);
    }
    // A later start hands its links over before it builds anything of the interface, so that many
    // of them at once stay cheap.
    SingleInstance instance(paths.dataDir + "/pendra.lock", SingleInstance::defaultSocketName(config::APP_ID));
    QString problem;
    switch (instance.acquire(&problem)) {
    case SingleInstance::Acquired::HeldByAnother:
        if (const QString failure = instance.handOver(urls); !failure.isEmpty()) {
            log.error(failure);
            return 1;
        }
        return 0;
    case SingleInstance::Acquired::Failed: log.error("cannot start: " + problem); return 1;
    case SingleInstance::Acquired::Yes: break;
    }
    // An updatable installation: the first start of a new version, or the return to the previous
    // one when that start never came up.
    const std::optional<InstallLayout> layout =
        InstallLayout::ofProgram(QFileInfo("/proc/self/exe").canonicalFilePath());
    if (layout) {
        log.info(QStringLiteral("installed as version %1 in %2").arg(layout->version, layout->root));
        const UpdateTrial::StartDecision decision = UpdateTrial(*layout).atStart();
        if (!decision.reason.isEmpty())
            log.warn(decision.reason);
        if (!decision.rollBackTo.isEmpty()) {
            instance.release();
            const QByteArray previous = QFile::encodeName(layout->currentProgram());
            ::execv(previous.constData(), argv);
            log.error(QStringLiteral("cannot run %1: %2")
                          .arg(layout->currentProgram(), QString::fromLocal8Bit(strerror(errno))));
            return 1;
        }
    }
    log.setRotation(true);
    log.captureQtMessages();
    log.logFatalSignals();

    const QString platforms = platformsToTry();
    ApplicationArguments appArguments(argc, argv, platforms);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(appArguments.argc, appArguments.argv.data());
    app.setApplicationName(config::PRODUCT_NAME);
    app.setApplicationVersion(config::VERSION);
    app.setQuitOnLastWindowClosed(false);
    if (!servers.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromData(servers.trustedCertificates.toLatin1()));
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    if (const QString listening = instance.listen(); !listening.isEmpty())
        log.warn(listening);
    const QString platform = QGuiApplication::platformName();
    log.info("platform: " + platform);
    if (!platforms.isEmpty() && !platforms.startsWith(platform))
        log.warn(QStringLiteral("the display could not be used (tried %1): running on %2").arg(platforms, platform));
    if (platform == "offscreen")
        log.info("no display found: running with the offscreen platform");
    else if (platform.startsWith("wayland"))
        log.warn("on Wayland Pendra cannot place its windows at the screen's edge nor keep them on top");

    const Notify notify = [&log](LogLevel level, const QString& message) { log.write(level, "pendra", message); };
    SqliteStorage storage(paths.dataDir + "/storage.sqlite3", notify);
    StateFileStore stateFile(paths.dataDir, notify);
    EventBus bus;
    TrackerStateFile trackerFile(stateFile, notify);
    StateFileStore historyStore(paths.dataDir, notify, QStringLiteral("history.json"));
    TrackerStateFile historyFile(historyStore, notify);

    CommandTable commands;
    OauthState oauth;
    QNetworkAccessManager network;
    registerSigninCommands(commands, oauth, network);
    AuthService auth({servers.serverBaseUrl, servers.oauthClientId, servers.oauthClientSecret, servers.signinDomain,
                      servers.googleAuthOrigin + "/o/oauth2/v2/auth", servers.googleTokenOrigin + "/token"},
                     commands, network);
    ApiClient api(auth, network, servers.serverBaseUrl);
    DemoBackend demo;
    LiveBackend live(api);
    Backend& backend = servers.serverBaseUrl.isEmpty() ? static_cast<Backend&>(demo) : live;
    SettingsService settings(storage, &bus);
    std::unique_ptr<NameRefresher> names;
    const auto showNotice = [&commands](const RecoveryNotice& notice) {
        commands.invoke(commands::SHOW_ERROR_DIALOG, {{"title", notice.title}, {"message", notice.message}});
    };
    const QString serverBase = trimmedBaseUrl(servers.serverBaseUrl);
    std::unique_ptr<Updater> updater;
    if (!serverBase.isEmpty())  // the demo has no server to update from
        updater = std::make_unique<Updater>(
            network,
            Updater::Settings{serverBase + "/api/pendra/update/{{target}}/{{arch}}/{{current_version}}",
                              {"linux", buildArchitecture(), UPDATE_PACKAGE_KIND, config::VERSION},
                              layout ? layout->root : QString()},
            [layout, key = servers.updatePublicKey.toLatin1()](const QString& package, const UpdateInfo& update) {
                return installSignedPackage(layout, key, package, update.signature, update.version);
            },
            [&log](const QString& note) { log.info(note); });
    Store store({storage, &trackerFile, &bus, [] { return nowMs(); }, [] { return newId(); },
                 [&settings] { return idleThresholdSecs(settings.current()); }, showNotice,
                 [&names](const QString& scope) {
                     if (names)
                         names->refreshNames(scope);
                 },
                 showNotice, &historyFile});
    names = std::make_unique<NameRefresher>(store, backend, auth);
    std::unique_ptr<WindowSet> windows;
    CompositorWatch compositor;
    // The program that starts this installation: through "current" when it is updatable, so that
    // the autostart entry, the link handler and a restart name every later version too.
    const QString executable = layout ? layout->currentProgram() : QCoreApplication::applicationFilePath();
    // exit, not quit: quit first asks every shown window to close, and the windows that turn a close
    // into hiding themselves (add, settings) would refuse, keeping the program running.
    const auto quitNow = [] { QCoreApplication::exit(0); };
    QMetaObject::Connection saveAtQuit =
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, &Store::finalSave);
    const auto restart = [&]() -> QString {
        QObject::disconnect(saveAtQuit);  // saved once, before the next program reads the state
        const QString failure = restartInto(
            instance, executable, [&store] { store.finalSave(); }, quitNow);
        if (failure.isEmpty())
            log.info("restarting as " + executable);
        else
            saveAtQuit = QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, &Store::finalSave);
        return failure;
    };
    // The views' records reach the native log here (levels 1 trace … 5 error).
    const auto viewLog = [&log](int level, const QString& message) {
        log.write(LogLevel(std::clamp(level, 1, 5)), "pendra", message);
    };
    UpdateFlow updates({&auth, updater.get(), restart,
                        [viewLog](const QString& text) { viewLog(int(LogLevel::Warn), text); },
                        [viewLog](const QString& text) { viewLog(int(LogLevel::Error), text); }});
    RequestActivator activator({store, backend, [&auth]() -> QCoro::Task<> {
                                    if (auth.isConfigured())
                                        co_await auth.ensureAuthenticated();
                                }});
    AppContext context({.store = store,
                        .settings = settings,
                        .commands = commands,
                        .bus = bus,
                        .window = [&windows](WindowId id) { return windows ? windows->window(id) : nullptr; },
                        .auth = &auth,
                        .reassertTopmost = [&windows] { windows->reassertTopmost(); },
                        .composited = [&compositor] { return compositor.running(); },
                        .requestWebBase = config::KVARN_WEB_BASE,
                        .backend = &backend,
                        .activator = &activator,
                        .version = config::VERSION,
                        .updates = &updates,
                        .log = viewLog});
    QObject::connect(&compositor, &CompositorWatch::changed, &context, &AppContext::compositedChanged);
    if (!compositor.running())
        log.info("no compositing manager: the overlays are drawn opaque");

    QQmlEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    windows = std::make_unique<WindowSet>(engine, QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml"), [&log](WindowId id) {
        log.warn(QStringLiteral("the window \"%1\" has no view: it stays hidden").arg(windowLabel(id)));
    });

    QStringList labels;
    for (const WindowTraits& traits : windowTable())
        labels << windowLabel(traits.id);
    log.info("windows: " + labels.join(' '));

    const Autostart autostart(paths.autostartDir, config::APP_ID, executable);
    registerShellCommands(commands, {*windows, log, stateFile, paths.logDir, openWithDefaultHandler, quitNow,
                                     UrlSchemeHome::ofThisSession(config::APP_ID, executable), autostart});

    // The setup step.
    windows->placeOverlaysInitially();
    windows->makeStripIgnoreMouse();
    TrayMenu tray({
                      .openMain = [&windows] { windows->showRestoring(WindowId::Main); },
                      .togglePause = [&context] { context.tracker().togglePause(); },
                      .resetPositions = [&bus] { bus.post(events::RESET_POSITIONS, nullptr); },
                      .reassertTopmost = [&windows] { windows->reassertTopmost(); },
                      .openSettings = [&windows] { windows->showRestoring(WindowId::Settings); },
                      .quit = quitNow,
                  },
                  &engine, QUrl("qrc:/qt/qml/Pendra/entry/TrayMenu.qml"));
    if (!tray.show())
        log.warn(
            "the desktop has no system tray yet: the icon appears when one starts; until then starting "
            "Pendra again opens its main window");
    ActivityMonitor activity(bus, log);
    DisplayWatch displays;
    QObject::connect(&displays, &DisplayWatch::changed, &app, [&log, &bus] {
        log.info("the displays changed: placing the overlays again");
        bus.post(events::DISPLAYS_CHANGED, nullptr);
    });

    QObject::connect(
        windows->window(WindowId::Strip), &QQuickWindow::frameSwapped, &app,
        [&log, &sinceStart] {
            log.info(QStringLiteral("first strip frame %1 ms after the start").arg(sinceStart.elapsed()));
        },
        Qt::SingleShotConnection);
    store.start();
    if (layout) {
        // Running a while, or ending in order, counts as having come up.
        const auto cameUp = [&log, trial = UpdateTrial(*layout)] {
            if (const QString said = trial.cameUp(); !said.isEmpty())
                log.info(said);
        };
        QTimer::singleShot(UPDATE_TRIAL_MS, &app, cameUp);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, cameUp);
    }

    // Deep links: those handed over by later starts, then those this start was given.
    DeepLinkHandler deepLinks(activator, [&settings] { return settings.current().deepLinkMode == "solo"; });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &app, [&log, &deepLinks](const QStringList& received) {
        log.info("deep links handed over: " + received.join(' '));
        deepLinks.handleAll(received);
    });
    QObject::connect(&instance, &SingleInstance::startedAgain, &app, [&log, &windows] {
        log.info("started again without a link: showing the main window");
        windows->showRestoring(WindowId::Main);
    });
    QObject::connect(&instance, &SingleInstance::refused, &app,
                     [&log](const QString& reason) { log.warn("refused " + reason); });
    deepLinks.handleAll(urls);

    quitOnStopSignals(quitNow);
    log.info(QStringLiteral("Pendra %1 started").arg(config::VERSION));
    const int code = app.exec();
    log.info("Pendra stopped");
    return code;
}

}  // namespace pendra::app
