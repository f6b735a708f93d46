/*
 * Turns what the settings store reports into announcements: its two callbacks post the bus events
 * and emit changed(), so update() announces nothing itself.
 */
#include "settings_service.h"

#include "event_bus.h"
#include "events.h"

namespace pendra {

SettingsService::SettingsService(KeyValueStorage& storage, EventBus* bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_store(storage, {[this](const Settings& settings) {
                            if (m_bus)
                                m_bus->post(events::SETTINGS, toJson(settings));
                            emit changed();
                        },
                        [this] { requestOverlayReapply(); }})
{
}

void SettingsService::update(const Json& patch)
{
    m_store.update(patch);
}

void SettingsService::requestOverlayReapply()
{
    // Without a bus the request is dropped; changed() still reaches listeners in the program.
    if (m_bus)
        m_bus->post(events::OVERLAY_REAPPLY, nullptr);
}

}  // namespace pendra
