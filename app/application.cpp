#include "application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>

#include "build_config.h"
#include "credential_request.h"
#include "log_categories.h"
#include "tracker_actions.h"
#include "window_actions.h"
#include "restart.h"
#include "self_update.h"
#include "shell_desktop.h"
#include "stop_signals.h"
#include "update_exchange.h"
#include "url_scheme.h"

namespace pendra::app {

using namespace shell;

namespace {

// The kind of package this installation takes (its platform key "linux-<arch>-tar").
constexpr const char* UPDATE_PACKAGE_KIND = "tar";
// How long a new version runs before it counts as having come up.
constexpr int UPDATE_TRIAL_MS = 10'000;

// xdg-open takes the text as it is; a text that starts with a dash would be read as one of its options.
bool openWithDefaultHandler(const QString& text)
{
    return !text.startsWith('-') && QProcess::startDetached("xdg-open", {text});
}

// exit, not quit: quit first asks every shown window to close, and the windows that turn a close
// into hiding themselves (add, settings) would refuse, keeping the program running.
void quitNow()
{
    QCoreApplication::exit(0);
}

// The icon theme folder of an installation (bin/ beside share/), where panels that look the icon up
// by name find it even when the installation is not on the data path; none when run from a build.
QString installedIconTheme()
{
    const QString icons = QCoreApplication::applicationDirPath() + "/../share/icons";
    return QFileInfo(icons).isDir() ? QFileInfo(icons).canonicalFilePath() : QString();
}

}  // namespace

Application::Application(Start start)
    : m_start(std::move(start))
    , m_executable(m_start.layout ? m_start.layout->currentProgram() : QCoreApplication::applicationFilePath())
    , m_autostart(m_start.paths.autostartDir, config::APP_ID, m_executable)
    , m_desktop({.logDir = m_start.paths.logDir,
                 .openUrl = openWithDefaultHandler,
                 .quit = quitNow,
                 .urlScheme = UrlSchemeHome::ofThisSession(config::APP_ID, m_executable),
                 .autostart = m_autostart})
    , m_signin(m_oauth, m_network, m_secrets, openWithDefaultHandler)
    , m_auth({.serverBaseUrl = m_start.servers.serverBaseUrl,
              .clientId = m_start.servers.oauthClientId,
              .clientSecret = m_start.servers.oauthClientSecret,
              .domain = m_start.servers.signinDomain,
              .authorizationEndpoint = m_start.servers.googleAuthOrigin + "/o/oauth2/v2/auth",
              .tokenEndpoint = m_start.servers.googleTokenOrigin + "/token"},
             m_signin, m_network)
    , m_backend(m_start.servers.serverBaseUrl.isEmpty() ? static_cast<Backend&>(m_demo) : m_live)
    , m_core({.storagePath = m_start.paths.dataDir + "/storage.sqlite3",
              .backend = m_backend,
              .ensureAuthenticated = [this]() -> QCoro::Task<Result<>> {
                  if (!m_auth.isConfigured())
                      co_return {};
                  if (const auto user = co_await m_auth.ensureAuthenticated(); !user)
                      co_return user.failure();
                  co_return {};
              },
              .stateFile = &m_trackerFile,
              .historyFile = &m_historyFile,
              .showRecovery = [this](const RecoveryNotice& notice) { showNotice(notice); },
              .refreshNames = [this](const QString& scope) { m_names.refreshNames(scope); },
              .showUnsavedAtQuit = [this](const RecoveryNotice& notice) { showNotice(notice); }})
    , m_saveAtQuit(QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_core.store, &Store::finalSave))
    , m_updates({
          .auth = &m_auth,
          .updater = m_updater.get(),
          .restart = [this] { return restart(); },
      })
    , m_engine(viewParts())
    , m_windows(m_engine, QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml"),
                [this](WindowId id) {
                    qCWarning(lcApp).noquote()
                        << QStringLiteral("the window \"%1\" has no view: it stays hidden").arg(windowLabel(id));
                })
    , m_tray({
                 .openMain = [this] { m_windows.showRestoring(WindowId::Main); },
                 .togglePause = [this] { m_engine.tracker().togglePause(); },
                 .resetPositions = [this] { emit m_core.bus.placeOverlays(PlacementCause::ResetPositions); },
                 .reassertTopmost = [this] { m_windows.reassertTopmost(); },
                 .openSettings = [this] { m_windows.showRestoring(WindowId::Settings); },
                 .quit = quitNow,
             },
             &m_engine, QUrl("qrc:/qt/qml/Pendra/entry/TrayMenu.qml"), {config::APP_ID, installedIconTheme()})
    , m_deepLinks(m_core.activator, [this] { return m_core.settings.current().deepLinkMode == "solo"; })
{
    initServices();
    initViews();
    initShell();
}

