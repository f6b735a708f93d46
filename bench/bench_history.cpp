// What a long history costs: the tick with the store's adoption of its result, a save while time
// runs (the live part to the SQLite storage and state.json; the history only when it changed), and
// the load.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

#include "actions.h"
#include "bench_states.h"
#include "local_storage.h"
#include "persistence.h"
#include "state_file.h"

using namespace pendra;
using namespace pendra::shell;

namespace {

void tickAndAdopt(benchmark::State& bench)
{
    TrackerState state = stateWith(6, int(bench.range(0)));
    Context context;
    context.now = 1'773'000'000'000;
    context.today = "2026-03-10";
    for (auto _ : bench) {
        Step step = dispatch(state, "tick", Json::object(), context);
        state = std::move(*step.next);
    }
}
BENCHMARK(tickAndAdopt)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Bytes this process has handed to write() so far.
double bytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    double value = 0;
    while (io >> name >> value)
        if (name == "wchar:")
            return value;
    return 0;
}

// The real storage and state files in a temporary folder.
struct Copies {
    QTemporaryDir dir;
    SqliteStorage storage{dir.path() + "/storage.sqlite3"};
    StateFileStore files{dir.path()};
    TrackerStateFile file{files};
    StateFileStore historyFiles{dir.path(), "history.json"};
    TrackerStateFile historyFile{historyFiles};
    StatePlaces places() { return {storage, &file, &historyFile}; }
};

void fullSave(benchmark::State& bench)
{
    Copies copies;
    StateSaver saver(copies.places(), LoadResult{});
    TrackerState state = stateWith(6, int(bench.range(0)));
    saver.save(state);  // the history is written once
    const double writtenBefore = bytesWritten();
    for (auto _ : bench) {
        state.requests[0].held += 1;  // while tracking, every save differs from the one before
        benchmark::DoNotOptimize(saver.save(state));
    }
    copies.files.flush();
    bench.counters["written/save"] = benchmark::Counter((bytesWritten() - writtenBefore) / double(bench.iterations()),
                                                        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(fullSave)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Pages this process has touched for the first time so far; each costs the kernel a fault.
double minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void load(benchmark::State& bench)
{
    Copies copies;
    StateSaver(copies.places(), LoadResult{}).save(stateWith(6, int(bench.range(0))));
    // Every load on pages never touched before, as the program's one load at start is: glibc would
    // otherwise keep a freed load's large blocks for the next one once it has seen them freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const double faultsBefore = minorFaults();
    for (auto _ : bench)
        benchmark::DoNotOptimize(loadState(copies.places()));
    bench.counters["faults/load"] = (minorFaults() - faultsBefore) / double(bench.iterations());
}
BENCHMARK(load)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
