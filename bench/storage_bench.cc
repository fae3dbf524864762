// Benchmarks of the storage layer beside plain C++ peers in the same run: a
// scalar made and freed in a frame (peer: malloc and free of the header and
// the block), the owner lookup of a values block (peer: std::unordered_map),
// headers handed out again after frees (peer: malloc and free), and the
// look-up of a local name (peer: std::unordered_map).
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "storage/storage.h"

namespace {

constexpr long FRAME = 3;

evaluator_record *in_frame() {
    evaluator_record *ev = kelb_bench::start_engine();
    clear_alloc(FRAME, ev);
    set_alloc(FRAME, ev);
    return ev;
}

void BM_ScalarAllocFree(benchmark::State &state) {
    evaluator_record *ev = in_frame();
    for (auto _ : state) {
        s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
        x->value.Double[0] = 1.5;
        benchmark::DoNotOptimize(x);
        free_object_in_frame(x, FRAME, true, ev);
    }
    clear_alloc(FRAME, ev);
}
BENCHMARK(BM_ScalarAllocFree);

// The header and the arena record with four doubles, as the engine holds them.
void BM_PeerScalarMallocFree(benchmark::State &state) {
    for (auto _ : state) {
        void *h = std::malloc(sizeof(s_object));
        void *v = std::calloc(1, sizeof(S_arena) + 32);
        benchmark::DoNotOptimize(h);
        benchmark::DoNotOptimize(v);
        std::free(v);
        std::free(h);
    }
}
BENCHMARK(BM_PeerScalarMallocFree);

constexpr int LIVE_BLOCKS = 4096;

void BM_ArenaLookup(benchmark::State &state) {
    evaluator_record *ev = in_frame();
    std::vector<void *> blocks;
    for (int i = 0; i < LIVE_BLOCKS; i++) blocks.push_back(alcvec(S_MODE_DOUBLE, 1 + i % 40, ev)->value.Ptr);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage_arena_of(blocks[i]));
        i = (i + 1) & (LIVE_BLOCKS - 1);
    }
    clear_alloc(FRAME, ev);
}
BENCHMARK(BM_ArenaLookup);

void BM_PeerUnorderedMapLookup(benchmark::State &state) {
    std::unordered_map<void *, void *> owners;
    std::vector<void *> blocks;
    for (int i = 0; i < LIVE_BLOCKS; i++) {
        void *p = std::malloc(sizeof(S_arena) + 8 * (1 + i % 40));
        blocks.push_back(p);
        owners[p] = p;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(owners.find(blocks[i]));
        i = (i + 1) & (LIVE_BLOCKS - 1);
    }
    for (void *p : blocks) std::free(p);
}
BENCHMARK(BM_PeerUnorderedMapLookup);

// Ten buckets of headers with every other one freed, then headers taken and
// given back one at a time.
void BM_HeaderAfterFrees(benchmark::State &state) {
    evaluator_record *ev = in_frame();
    std::vector<s_object *> h;
    for (int i = 0; i < 10 * BUCKET_SLOTS; i++) h.push_back(New_vector(ev));
    for (size_t i = 0; i < h.size(); i += 2) free_header(h[i], ev);
    for (auto _ : state) {
        s_object *x = New_vector(ev);
        benchmark::DoNotOptimize(x);
        free_header(x, ev);
    }
    clear_alloc(FRAME, ev);
}
BENCHMARK(BM_HeaderAfterFrees);

void BM_PeerHeaderMallocFree(benchmark::State &state) {
    for (auto _ : state) {
        void *x = std::malloc(sizeof(s_object));
        benchmark::DoNotOptimize(x);
        std::free(x);
    }
}
BENCHMARK(BM_PeerHeaderMallocFree);

// The count of a bound scalar raised and lowered (no elements to walk).
void BM_RefCountScalar(benchmark::State &state) {
    evaluator_record *ev = in_frame();
    s_object *fo = get_frame_pointer(FRAME, ev);
    s_object *x = alcvec(S_MODE_DOUBLE, 1, ev);
    incr_ref_count(x, 1, fo, ev);
    for (auto _ : state) {
        incr_ref_count(x, 1, fo, ev);
        decr_ref_count(x, 1, fo, ev);
    }
    clear_alloc(FRAME, ev);
}
BENCHMARK(BM_RefCountScalar);

// The value of a name bound in a small frame table (the look-up of a local
// variable), against a hash map keyed by the text pointer.
void BM_NameLookupLocal(benchmark::State &state) {
    evaluator_record *ev = in_frame();
    name_table *t = name_table_alloc(0, 1.5, FRAME, ev);
    const char *texts[] = {"s", "i", "n", "x", "value"};
    long v = 1;
    for (const char *text : texts) name_enter(make_name(text, ev), t, -1, v++, ev);
    s_object *key = make_name("i", ev);
    for (auto _ : state) benchmark::DoNotOptimize(name_lookup(key, t, nullptr));
    clear_alloc(FRAME, ev);
}
BENCHMARK(BM_NameLookupLocal);

void BM_PeerUnorderedMapName(benchmark::State &state) {
    std::unordered_map<const void *, long> t;
    const char *texts[] = {"s", "i", "n", "x", "value"};
    long v = 1;
    for (const char *text : texts) t[text] = v++;
    const void *key = texts[1];
    for (auto _ : state) benchmark::DoNotOptimize(t.find(key));
}
BENCHMARK(BM_PeerUnorderedMapName);

}  // namespace

BENCHMARK_MAIN();