ViewParts Application::viewParts()
{
    ViewParts parts = m_core.viewParts(m_windows, m_desktop, [this](WindowId id) { return m_windows.window(id); });
    parts.auth = &m_auth;
    parts.reassertTopmost = [this] { m_windows.reassertTopmost(); };
    parts.composited = [this] { return m_compositor.running(); };
    parts.version = config::VERSION;
    parts.updates = &m_updates;
    return parts;
}

std::unique_ptr<Updater> Application::makeUpdater()
{
    if (!updatesItself()) {
        qCInfo(lcApp).noquote() << "updates come from the system's package manager: this build does not update itself";
        return nullptr;
    }
    const QString serverBase = trimmedBaseUrl(m_start.servers.serverBaseUrl);
    if (serverBase.isEmpty())  // the demo has no server to update from
        return nullptr;
    return std::make_unique<Updater>(
        m_network,
        Updater::Settings{
            .endpoint = serverBase + "/api/pendra/update/{{target}}/{{arch}}/{{current_version}}",
            .target = {.target = "linux",
                       .arch = buildArchitecture(),
                       .bundleType = UPDATE_PACKAGE_KIND,
                       .currentVersion = config::VERSION},
            .downloads = m_start.layout ? m_start.layout->root : QString(),
        },
        [layout = m_start.layout, key = m_start.servers.updatePublicKey.toLatin1()](const QString& package,
                                                                                    const UpdateInfo& update) {
            return installSignedPackage(layout, key, package, update.signature, update.version);
        });
}

void Application::initServices()
{
    m_network.setTransferTimeout(SERVER_CALL_LIMIT_MS);
}

void Application::initViews()
{
    QObject::connect(&m_compositor, &CompositorWatch::changed, &m_engine.windows(), &WindowActions::compositedChanged);
    if (!m_compositor.running())
        qCInfo(lcApp).noquote() << "no compositing manager: the overlays are drawn opaque";
    QStringList labels;
    for (const WindowTraits& traits : windowTable())
        labels << windowLabel(traits.id);
    qCInfo(lcApp).noquote() << "windows: " + labels.join(' ');
}

void Application::initShell()
{
    placeWindows();
    m_core.store.start();
    startUpdateTrial();
    takeLinks();
    answerLaterStarts();
    if (const Result<> published = m_dbus.publish(); !published)
        qCInfo(lcApp).noquote() << published.why();
    quitOnStopSignals(quitNow);
}

// The overlays placed again whenever the displays change; once the strip has drawn its first frame,
// the time it took in the log, and the tray's icon, whose registration would have kept the strip
// waiting.
void Application::placeWindows()
{
    QObject::connect(&m_displays, &DisplayWatch::changed, qApp, [this] {
        qCInfo(lcApp).noquote() << "the displays changed: placing the overlays again";
        emit m_core.bus.placeOverlays(PlacementCause::DisplaysChanged);
    });
    QObject::connect(
        m_windows.window(WindowId::Strip), &QQuickWindow::frameSwapped, qApp,
        [this] {
            qCInfo(lcApp).noquote()
                << QStringLiteral("first strip frame %1 ms after the start").arg(m_start.sinceStart.elapsed());
            showTray();
        },
        Qt::SingleShotConnection);
}

// The icon, and what it tells of the tracker, worked out only while a host shows it.
void Application::showTray()
{
    if (!m_tray.show())
        qCWarning(lcApp).noquote()
            << "the desktop has no system tray yet: the icon appears when one starts; until then starting "
               "Pendra again opens its main window";
    const auto trayStatus = [this] {
        if (!m_tray.notifier() || !m_tray.notifier()->hosted())
            return;
        const TrackerStatus status = m_remote.status();
        m_tray.setStatus({statusLine(status), !status.logging});
    };
    QObject::connect(&m_core.store, &Store::changed, qApp, trayStatus);
    if (m_tray.notifier())
        QObject::connect(m_tray.notifier(), &StatusNotifier::hostingKnown, qApp, trayStatus);
}

