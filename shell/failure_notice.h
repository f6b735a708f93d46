#pragma once
// Tells the log about an operation that keeps failing only twice: at its first failure and at its
// first success after that, never once a second.

#include <QString>
#include <functional>
#include <mutex>

#include "log.h"

namespace pendra::shell {

using Notify = std::function<void(LogLevel, const QString&)>;

class FailureNotice {
public:
    // `what` names the operation, for example "saving to local storage".
    FailureNotice(QString what, Notify notify)
        : m_what(std::move(what))
        , m_notify(std::move(notify))
    {
    }

    void failed(const QString& cause)
    {
        std::lock_guard lock(m_mutex);
        if (m_failing)
            return;
        m_failing = true;
        if (m_notify)
            m_notify(LogLevel::Warn, QStringLiteral("%1 failed: %2").arg(m_what, cause));
    }
    void succeeded()
    {
        std::lock_guard lock(m_mutex);
        if (!m_failing)
            return;
        m_failing = false;
        if (m_notify)
            m_notify(LogLevel::Info, QStringLiteral("%1 works again").arg(m_what));
    }

private:
    const QString m_what;
    const Notify m_notify;
    std::mutex m_mutex;
    bool m_failing = false;
};

}  // namespace pendra::shell
