// Benchmarks of the parser on long lines: a run of ; after a statement, and
// many statements on one line, each parsed from memory by parse_text.  Sizes
// ten times apart should take about ten times as long.
#include <benchmark/benchmark.h>

#include "bench_engine.h"
#include "storage/storage.h"

#include <string>

#include "language/language.h"

namespace {

void parse_line(benchmark::State &state, const std::string &line) {
    evaluator_record *ev = kelb_bench::start_engine();
    for (auto _ : state) {
        s_object *e = parse_text(line, ev);
        benchmark::DoNotOptimize(e);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SemicolonRun(benchmark::State &state) {
    parse_line(state, "x <- 1" + std::string(static_cast<size_t>(state.range(0)), ';') + "\n");
}
BENCHMARK(BM_SemicolonRun)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_StatementsOnOneLine(benchmark::State &state) {
    std::string line;
    for (long i = 0; i < state.range(0); i++) line += "x;";
    parse_line(state, line + "\n");
}
BENCHMARK(BM_StatementsOnOneLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
