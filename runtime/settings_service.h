#pragma once
// The user's settings at run time: one copy for the whole program, stored on every update and
// announced by `changed` (and on the bus when the overlays must move).

#include <QObject>

#include "settings.h"

namespace pendra {

class EventBus;

class SettingsService : public QObject {
    Q_OBJECT
public:
    SettingsService(KeyValueStorage& storage, EventBus* bus, QObject* parent = nullptr);

    const Settings& current() const { return m_store.current(); }
    void update(const Json& patch);
    // Asks the overlays to place themselves again.
    void requestOverlayReapply();

signals:
    void changed();

private:
    EventBus* m_bus;
    SettingsStore m_store;
};

}  // namespace pendra
