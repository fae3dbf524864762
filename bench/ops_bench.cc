// Speed of the operator engine and sum against the same loops written
// directly, on vectors of 10^7 elements: double and integer addition (with
// its overflow check) and sum.  Both sides allocate a fresh result.
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "builtins/builtins.h"
#include "core/core.h"
#include "eval/eval.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "storage/storage.h"
#include "db/db.h"

namespace {

constexpr long kN = 10'000'000;

evaluator_record *engine() { return kelb_bench::start_engine(); }

// Two operands of kN elements bound in frame 1, so every call makes a new
// result, and the argument list of the call.
struct operands {
    s_object *x, *y, *args;
};

// The operands and their argument list are allocated in the constant frame because the timed loops
// clear frame 1 after every call. The caller's frame is put back before returning.
operands make_operands(long mode, evaluator_record *ev) {
    long previous = set_alloc(CONSTANT_FRAME, ev);
    operands o;
    o.x = alcvec(mode, kN, ev);
    o.y = alcvec(mode, kN, ev);
    for (long i = 0; i < kN; i++) {
        if (mode == S_MODE_DOUBLE) {
            o.x->value.Double[i] = 0.5 * static_cast<double>(i);
            o.y->value.Double[i] = 1.0 + static_cast<double>(i % 97);
        } else {
            // Sums stay far from the integer limit: the largest possible is 99999 + 976 = 100975.
            // Element 200001, for example, holds 1 and 693, which add to 694. The overflow check
            // is therefore timed without ever finding an overflow.
            o.x->value.Long[i] = static_cast<int32_t>(i % 100000);
            o.y->value.Long[i] = static_cast<int32_t>(i % 977);
        }
    }
    set_perm_ref(o.x, cons_frame, ev);
    set_perm_ref(o.y, cons_frame, ev);
    o.args = alcvec(S_MODE_LIST, 2, ev);
    o.args->value.tree[0] = o.x;
    o.args->value.tree[1] = o.y;
    set_alloc(previous, ev);
    return o;
}

void EngineAddDouble(benchmark::State &state) {
    evaluator_record *ev = engine();
    // The library may enter this function several times while it settles on an iteration count;
    // static makes the vectors once. Every row has its own pair, though, and keeps it: 160 MB for
    // a double row and 80 MB for an integer one, about 960 MB when all eight rows run in one
    // process.
    static operands o = make_operands(S_MODE_DOUBLE, ev);
    for (auto _ : state) {
        // S_do_op learns the operation from this field of the shared record, not from its
        // arguments, so it is set right before the call.
        ev->internal_index = OP_ADD;
        s_object *r = S_do_op(nullptr, o.args, ev);
        benchmark::DoNotOptimize(r->value.Double[kN - 1]);
        // Clearing frame 1 drops the result, so it must follow the last read of r; without it 80
        // MB would pile up per pass. set_alloc then makes frame 1 current again for the next
        // result. Both calls are timed, as is the delete in the direct row.
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineAddDouble)->Unit(benchmark::kMillisecond);

void DirectAddDouble(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_DOUBLE, ev);
    const double *x = o.x->value.Double, *y = o.y->value.Double;
    for (auto _ : state) {
        // new double[kN] leaves the elements uninitialised, so the pass does not pay for a zero
        // fill. The pointer frees the array at the end of the pass, which keeps allocation and
        // release inside the timing, as on the engine side.
        std::unique_ptr<double[]> r(new double[kN]);
        for (long i = 0; i < kN; i++) r[i] = x[i] + y[i];
        benchmark::DoNotOptimize(r[kN - 1]);
    }
}
BENCHMARK(DirectAddDouble)->Unit(benchmark::kMillisecond);

void EngineAddInteger(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_INT, ev);
    for (auto _ : state) {
        ev->internal_index = OP_ADD;
        s_object *r = S_do_op(nullptr, o.args, ev);
        benchmark::DoNotOptimize(r->value.Long[kN - 1]);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineAddInteger)->Unit(benchmark::kMillisecond);

// The plain loop with no NA or overflow test at all.
void DirectAddInteger(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_INT, ev);
    const int32_t *x = o.x->value.Long, *y = o.y->value.Long;
    for (auto _ : state) {
        std::unique_ptr<int32_t[]> r(new int32_t[kN]);
        // Signed overflow would be undefined here; the ranges chosen in make_operands keep it from
        // happening.
        for (long i = 0; i < kN; i++) r[i] = x[i] + y[i];
        benchmark::DoNotOptimize(r[kN - 1]);
    }
}
BENCHMARK(DirectAddInteger)->Unit(benchmark::kMillisecond);

void EngineSumDouble(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_DOUBLE, ev);
    long previous = set_alloc(CONSTANT_FRAME, ev);
    // The list is built in the constant frame, since clear_alloc(1) in the loop would otherwise
    // take it away after the first pass. Its slots are filled again on later entries with the same
    // two pointers, which does no harm.
    static s_object *args = alcvec(S_MODE_LIST, 2, ev);
    args->value.tree[0] = o.x;
    args->value.tree[1] = blt_in_FALSE;
    set_alloc(previous, ev);
    for (auto _ : state) {
        ev->internal_index = 116;
        s_object *r = do_summary(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[0]);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineSumDouble)->Unit(benchmark::kMillisecond);

void DirectSumDouble(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_DOUBLE, ev);
    const double *x = o.x->value.Double;
    for (auto _ : state) {
        double s = 0;
        // Under strict floating-point rules the additions must keep their order, so the compiler
        // cannot split this sum into parallel lanes as it can the integer one.
        for (long i = 0; i < kN; i++) s += x[i];
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(DirectSumDouble)->Unit(benchmark::kMillisecond);

void EngineSumInteger(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_INT, ev);
    long previous = set_alloc(CONSTANT_FRAME, ev);
    static s_object *args = alcvec(S_MODE_LIST, 2, ev);
    args->value.tree[0] = o.x;
    args->value.tree[1] = blt_in_FALSE;
    set_alloc(previous, ev);
    for (auto _ : state) {
        ev->internal_index = 116;
        s_object *r = do_summary(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Long[0]);
        clear_alloc(1, ev);
        set_alloc(1, ev);
    }
}
BENCHMARK(EngineSumInteger)->Unit(benchmark::kMillisecond);

void DirectSumInteger(benchmark::State &state) {
    evaluator_record *ev = engine();
    static operands o = make_operands(S_MODE_INT, ev);
    const int32_t *x = o.x->value.Long;
    for (auto _ : state) {
        // The accumulator has to be 64 bits wide: the values 0 to 99999 add to 4999950000, and the
        // vector holds that cycle 100 times, giving 499995000000.
        int64_t s = 0;
        for (long i = 0; i < kN; i++) s += x[i];
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(DirectSumInteger)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
