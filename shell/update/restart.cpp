#include "restart.h"

#include <QProcess>

#include "instance.h"

namespace pendra::shell {

QString restartInto(SingleInstance& instance, const QString& program, const std::function<void()>& finalSave,
                    const std::function<void()>& quit)
{
    // Saved before the next program can read the state, and nothing is saved after it.
    finalSave();
    instance.release();
    QProcess next;
    next.setProgram(program);
    next.setStandardOutputFile(QProcess::nullDevice());
    next.setStandardErrorFile(QProcess::nullDevice());
    QString error;
    if (next.startDetached()) {
        quit();
        return {};
    }
    error = next.errorString();
    QString problem;
    switch (instance.acquire(&problem)) {
    case SingleInstance::Acquired::HeldByAnother:  // a start in between is the instance now
        quit();
        return {};
    case SingleInstance::Acquired::Failed:
        return QStringLiteral("%1 could not be started (%2), and the instance lock could not be taken back: %3")
            .arg(program, error, problem);
    case SingleInstance::Acquired::Yes: instance.listen(); break;
    }
    return QStringLiteral("%1 could not be started: %2").arg(program, error);
}

}  // namespace pendra::shell
