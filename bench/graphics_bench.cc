// Drawing through the primitives with the display list on: 10^5 two-point
// lines onto the recording device (its log silent), next to a plain C++
// loop doing the same bookkeeping (a 200-word compare and an appended copy
// of the two points per line); then a copy of that list to a second
// device and its replay.  The recording should stay within 2x of the plain
// loop, and the copy with the replay within 2x of the recording.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_engine.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/plots.h"

namespace {

constexpr int lines = 100000;

evaluator_record *ready() {
    evaluator_record *ev = kelb_bench::start_engine();
    ev->options->show = 1;
    static bool started = false;
    if (!started) {
        device_init(ev);
        const float w = 11, h = 8.5f;
        const int32_t silent = 2;
        S_recorder(&w, &h, &silent);  // device 2: the source
        S_recorder(&w, &h, &silent);  // device 3: the copy
        started = true;
    }
    return ev;
}

void draw_page(evaluator_record *ev) {
    set_device(2, ev);
    zejecz_();
    float x[2] = {0, 1}, y[2] = {0, 1};
    const int32_t two = 2;
    for (int i = 0; i < lines; i++) {
        x[1] = static_cast<float>(i % 7) / 7;
        zlinsz_(x, y, &two);
    }
}

void BM_RecordLines(benchmark::State &state) {
    evaluator_record *ev = ready();
    for (auto _ : state) draw_page(ev);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_RecordLines)->Unit(benchmark::kMillisecond);

struct plain_entry {
    std::vector<float> x, y;
    int32_t n;
};

void BM_PlainLoop(benchmark::State &state) {
    float block[200], recorded[200];
    for (int i = 0; i < 200; i++) block[i] = recorded[i] = static_cast<float>(i);
    for (auto _ : state) {
        std::vector<plain_entry> list;
        float x[2] = {0, 1}, y[2] = {0, 1};
        for (int i = 0; i < lines; i++) {
            x[1] = static_cast<float>(i % 7) / 7;
            int changed = 0;
            for (int k = 0; k < 200; k++) changed += block[k] < recorded[k] || block[k] > recorded[k];
            benchmark::DoNotOptimize(changed);
            list.push_back({std::vector<float>(x, x + 2), std::vector<float>(y, y + 2), 2});
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_CopyAndReplay(benchmark::State &state) {
    evaluator_record *ev = ready();
    draw_page(ev);
    for (auto _ : state) {
        set_device(3, ev);
        int32_t from = 2;
        S_copy_displaylist(&from);
        S_draw_displaylist();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CopyAndReplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
