#include "startup.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "application.h"
#include "backend.h"
#include "build_config.h"
#include "command_line.h"
#include "preview_desktop.h"
#include "instance.h"
#include "log.h"
#include "log_categories.h"
#include "opening.h"
#include "package_install.h"
#include "paths.h"
#include "result.h"
#include "tracker_core.h"
#include "view_engine.h"

namespace pendra::app {

using namespace shell;

namespace {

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
    DemoBackend demo;
    TrackerCore core({.storagePath = home.path() + "/preview.sqlite3", .backend = demo});
    PreviewDesktop desktop;
    std::unique_ptr<QQuickWindow> window;
    ViewParts parts = core.viewParts(desktop, desktop, [&window](WindowId) { return window.get(); });
    parts.insideShell = false;
    ViewEngine engine(parts);
    core.store.start();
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

// Starts Pendra apart from this process: in a session of its own, without this terminal, so that
// the command that started it (a terminal, a panel's click) neither owns it nor sees its output.
Result<> startDetached(const QString& program, const QStringList& arguments)
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t files;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_init(&files);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    QByteArrayList texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts << argument.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return Failure{QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(strerror(error)))};
    return {};
}

// An action of the command line with no Pendra running: Pendra starts apart and does it, and this
// process prints its answer as it would that of a Pendra that was running.
int startAndAsk(SingleInstance& instance, const CommandLine& line, const QString& program)
{
    instance.release();
    if (const Result<> started = startDetached(program, line.other); !started) {
        qCCritical(lcApp).noquote() << started.why();
        tellTheUser(QStringLiteral("Pendru nešlo spustit (%1)").arg(started.why()));
        return exit_code::FAILED;
    }
    qCInfo(lcApp).noquote() << "started Pendra apart for --" + remoteCommandName(*line.command);
    // A start with a long history on a busy machine takes a while.
    return askTheRunningOne(instance, line, 60'000);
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
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.mode) {
    case CommandLine::Mode::Preview: return runPreview(argc, argv);
    // Also the updater's proof that a newly unpacked program runs on this machine at all.
    case CommandLine::Mode::Version: std::printf("%s %s\n", config::PRODUCT_NAME, config::VERSION); return 0;
    case CommandLine::Mode::Help: std::fputs(helpText().toLocal8Bit().constData(), stdout); return 0;
    case CommandLine::Mode::Run: break;
    }
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "pendra: %s\nVolby vypíše: pendra --help\n", line.error.toLocal8Bit().constData());
        return exit_code::USAGE;
    }

    if (line.command == RemoteCommand::Status)
        return answerStatus(line);

    Opening opening(config::APP_ID);
    const AppPaths& paths = opening.paths;
    Log& log = opening.log;
    SingleInstance& instance = opening.instance;
    if (!line.other.isEmpty())
        qCInfo(lcApp).noquote() << "ignoring arguments that are not pendra: URLs: " + line.other.join(' ');
    // A later start hands its links over before it builds anything of the interface, so that many
    // of them at once stay cheap.
    // An updatable installation starts every later version through "current".
    const std::optional<InstallLayout> layout =
        InstallLayout::ofProgram(QFileInfo("/proc/self/exe").canonicalFilePath());
    const Result<SingleInstance::Acquired> acquired = opening.acquire();
    if (!acquired)
        return exit_code::FAILED;
    switch (*acquired) {
    case SingleInstance::Acquired::HeldByAnother:
        if (line.command)
            return askTheRunningOne(instance, line);
        if (const Result<> handed = instance.handOver(line.urls); !handed) {
            qCCritical(lcApp).noquote() << handed.why();
            tellTheUser(QStringLiteral("běžící Pendra nepřevzala %1 (%2)")
                            .arg(line.urls.isEmpty() ? QStringLiteral("žádost o okno") : QStringLiteral("odkaz"),
                                 handed.why()));
            return exit_code::FAILED;
        }
        return exit_code::DONE;
    case SingleInstance::Acquired::Yes:
        if (line.command)
            return startAndAsk(instance, line,
                               layout ? layout->currentProgram() : QFileInfo("/proc/self/exe").canonicalFilePath());
        break;
    }
    // An updatable installation: the first start of a new version, or the return to the previous
    // one when that start never came up.
    if (layout) {
        qCInfo(lcApp).noquote() << QStringLiteral("installed as version %1 in %2").arg(layout->version, layout->root);
        const UpdateTrial::StartDecision decision = UpdateTrial(*layout).atStart();
        if (!decision.reason.isEmpty())
            qCWarning(lcApp).noquote() << decision.reason;
        removeInterruptedInstalls(*layout);
        if (!decision.rollBackTo.isEmpty()) {
            instance.release();
            const QByteArray previous = QFile::encodeName(layout->currentProgram());
            ::execv(previous.constData(), argv);
            qCCritical(lcApp).noquote() << QStringLiteral("cannot run %1: %2")
                                               .arg(layout->currentProgram(), QString::fromLocal8Bit(strerror(errno)));
            return 1;
        }
    }
    log.becomeInstanceLog();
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
    if (const Result<> listening = instance.listen(); !listening)
        qCWarning(lcApp).noquote() << listening.why();
    const QString platform = QGuiApplication::platformName();
    qCInfo(lcApp).noquote() << "platform: " + platform;
    if (!platforms.isEmpty() && !platforms.startsWith(platform))
        qCWarning(lcApp).noquote()
            << QStringLiteral("the display could not be used (tried %1): running on %2").arg(platforms, platform);
    if (platform == "offscreen")
        qCInfo(lcApp).noquote() << "no display found: running with the offscreen platform";
    else if (platform.startsWith("wayland"))
        qCWarning(lcApp).noquote()
            << "on Wayland Pendra cannot place its windows at the screen's edge nor keep them on top";

    return Application({.servers = servers,
                        .paths = paths,
                        .log = log,
                        .instance = instance,
                        .layout = layout,
                        .sinceStart = sinceStart,
                        .urls = line.urls})
        .exec();
}

}  // namespace pendra::app
