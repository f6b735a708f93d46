/*
 * Logs the name of each event, without its payload, and emits it as a signal.
 */
#include "event_bus.h"

#include <QThread>

#include "log_categories.h"

namespace pendra {

void EventBus::post(const QString& name, const pendra::Json& payload)
{
    qCDebug(lcRuntime) << "event" << name;
    if (QThread::currentThread() == thread()) {
        emit event(name, payload);
        return;
    }
    // The lambda copies the name and payload, because the caller's references may be gone when it
    // runs.
    QMetaObject::invokeMethod(
        this, [this, name, payload] { emit event(name, payload); }, Qt::QueuedConnection);
}

}  // namespace pendra
