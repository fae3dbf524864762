// Speed of subscripting against the same loops written directly, on
// vectors of 10^7 elements: x[i] with a logical and with an integer
// subscript (fresh results on both sides), and x[i] <- v into an unshared
// bound vector, which must be changed in place.
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <cstdint>
#include <memory>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "db/db.h"
#include "core/core.h"
#include "eval/eval.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "storage/storage.h"

namespace {

constexpr long kN = 10'000'000;

evaluator_record *engine() { return kelb_bench::start_engine(); }

// A linear congruential step that relies on unsigned arithmetic wrapping modulo 2^64. The low bits
// of such a generator repeat after short periods, the lowest one simply alternating, so the shift
// drops 33 of them and returns the upper 31.
uint64_t next_random(uint64_t &state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
}

// The data and subscripts, permanent so that no call may reuse or free them.
struct data_set {
    s_object *x;        // doubles
    s_object *logical;  // about half TRUE, in no pattern
    s_object *integer;  // a permutation of 1..kN
    s_object *value;    // doubles to assign
};

// The first call fills the set and later calls return it at once, with d.x serving as the mark
// that it is built. The engine benchmarks and their direct peers therefore work on the same
// memory.
const data_set &data(evaluator_record *ev) {
    static data_set d{};
    if (d.x) return d;
    // Objects made from here on belong to the constant frame, which the clearing of frame 1 after
    // each timed call does not touch. The caller's frame is put back at the end.
    long previous = set_alloc(CONSTANT_FRAME, ev);
    d.x = alcvec(S_MODE_DOUBLE, kN, ev);
    d.logical = alcvec(S_MODE_LGL, kN, ev);
    d.integer = alcvec(S_MODE_INT, kN, ev);
    d.value = alcvec(S_MODE_DOUBLE, kN, ev);
    uint64_t state = 12345;
    for (long i = 0; i < kN; i++) {
        d.x->value.Double[i] = 0.5 * static_cast<double>(i);
        d.logical->value.Long[i] = static_cast<int32_t>(next_random(state) & 1);
        d.integer->value.Long[i] = static_cast<int32_t>(i + 1);
        d.value->value.Double[i] = -static_cast<double>(i);
    }
    int32_t *p = d.integer->value.Long;
    // A Fisher-Yates shuffle: slot i is swapped with a random slot from 0 to i, so the values
    // remain exactly 1..kN, each once. The loops that use them as subscripts depend on this, since
    // they check no range.
    for (long i = kN - 1; i > 0; i--) {
        long j = static_cast<long>(next_random(state) % static_cast<uint64_t>(i + 1));
        int32_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    for (s_object *o : {d.x, d.logical, d.integer, d.value}) set_perm_ref(o, cons_frame, ev);
    set_alloc(previous, ev);
    return d;
}

// The list is made in the constant frame so that it outlives the clearing of frame 1. It stores
// the element pointers as given, without raising any count here, so the elements must live as long
// as the list does.
s_object *arguments(std::initializer_list<s_object *> elements, evaluator_record *ev) {
    long previous = set_alloc(CONSTANT_FRAME, ev);
    s_object *args = alcvec(S_MODE_LIST, static_cast<long>(elements.size()), ev);
    long k = 0;
    for (s_object *e : elements) args->value.tree[k++] = e;
    set_alloc(previous, ev);
    return args;
}

void EngineLogicalSubset(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    // Static because the library may call this function several times while it settles the number
    // of iterations; the list is then made only once.
    static s_object *args = arguments({d.x, d.logical, blt_in_TRUE}, ev);
    for (auto _ : state) {
        ev->internal_index = 1;
        s_object *r = S_extract(nullptr, args, ev);
        // Reading the last element needs a result that is not empty, which holds as about half of
        // the 10^7 logicals are TRUE.
        benchmark::DoNotOptimize(r->value.Double[r->length - 1]);
        // Drops the result of this call before the next one, so that results of some 40 MB do not
        // pile up, and then makes frame 1 current again. This is inside the timing, just as the
        // peer's unique_ptr frees its array inside the loop.
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineLogicalSubset)->Unit(benchmark::kMillisecond);

void DirectLogicalSubset(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    const double *x = d.x->value.Double;
    const int32_t *l = d.logical->value.Long;
    for (auto _ : state) {
        long n = 0;
        // Counting first gives the exact size of the result, so the second pass can fill it
        // without growing or checking it.
        for (long i = 0; i < kN; i++) n += l[i] != 0;
        // Without parentheses after the brackets the doubles are left uninitialised, which saves a
        // pass of writing zeros.
        std::unique_ptr<double[]> r(new double[static_cast<size_t>(n)]);
        long k = 0;
        for (long i = 0; i < kN; i++)
            if (l[i]) r[k++] = x[i];
        benchmark::DoNotOptimize(r[static_cast<size_t>(n - 1)]);
    }
}
BENCHMARK(DirectLogicalSubset)->Unit(benchmark::kMillisecond);

void EngineIntegerSubset(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    static s_object *args = arguments({d.x, d.integer, blt_in_TRUE}, ev);
    for (auto _ : state) {
        ev->internal_index = 1;
        s_object *r = S_extract(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[kN - 1]);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineIntegerSubset)->Unit(benchmark::kMillisecond);

void DirectIntegerSubset(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    const double *x = d.x->value.Double;
    const int32_t *s = d.integer->value.Long;
    for (auto _ : state) {
        std::unique_ptr<double[]> r(new double[kN]);
        // Subscripts count from 1, so the value 1 reads x[0] and kN reads the last element.
        for (long i = 0; i < kN; i++) r[i] = x[s[i] - 1];
        benchmark::DoNotOptimize(r[kN - 1]);
    }
}
BENCHMARK(DirectIntegerSubset)->Unit(benchmark::kMillisecond);

// x[i] <- v with x bound once in the session frame: no copy may be made.
void EngineReplace(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    // Made and bound once: the benchmark calls this function several times.
    static s_object *target = [ev] {
        // The target belongs to the session frame, so clearing frame 1 between calls leaves it
        // alone.
        long previous = set_alloc(SESSION_FRAME, ev);
        s_object *t = alcvec(S_MODE_DOUBLE, kN, ev);
        set_alloc(previous, ev);
        // Exactly one reference, held by the session frame, makes the vector bound but unshared. A
        // second one would make it shared, and the replacement could then no longer be expected to
        // work in place.
        incr_ref_count(t, 1, get_frame_pointer(SESSION_FRAME, ev), ev);
        return t;
    }();
    static s_object *args = arguments({target, d.integer, d.value}, ev);
    // The address of the values block is kept to compare after the loop: a replacement that moved
    // the target to a new block would show there and turn the run into an error.
    void *before = target->value.Ptr;
    for (auto _ : state) {
        ev->internal_index = 1;
        S_replace(nullptr, args, ev);
        benchmark::DoNotOptimize(target->value.Double[kN - 1]);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
    if (target->value.Ptr != before) state.SkipWithError("the target was copied");
}
BENCHMARK(EngineReplace)->Unit(benchmark::kMillisecond);

void DirectReplace(benchmark::State &state) {
    evaluator_record *ev = engine();
    const data_set &d = data(ev);
    // Allocated once outside the loop, since the engine's side also writes into one existing
    // vector. The parentheses set the doubles to zero.
    std::unique_ptr<double[]> target(new double[kN]());
    const int32_t *s = d.integer->value.Long;
    const double *v = d.value->value.Double;
    for (auto _ : state) {
        double *x = target.get();
        // With the subscripts a permutation, every element is written exactly once per iteration
        // and the order of the writes does not affect the outcome.
        for (long i = 0; i < kN; i++) x[s[i] - 1] = v[i];
        benchmark::DoNotOptimize(x[kN - 1]);
    }
}
BENCHMARK(DirectReplace)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
