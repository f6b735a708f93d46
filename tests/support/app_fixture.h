#pragma once
// The runtime and the views as the program assembles them, over in-memory storage.

#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "deep_links.h"
#include "event_bus.h"
#include "memory_storage.h"
#include "recorded_desktop.h"
#include "settings_service.h"
#include "store.h"
#include "view_engine.h"

#include "qml_plugin.h"

namespace support {

struct AppFixture {
    MemoryStorage storage;
    pendra::EventBus bus;
    RecordedDesktop desktop;
    pendra::SettingsService settings{storage, &bus};
    pendra::Store store{{storage, nullptr, &bus}};
    std::map<pendra::WindowId, QQuickWindow*> windows;
    pendra::Backend* backend = nullptr;
    pendra::UpdateFlow* updates = nullptr;
    // With a back end, requests are activated through it, as the picker and the links do.
    std::unique_ptr<pendra::RequestActivator> activator =
        backend ? std::make_unique<pendra::RequestActivator>(pendra::RequestActivator::Services{store, *backend, {}})
                : nullptr;
    pendra::ViewEngine engine{{.store = store,
                               .settings = settings,
                               .windows = desktop,
                               .desktop = desktop,
                               .bus = bus,
                               .window =
                                   [this](pendra::WindowId id) {
                                       const auto it = windows.find(id);
                                       return it == windows.end() ? nullptr : it->second;
                                   },
                               .backend = backend,
                               .activator = activator.get(),
                               .updates = updates}};

    // The views send through the back end given, if any, and look for updates through the flow given.
    explicit AppFixture(pendra::Backend* sendingTo = nullptr, pendra::UpdateFlow* updateFlow = nullptr)
        : backend(sendingTo)
        , updates(updateFlow)
    {
    }

    // A window of the program showing its view.
    std::unique_ptr<QQuickWindow> window(pendra::WindowId id)
    {
        std::unique_ptr<QQuickWindow> w = created({{"windowId", int(id)}});
        windows[id] = w.get();
        return w;
    }

    // The developer's preview: the mock desktop.
    std::unique_ptr<QQuickWindow> previewWindow() { return created({}); }

private:
    std::unique_ptr<QQuickWindow> created(const QVariantMap& properties)
    {
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Pendra/entry/AppWindow.qml"));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(properties)));
        if (!w)
            qFatal("%s", qPrintable(component.errorString()));
        w->setFlags(Qt::FramelessWindowHint | Qt::Tool);
        return w;
    }
};

}  // namespace support
