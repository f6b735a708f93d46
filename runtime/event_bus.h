#pragma once
// Named events between the parts of the program ("cs:action", "idle-secs", "open-add", …),
// each with a JSON payload. Events posted from other threads arrive on the main thread.

#include <QMetaType>
#include <QObject>
#include <QString>

#include "state.h"

Q_DECLARE_METATYPE(pendra::Json)

namespace pendra {

class EventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Delivers at once on the bus's thread; from any other thread, queued to it.
    void post(const QString& name, const pendra::Json& payload = nullptr);

signals:
    void event(const QString& name, const pendra::Json& payload);
};

}  // namespace pendra
