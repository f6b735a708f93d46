#include "event_bus.h"

#include <QThread>

namespace pendra {

void EventBus::post(const QString& name, const pendra::Json& payload)
{
    if (QThread::currentThread() == thread()) {
        emit event(name, payload);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, name, payload] { emit event(name, payload); }, Qt::QueuedConnection);
}

}  // namespace pendra
