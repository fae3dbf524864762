// Benchmarks of the compiled-code calls from S: .Call of a routine handing
// back its argument and .C of a routine scaling a 1000-element vector, each
// beside the same loop without the call and the same calls made directly.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "bench_engine.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "eval/eval.h"
#include "session/session.h"
#include "ffi/ffi.h"
#include "language/language.h"
#include "storage/storage.h"

#include "builtins/builtins.h"

extern "C" s_object *S_interface(s_object *, s_object *, evaluator_record *);

namespace {

using identity_fn = void *(*)(void *);
using scale_fn = void (*)(double *, int *, double *);

// The initialiser runs once and its result is kept, so a null from a failed dlopen is kept too and
// not tried again.
void *test_library() {
    static void *handle = [] {
        void *h = dlopen(KELB_TEST_LIB_C, RTLD_NOW | RTLD_LOCAL);
        if (h) open_library_handle(h, KELB_TEST_LIB_C);
        return h;
    }();
    return handle;
}

evaluator_record *engine() {
    static bool started = false;
    evaluator_record *ev = kelb_bench::start_engine();
    if (started) return ev;
    started = true;
    s_init_state = 1;
    ev->session_db = -1;
    // These names must match the strings in the prelude's .Internal calls.
    s_register_routine("S_do_op", reinterpret_cast<void *>(&S_do_op));
    s_register_routine("S_colon", reinterpret_cast<void *>(&S_colon));
    s_register_routine("S_interface", reinterpret_cast<void *>(&S_interface));
    test_library();
    return ev;
}

void end_task(evaluator_record *ev) {
    if (ev->perm_assign_table) name_table_clear(ev->perm_assign_table);
    ev->running = 0;
    clear_alloc(CONSTANT_FRAME, ev);
    ev->cur_frame = 0;
    set_alloc(1, ev);
}

// A text with no expressions gives S_void. The caller uses the value before end_task clears the
// evaluation storage.
s_object *run(const std::string &text, evaluator_record *ev) {
    s_object *e = parse_text(text, ev);
    s_object *v = S_void;
    for (long i = 0; i < e->length; i++) v = eval(e->value.tree[i], ev);
    return v;
}

// The operators come first because the assignments under them use : and *. x holds 0.5 to 500 in
// steps of 0.5; n and f are one-element vectors, 1000 and 1, the length and factor handed to
// ff_scale.
const char *const prelude = R"S(
":" <- function(from, to) .Internal(from:to, "S_colon", T, 0)
"*" <- function(e1, e2) .Internal(e1 * e2, "S_do_op", T, 4)
.C <- function(NAME, ..., NAOK = F, specialsok = F, COPY = NULL, CLASSES = NULL)
	.Internal(.C(NAME, ..., NAOK, specialsok, COPY, CLASSES), "S_interface", T, 2)
x <- 1:1000 * 0.5
n <- 1000:1000
f <- 1:1 * 1.0
)S";

// An iteration's time takes in the parsing, the prelude and the clean-up as well as the loop. The
// prelude runs again each time because end_task drops its assignments. calls only sets the
// reported rate and must equal the count written in the loop text.
void in_task(benchmark::State &state, const char *loop, long calls) {
    evaluator_record *ev = engine();
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        benchmark::DoNotOptimize(run(loop, ev));
        end_task(ev);
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

// 10^6 .Call of ff_identity, and the same loop without the call.
void BM_DotCall(benchmark::State &state) {
    in_task(state, "for (i in 1:1000000) .Call(\"ff_identity\", x)", 1000000);
}
// Same prelude and iteration count as BM_DotCall, so the difference between the two times is the
// cost of the calls.
void BM_DotCallLoopAlone(benchmark::State &state) {
    in_task(state, "for (i in 1:1000000) x", 1000000);
}
// The pointer is looked up before timing starts, so a pass is 10^6 bare calls, matching the item
// count of BM_DotCall.
void BM_DirectIdentity(benchmark::State &state) {
    auto fn = reinterpret_cast<identity_fn>(dlsym(test_library(), "ff_identity"));
    double x[1000] = {};
    for (auto _ : state)
        for (long i = 0; i < 1000000; i++) benchmark::DoNotOptimize(fn(x));
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// 10^5 .C of ff_scale on 1000 doubles, and the same loop without the call.
void BM_DotC(benchmark::State &state) {
    in_task(state, "for (i in 1:100000) .C(\"ff_scale\", x, n, f)", 100000);
}
void BM_DotCLoopAlone(benchmark::State &state) {
    in_task(state, "for (i in 1:100000) x", 100000);
}
void BM_DirectScale(benchmark::State &state) {
    auto fn = reinterpret_cast<scale_fn>(dlsym(test_library(), "ff_scale"));
    std::vector<double> x(1000, 0.5);
    int n = 1000;
    // A factor of 1 keeps the values at 0.5 however often the vector is scaled in place.
    double f = 1.0;
    for (auto _ : state)
        for (long i = 0; i < 100000; i++) {
            fn(x.data(), &n, &f);
            // Makes the compiler treat the stored elements as read, so the writes cannot be
            // dropped between calls.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_DotCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotCallLoopAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectIdentity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotCLoopAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectScale)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
