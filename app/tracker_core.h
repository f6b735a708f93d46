#pragma once
// The tracker's own parts over one local storage, built alike by the program and by the
// developer's preview: the settings, the store that keeps the state (its idle threshold read from
// the settings), and the activator of requests named by number. The views' parts start from them.

#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "deep_links.h"
#include "event_bus.h"
#include "local_storage.h"
#include "result.h"
#include "settings_service.h"
#include "store.h"
#include "view_parts.h"

namespace pendra::app {

struct TrackerCore {
    struct Setup {
        QString storagePath;
        Backend& backend;
        // Signs in before a request's names are looked up; empty: nothing to do.
        std::function<QCoro::Task<Result<>>()> ensureAuthenticated = {};
        // The store's copies beside the storage and what it tells its owner; none in the preview.
        StateFile* stateFile = nullptr;
        StateFile* historyFile = nullptr;
        std::function<void(const RecoveryNotice&)> showRecovery = {};
        std::function<void(const QString& scope)> refreshNames = {};
        std::function<void(const RecoveryNotice&)> showUnsavedAtQuit = {};
    };

    explicit TrackerCore(Setup setup);
    TrackerCore(const TrackerCore&) = delete;
    TrackerCore& operator=(const TrackerCore&) = delete;

    // What the views are given from here and from the desktop they are shown on; the caller adds
    // the services it has.
    ViewParts viewParts(
        WindowControl& windows, Desktop& desktop,
        std::function<QQuickWindow*(WindowId)> window = [](WindowId) -> QQuickWindow* { return nullptr; });

    shell::SqliteStorage storage;
    EventBus bus;
    SettingsService settings;
    Store store;
    Backend& backend;  // the work-log server or the demo
    RequestActivator activator;
};

}  // namespace pendra::app
