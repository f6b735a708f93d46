// Speed of the core's hot paths: the one-second tick, the day spread, and the saved text.
#include <benchmark/benchmark.h>

#include "actions.h"
#include "bench_states.h"
#include "distribution.h"
#include "simd_json.h"

using namespace pendra;

namespace {

// Each iteration dispatches from the same unchanged state and drops the result, so the figure is
// for one tick and does not drift.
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
    // The ten days divisible by 3 weigh 3 and the other 21 weigh 1, 51 in all, to share 720,000
    // seconds.
    std::vector<DayWeight> days;
    for (int d = 1; d <= 31; ++d)
        days.push_back({"2026-03-" + std::string(d < 10 ? "0" : "") + std::to_string(d), d % 3 == 0 ? 3.0 : 1.0});
    for (auto _ : bench)
        benchmark::DoNotOptimize(spreadOverDays(200 * 3600.0, days));
}
BENCHMARK(spread200HoursOver31Days)->Unit(benchmark::kMicrosecond);

void serialiseWith10000History(benchmark::State& bench)
{
    // Built outside the loop, so that only the serialising is timed.
    const TrackerState state = stateWith(6, 10'000);
    for (auto _ : bench)
        benchmark::DoNotOptimize(serializeState(state));
}
BENCHMARK(serialiseWith10000History)->Unit(benchmark::kMillisecond);

void parseWith10000History(benchmark::State& bench)
{
    // The input is what serializeState writes; the timed part covers both the parsing and the
    // building of the state.
    const std::string text = serializeState(stateWith(6, 10'000));
    SimdParser parser;  // one for every copy read at start
    for (auto _ : bench)
        benchmark::DoNotOptimize(stateFromFastJson(*parser.parse(text)));
}
BENCHMARK(parseWith10000History)->Unit(benchmark::kMillisecond);

// The parser's own reference use on the same text, the floor for the one above: one parser, every
// history entry's fields copied out by key.
void referenceParseWith10000History(benchmark::State& bench)
{
    // simdjson may read past the end of its input; padded_string holds the spare bytes, so parse
    // needs no copy of the text.
    const simdjson::padded_string text(serializeState(stateWith(6, 10'000)));
    simdjson::dom::parser parser;
    for (auto _ : bench) {
        std::vector<HistoryEntry> entries;
        simdjson::dom::array history;
        // The error code is nonzero also when the parse itself failed or the key is missing.
        if (parser.parse(text)["history"].get(history)) {
            bench.SkipWithError("not parsed");
            return;
        }
        for (const simdjson::dom::object entry : history) {
            HistoryEntry e;
            // The views point into the parser's buffer, which the next parse overwrites, so the
            // text is copied out. value_unsafe skips the error check and relies on serializeState
            // having written these fields with these types.
            e.tno = std::string_view(entry["tno"].get_string().value_unsafe());
            e.project = std::string_view(entry["project"].get_string().value_unsafe());
            e.desc = std::string_view(entry["desc"].get_string().value_unsafe());
            e.logged = entry["logged"].get_double().value_unsafe();
            e.completedDate = std::string_view(entry["completedDate"].get_string().value_unsafe());
            entries.push_back(std::move(e));
        }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(referenceParseWith10000History)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
