#pragma once
// Tells the log about an operation that keeps failing only twice: at its first failure and at its
// first success after that, never once a second.

#include <QString>
#include <mutex>

#include "log_categories.h"

namespace pendra::shell {

class FailureNotice {
public:
    // `what` names the operation, for example "saving to local storage".
    explicit FailureNotice(QString what)
        : m_what(std::move(what))
    {
    }

    void failed(const QString& cause)
    {
        std::lock_guard lock(m_mutex);
        if (m_failing)
            return;
        m_failing = true;
        qCWarning(lcShell).noquote() << QStringLiteral("%1 failed: %2").arg(m_what, cause);
    }
    void succeeded()
    {
        std::lock_guard lock(m_mutex);
        if (!m_failing)
            return;
        m_failing = false;
        qCInfo(lcShell).noquote() << QStringLiteral("%1 works again").arg(m_what);
    }

private:
    const QString m_what;
    std::mutex m_mutex;
    bool m_failing = false;
};

}  // namespace pendra::shell
