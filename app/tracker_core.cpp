/*
 * Builds the tracker's parts over one storage and one event bus, then lends them to the views.
 * What viewParts() returns points into this object, which must therefore outlive its use.
 */
#include "tracker_core.h"

#include "build_config.h"

namespace pendra::app {

// Members are built in their declared order, storage and bus before settings, settings before
// store, so each finds what it needs. The idle threshold is passed as a function, so it follows
// later changes of the settings.
TrackerCore::TrackerCore(Setup setup)
    : storage(setup.storagePath)
    , settings(storage, &bus)
    , store({.storage = storage,
             .stateFile = setup.stateFile,
             .bus = &bus,
             .idleThresholdSecs = [this] { return idleThresholdSecs(settings.current()); },
             .showRecovery = std::move(setup.showRecovery),
             .refreshNames = std::move(setup.refreshNames),
             .showUnsavedAtQuit = std::move(setup.showUnsavedAtQuit),
             .historyFile = setup.historyFile})
    , backend(setup.backend)
    , activator({.store = store, .backend = backend, .ensureAuthenticated = std::move(setup.ensureAuthenticated)})
{
}

ViewParts TrackerCore::viewParts(WindowControl& windows, Desktop& desktop,
                                 std::function<QQuickWindow*(WindowId)> window)
{
    return {.store = store,
            .settings = settings,
            .windows = windows,
            .desktop = desktop,
            .bus = bus,
            .window = std::move(window),
            .requestWebBase = config::KVARN_WEB_BASE,
            .backend = &backend,
            .activator = &activator};
}

}  // namespace pendra::app
