// What drawing costs in the views: a floating card with and without its layered shadow, rendered
// offscreen by the software scene graph (the cheapest machines have no GPU either).
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include "backend.h"
#include "preview_desktop.h"
#include "tracker_core.h"
#include "view_engine.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

namespace {

void floatingCard(benchmark::State& bench, pendra::ViewEngine& engine)
{
    const bool shadow = bench.range(0) != 0;
    QQmlComponent component(&engine);
    component.setData(QByteArray(R"(
import QtQuick
import Pendra
Window {
    width: 600; height: 440; color: Theme.surface3
    property alias shadowShown: shadow.visible
    property real shift: 0
    Rectangle { id: card; x: 90 + shift; y: 60; width: 420; height: 300; radius: Theme.radius
                color: Theme.surfaceSolid; border.color: Theme.border2 }
    Shadow { id: shadow; target: card }
}
)"),
                      QUrl("qrc:/bench_card.qml"));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        bench.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    window->setProperty("shadowShown", shadow);
    window->show();
    int frame = 0;
    for (auto _ : bench) {
        window->setProperty("shift", (++frame % 2) ? 1 : 0);  // a change, so that every frame is drawn again
        benchmark::DoNotOptimize(window->grabWindow());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // What the views read: the settings (the theme) and the state, as the program provides them.
    QTemporaryDir home;
    pendra::DemoBackend demo;
    pendra::app::TrackerCore core({.storagePath = home.path() + "/storage.sqlite3", .backend = demo});
    pendra::app::PreviewDesktop desktop;
    pendra::ViewEngine engine(core.viewParts(desktop, desktop));
    benchmark::RegisterBenchmark("floatingCard", [&engine](benchmark::State& bench) { floatingCard(bench, engine); })
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
