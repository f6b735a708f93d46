/*
 * Does the first steps of a start and carries out `--status` from beginning to end. An Opening
 * sets up the log, then acquire() finds out whether this process became the running instance. If
 * it did, no other Pendra was there to ask, and the not-running text is printed; otherwise the
 * request goes over the instance's connection and the answer is printed. The exit code tells a
 * script which of these happened.
 */
#include "opening.h"

#include <QFileInfo>
#include <QJsonObject>
#include <cstdio>

#include "build_config.h"
#include "log_categories.h"

namespace pendra::app {

using namespace shell;

namespace {

// What --status prints when no Pendra runs (or the one that ran has ended).
constexpr const char* NOT_RUNNING_JSON = R"({"text":"","tooltip":"Pendra neběží","class":"not-running"})";
constexpr const char* NOT_RUNNING_TEXT = "Pendra neběží.";

int tellNotRunning(const CommandLine& line)
{
    // Goes to standard output although the code is not DONE, so a panel bar that reads the pipe
    // still has a line to show.
    std::puts(line.json ? NOT_RUNNING_JSON : NOT_RUNNING_TEXT);
    return exit_code::NOT_RUNNING;
}

}  // namespace

// The members are initialised in the order they are declared, and the order matters: the others
// read `paths`, and the log's folder is dealt with before the log is opened in it.
Opening::Opening(const QString& appId)
    : paths(AppPaths::forApplication(appId))
    , privateLog(keepFolderPrivate(paths.logDir))
    , log(LogSettings{.dir = paths.logDir, .toStdout = false, .rotate = false})
    , instance(paths.dataDir + "/pendra.lock", SingleInstance::socketNameFor(appId, paths.dataDir))
{
    // From here on every record of the program, and Qt's own messages, go into the log.
    log.captureQtMessages();
    // The folder's failure came before there was a log to write it to, so it was kept until now.
    // It does not stop the start.
    if (!privateLog)
        qCWarning(lcApp).noquote() << privateLog.why();
}

Result<SingleInstance::Acquired> Opening::acquire()
{
    if (const Result<> privateData = keepFolderPrivate(paths.dataDir); !privateData) {
        // Only a missing data folder ends the start. One that exists but could not be made private
        // is logged as a warning, and the start goes on.
        if (!QFileInfo(paths.dataDir).isDir()) {
            qCCritical(lcApp).noquote() << "cannot start: " + privateData.why();
            tellTheUser(QStringLiteral("nelze spustit: %1").arg(privateData.why()));
            return Failure{privateData.why()};
        }
        qCWarning(lcApp).noquote() << privateData.why();
    }
    Result<SingleInstance::Acquired> acquired = instance.acquire();
    // The user has been told by the time this failure is returned, so a caller only needs to turn
    // it into an exit code.
    if (!acquired) {
        qCCritical(lcApp).noquote() << "cannot start: " + acquired.why();
        tellTheUser(QStringLiteral("nelze spustit: %1").arg(acquired.why()));
    }
    return acquired;
}

void tellTheUser(const QString& text)
{
    std::fprintf(stderr, "pendra: %s\n", text.toLocal8Bit().constData());
}

int askTheRunningOne(const SingleInstance& instance, const CommandLine& line, int timeoutMs)
{
    // `line.command` must be set: it is read here without a check.
    const QJsonObject request{{"command", remoteCommandName(*line.command)}, {"json", line.json}};
    if (line.follow) {
        // A line at once and one at each change, each out as it comes (a panel bar reads a pipe).
        QJsonObject following = request;
        following.insert("follow", true);
        const Result<> followed = instance.follow(
            following,
            [](const InstanceAnswer& answer) {
                std::fprintf(stdout, "%s\n", answer.text.toLocal8Bit().constData());
                // Output to a pipe is buffered in blocks, so without the flush a line could wait
                // there long after the change it reports.
                std::fflush(stdout);
            },
            timeoutMs);
        if (!followed) {
            qCCritical(lcApp).noquote() << followed.why();
            tellTheUser(QStringLiteral("běžící Pendra neodpověděla (%1)").arg(followed.why()));
            return exit_code::FAILED;
        }
        // Following ended without a failure, which means the running program has gone: the last
        // line printed says so, and the code is NOT_RUNNING.
        return tellNotRunning(line);
    }
    const Result<InstanceAnswer> answer = instance.ask(request, timeoutMs);
    if (!answer) {
        qCCritical(lcApp).noquote() << answer.why();
        tellTheUser(QStringLiteral("běžící Pendra neodpověděla (%1)").arg(answer.why()));
        return exit_code::FAILED;
    }
    // Words of a refusal go to standard error, so a script that captures the output of a
    // successful command never mistakes them for a result. The running program's code becomes this
    // process's own.
    std::fprintf(answer->code == exit_code::DONE ? stdout : stderr, "%s\n", answer->text.toLocal8Bit().constData());
    return answer->code;
}

int answerStatus(const CommandLine& line)
{
    Opening opening(config::APP_ID);
    if (!line.other.isEmpty())
        qCInfo(lcApp).noquote() << "ignoring arguments that are not pendra: URLs: " + line.other.join(' ');
    const Result<SingleInstance::Acquired> acquired = opening.acquire();
    if (!acquired)
        return exit_code::FAILED;
    if (*acquired == SingleInstance::Acquired::Yes)
        return tellNotRunning(line);
    return askTheRunningOne(opening.instance, line);
}

}  // namespace pendra::app
