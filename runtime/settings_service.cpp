/*
 * Passes settings patches to the store it wraps and turns that store's callbacks into the
 * `changed` signal and a placement request on the bus.
 */
#include "settings_service.h"

#include "event_bus.h"

namespace pendra {

SettingsService::SettingsService(KeyValueStorage& storage, EventBus* bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_store(storage, {[this](const Settings&) { emit changed(); }, [this] { requestOverlayReapply(); }})
{
}

void SettingsService::update(const Json& patch)
{
    m_store.update(patch);
}

void SettingsService::requestOverlayReapply()
{
    // Without a bus the request is dropped.
    if (m_bus)
        emit m_bus->placeOverlays(PlacementCause::SettingsChanged);
}

}  // namespace pendra