// An update on trial: running a while, or ending in order, counts as having come up.
void Application::startUpdateTrial()
{
    if (!m_start.layout)
        return;
    const auto cameUp = [this, trial = UpdateTrial(*m_start.layout)] {
        if (const QString said = trial.cameUp(); !said.isEmpty())
            qCInfo(lcApp).noquote() << said;
    };
    QTimer::singleShot(UPDATE_TRIAL_MS, qApp, cameUp);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, cameUp);
}

// Deep links: those handed over by later starts, then those this start was given.
void Application::takeLinks()
{
    SingleInstance& instance = m_start.instance;
    QObject::connect(&instance, &SingleInstance::urlsReceived, qApp, [this](const QStringList& received) {
        qCInfo(lcApp).noquote() << "deep links handed over: " + received.join(' ');
        m_deepLinks.handleAll(received);
    });
    instance.admitLinks([this](const QStringList& urls) { return m_linkGate.admit(urls); });
    if (m_start.urls.isEmpty())
        return;
    if (const Result<QStringList> taken = m_linkGate.admit(m_start.urls))
        m_deepLinks.handleAll(*taken);
    else
        qCWarning(lcApp).noquote()
            << QStringLiteral("refused the %1 links of the command line: %2").arg(m_start.urls.size()).arg(taken.why());
}

// Later starts: one without a link shows the main window; one with a command line's request is
// answered.
void Application::answerLaterStarts()
{
    SingleInstance& instance = m_start.instance;
    QObject::connect(&instance, &SingleInstance::startedAgain, qApp, [this] {
        qCInfo(lcApp).noquote() << "started again without a link: showing the main window";
        m_windows.showRestoring(WindowId::Main);
    });
    QObject::connect(&instance, &SingleInstance::refused, qApp,
                     [](const QString& reason) { qCWarning(lcApp).noquote() << "refused " + reason; });
    instance.answerRequests([this](const QJsonObject& request, QObject* connection, const auto& reply) {
        const auto command = remoteCommandNamed(request.value("command").toString());
        if (!command)
            return reply({exit_code::USAGE, QStringLiteral("Neznámá akce.")});
        if (*command == RemoteCommand::Status && request.value("follow").toBool())
            return followStatus(request.value("json").toBool(), connection, reply);
        // A panel bar may ask for the status every second: only actions make a line of the log.
        if (*command == RemoteCommand::Status)
            qCDebug(lcShell) << "asked by a later start: status";
        else
            qCInfo(lcApp).noquote() << "asked by a later start: " + remoteCommandName(*command);
        m_remote.run(*command, request.value("json").toBool(), [reply](const RemoteAnswer& answer) {
            reply({answer.code, answer.text});
        });
    });
}

// The status now, and again whenever its text changes, for as long as the connection lasts.
void Application::followStatus(bool json, QObject* connection,
                               const std::function<void(const shell::InstanceAnswer&)>& reply)
{
    qCInfo(lcApp).noquote() << "a later start follows the status";
    m_remote.run(RemoteCommand::Status, json, [this, json, connection, reply](const RemoteAnswer& first) {
        reply({first.code, first.text, true});
        QObject::connect(&m_core.store, &Store::changed, connection, [this, json, reply, last = first.text]() mutable {
            if (QString now = m_remote.statusText(json); now != last) {
                last = std::move(now);
                reply({exit_code::DONE, last, true});
            }
        });
    });
}

int Application::exec()
{
    qCInfo(lcApp).noquote() << QStringLiteral("Pendra %1 started").arg(config::VERSION);
    const int code = QCoreApplication::exec();
    qCInfo(lcApp).noquote() << "Pendra stopped";
    return code;
}

Result<> Application::restart()
{
    QObject::disconnect(m_saveAtQuit);  // saved once, before the next program reads the state
    Result<> restarted = restartInto(
        m_start.instance, m_executable, [this] { m_core.store.finalSave(); }, quitNow);
    if (restarted)
        qCInfo(lcApp).noquote() << "restarting as " + m_executable;
    else
        m_saveAtQuit = QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_core.store, &Store::finalSave);
    return restarted;
}

void Application::showNotice(const RecoveryNotice& notice)
{
    m_desktop.showError(QString::fromStdString(notice.title), QString::fromStdString(notice.message));
}

}  // namespace pendra::app
