#include "restart.h"

#include <QProcess>

#include "instance.h"

namespace pendra::shell {

Result<> restartInto(SingleInstance& instance, const QString& program, const std::function<void()>& finalSave,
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
    const Result<SingleInstance::Acquired> acquired = instance.acquire();
    if (!acquired)
        return Failure{QStringLiteral("%1 could not be started (%2), and the instance lock could not be taken back: %3")
                           .arg(program, error, acquired.why())};
    if (*acquired == SingleInstance::Acquired::HeldByAnother) {  // a start in between is the instance now
        quit();
        return {};
    }
    // Without its socket the instance runs on all the same; later starts cannot reach it.
    (void)instance.listen();
    return Failure{QStringLiteral("%1 could not be started: %2").arg(program, error)};
}

}  // namespace pendra::shell
