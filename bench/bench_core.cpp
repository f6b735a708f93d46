// Speed of the core's hot paths: the one-second tick, the day spread, and the saved text.
#include <benchmark/benchmark.h>

#include "actions.h"
#include "distribution.h"
#include "state.h"

using namespace pendra;

namespace {

TrackerState stateWith(int requests, int history)
{
    TrackerState s;
    for (int i = 0; i < requests; ++i) {
        TrackedRequest r;
        r.id = newId();
        r.tno = "T" + std::to_string(124000 + i);
        r.project = "Rezervační portál";
        r.desc = "Chyba při storno rezervace s voucherem";
        r.task = "Analýza";
        r.held = 1234.5 + i;
        r.days = {{"2026-03-09", 1}, {"2026-03-10", 1}};
        s.requests.push_back(std::move(r));
    }
    for (int i = 0; i < history; ++i)
        s.history.push_back({"T" + std::to_string(100000 + i), "Fakturace", "Export faktur do ISDOC 6.0",
                             std::nullopt, 3600.25 * (i % 7), "2026-02-14"});
    return s;
}

void tickWith50ActiveRequests(benchmark::State& bench)
{
    const TrackerState state = stateWith(50, 0);
    Context context;
    context.now = 1'773'000'000'000;
    context.today = "2026-03-10";
    for (auto _ : bench)
        benchmark::DoNotOptimize(dispatch(state, "tick", Json::object(), context));
}
BENCHMARK(tickWith50ActiveRequests)->Unit(benchmark::kMicrosecond);

void spread200HoursOver31Days(benchmark::State& bench)
{
    std::vector<DayWeight> days;
    for (int d = 1; d <= 31; ++d)
        days.push_back({"2026-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d), d % 3 == 0 ? 3.0 : 1.0});
    for (auto _ : bench)
        benchmark::DoNotOptimize(spreadOverDays(200 * 3600.0, days));
}
BENCHMARK(spread200HoursOver31Days)->Unit(benchmark::kMicrosecond);

void serialiseWith10000History(benchmark::State& bench)
{
    const TrackerState state = stateWith(6, 10'000);
    for (auto _ : bench)
        benchmark::DoNotOptimize(serializeState(state));
}
BENCHMARK(serialiseWith10000History)->Unit(benchmark::kMillisecond);

void parseWith10000History(benchmark::State& bench)
{
    const std::string text = serializeState(stateWith(6, 10'000));
    for (auto _ : bench)
        benchmark::DoNotOptimize(stateFromJson(nlohmann::json::parse(text)));
}
BENCHMARK(parseWith10000History)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
