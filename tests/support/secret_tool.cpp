// The keyring store from the command line, one process per call as the program's starts are:
//   pendra_secret_tool set:KEY=VALUE get:KEY delete:KEY …
// prints each answer as a line of JSON: {"ok": true, "value": …} or {"ok": false, "error": "…"}.

#include <QCoreApplication>
#include <QFutureWatcher>
#include <cstdio>

#include "secret_store.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pendra::shell::SecretStore store("cz.pendra.desktop");
    for (const QString& call : app.arguments().mid(1)) {
        const QString op = call.section(':', 0, 0);
        const QString rest = call.section(':', 1);
        QFuture<pendra::CommandResult> answer = op == "set"   ? store.set(rest.section('=', 0, 0), rest.section('=', 1))
                                                : op == "get" ? store.get(rest)
                                                              : store.remove(rest);
        QFutureWatcher<pendra::CommandResult> watcher;
        QObject::connect(&watcher, &QFutureWatcher<pendra::CommandResult>::finished, &app, &QCoreApplication::quit);
        watcher.setFuture(answer);
        if (!answer.isFinished())
            app.exec();
        const pendra::CommandResult result = answer.result();
        const pendra::Json line = result.succeeded()
                                      ? pendra::Json{{"ok", true}, {"value", result.value}}
                                      : pendra::Json{{"ok", false}, {"error", result.error->toStdString()}};
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    }
    return 0;
}
