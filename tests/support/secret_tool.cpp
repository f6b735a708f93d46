// The keyring store from the command line, one process per call as the program's starts are:
//   pendra_secret_tool set:KEY=VALUE get:KEY delete:KEY …
// prints each answer as a line of JSON: {"ok": true, "value": …} or {"ok": false, "error": "…"}.

#include <QCoreApplication>
#include <QFutureWatcher>
#include <cstdio>

#include "secret_store.h"
#include "state.h"

namespace {

// The answer once it came, the event loop turning meanwhile.
template <class T>
T answered(QCoreApplication& app, QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &app, &QCoreApplication::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        app.exec();
    return future.result();
}

pendra::Json failed(const QString& why)
{
    return {{"ok", false}, {"error", why.toStdString()}};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pendra::shell::SecretStore store("cz.pendra.desktop");
    for (const QString& call : app.arguments().mid(1)) {
        const QString op = call.section(':', 0, 0);
        const QString rest = call.section(':', 1);
        pendra::Json line;
        if (op == "get") {
            const auto found = answered(app, store.get(rest));
            line = !found   ? failed(found.why())
                   : *found ? pendra::Json{{"ok", true}, {"value", found->value().toStdString()}}
                            : pendra::Json{{"ok", true}, {"value", nullptr}};
        } else {
            const auto done = answered(
                app, op == "set" ? store.set(rest.section('=', 0, 0), rest.section('=', 1)) : store.remove(rest));
            line = done ? pendra::Json{{"ok", true}, {"value", nullptr}} : failed(done.why());
        }
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    }
    return 0;
}
