// What drawing costs in the views: a floating card with and without its layered shadow, rendered
// offscreen by the software scene graph (the cheapest machines have no GPU either); and what a row
// list costs when a new list of rows is laid over the shown one, in the same order (every tick)
// and reversed (a history sorted the other way); and the heap that a history row in view keeps.
#include <malloc.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include "backend.h"
#include "preview_desktop.h"
#include "keyed_rows.h"
#include "tracker_core.h"
#include "view_engine.h"

Q_IMPORT_QML_PLUGIN(PendraPlugin)

namespace {

// A window made from the text, shown; none when the text does not make one (the benchmark then
// says why and is skipped).
std::unique_ptr<QQuickWindow> shownWindow(benchmark::State& bench, pendra::ViewEngine& engine, const char* qml,
                                          const QString& name)
{
    QQmlComponent component(&engine);
    component.setData(QByteArray(qml), QUrl("qrc:/" + name));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        bench.SkipWithError(qPrintable(component.errorString()));
        return nullptr;
    }
    window->show();
    return window;
}

void floatingCard(benchmark::State& bench, pendra::ViewEngine& engine)
{
    const bool shadow = bench.range(0) != 0;
    const std::unique_ptr<QQuickWindow> window = shownWindow(bench, engine, R"(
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
)",
                                                             "bench_card.qml");
    if (!window)
        return;
    window->setProperty("shadowShown", shadow);
    int frame = 0;
    for (auto _ : bench) {
        window->setProperty("shift", (++frame % 2) ? 1 : 0);  // a change, so that every frame is drawn again
        benchmark::DoNotOptimize(window->grabWindow());
    }
}

// The heap that a history row keeps once drawn: every row in view costs this while the main
// window is open. Measured between 10 rows and 50 in one window, so that neither the window's
// buffer nor what the first rows make once (the types, the glyphs) counts.
void historyRowHeap(benchmark::State& bench, pendra::ViewEngine& engine)
{
    const std::unique_ptr<QQuickWindow> window = shownWindow(bench, engine, R"(
import QtQuick
import Pendra
Window {
    id: window
    property bool day
    property int rows
    width: 640; height: 2400; color: Theme.surface3
    Column {
        width: parent.width
        Repeater {
            model: window.rows
            HistoryRow {
                required property int index
                width: parent.width
                day: window.day
                dayLabel: "Pondělí 4. 1."
                daysAgo: "před 2 dny"
                firstDay: index === 0
                tno: "T" + (4100 + index)
                fields: ["Úprava přehledu výkazů", "Interní vývoj", "Sprint 12"]
                logged: "1:25:00"
            }
        }
    }
}
)",
                                                             "bench_history_rows.qml");
    if (!window)
        return;
    window->setProperty("day", bench.range(0) != 0);
    const auto heapWith = [&window](int rows) {
        window->setProperty("rows", rows);
        benchmark::DoNotOptimize(window->grabWindow());
        return double(mallinfo2().uordblks);
    };
    constexpr int few = 10;
    constexpr int many = 50;
    double perRow = 0;
    for (auto _ : bench) {
        const double before = heapWith(few);
        perRow = (heapWith(many) - before) / (many - few);
        heapWith(0);
    }
    bench.counters["heap_bytes_per_row"] = perRow;
}

std::vector<support::KeyedRow> numberedRows(int count, int value, bool reversed)
{
    std::vector<support::KeyedRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QString::number(reversed ? count - 1 - i : i), value});
    return rows;
}

void rowListLaidOver(benchmark::State& bench, bool reversed)
{
    const int count = int(bench.range(0));
    support::KeyedRows rows;
    int value = 0;
    rows.setRows(numberedRows(count, value, false));
    for (auto _ : bench) {
        ++value;
        rows.setRows(numberedRows(count, value, reversed && value % 2 == 1));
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
    benchmark::RegisterBenchmark("historyRowHeap",
                                 [&engine](benchmark::State& bench) { historyRowHeap(bench, engine); })
        ->ArgName("day")
        ->Arg(0)
        ->Arg(1)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rowListSameOrder", [](benchmark::State& bench) { rowListLaidOver(bench, false); })
        ->Arg(10'000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rowListReversed", [](benchmark::State& bench) { rowListLaidOver(bench, true); })
        ->Arg(1'000)
        ->Arg(10'000)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
