// Benchmarks of the evaluator: closure calls (frames, matching, lazy
// arguments, popping) and a long for loop with arithmetic through the
// quick .Internal road.
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <cstring>
#include <string>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "db/db.h"
#include "core/core.h"
#include "eval/eval.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "ffi/ffi.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"


namespace {

// The engine brought up as far as evaluation needs, the way start-up does.
evaluator_record *engine() {
    static bool started = false;
    evaluator_record *ev = kelb_bench::start_engine();
    if (started) return ev;
    started = true;
    s_init_state = 1;
    ev->session_db = -1;
    // A program does not export its symbols: the routines are named here.
    s_register_routine("S_do_op", reinterpret_cast<void *>(&S_do_op));
    s_register_routine("S_colon", reinterpret_cast<void *>(&S_colon));
    s_register_routine("S_extract", reinterpret_cast<void *>(&S_extract));
    s_register_routine("S_replace", reinterpret_cast<void *>(&S_replace));
    s_register_routine("S_list", reinterpret_cast<void *>(&S_list));
    return ev;
}

using kelb_bench::end_task;
using kelb_bench::run;

const char *const prelude = R"S(
"+" <- function(e1, e2) .Internal(e1 + e2, "S_do_op", T, 5)
":" <- function(from, to) .Internal(from:to, "S_colon", T, 0)
f <- function(x, y = 2) x
)S";

void BM_ClosureCalls(benchmark::State &state) {
    evaluator_record *ev = engine();
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        s_object *v = run("for (i in 1:100000) f(i)", ev);
        benchmark::DoNotOptimize(v);
        end_task(ev);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClosureCalls)->Unit(benchmark::kMillisecond);

void BM_ForLoopSum(benchmark::State &state) {
    evaluator_record *ev = engine();
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        s_object *v = run("s <- 0; for (i in 1:1000000) s <- s + i; s", ev);
        benchmark::DoNotOptimize(v);
        end_task(ev);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ForLoopSum)->Unit(benchmark::kMillisecond);

// A list grown by one element a round, its length read each round; the
// time per element stays flat when neither the read nor the growth walks
// the list (side_by_side.py runs the same work in CPython).
void BM_ListAppend(benchmark::State &state) {
    evaluator_record *ev = engine();
    std::string work = "grow <- function(n) { l <- list(); for (i in 1:n) l[[length(l) + 1]] <- i; 0 }; grow(" +
                       std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        run("length <- function(x) .Internal(length(x), \"S_extract\", T, 6)\n"
            "list <- function(...) .Internal(list(...), \"S_list\", T, 1)", ev);
        s_object *v = run(work, ev);
        benchmark::DoNotOptimize(v);
        end_task(ev);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every element of a list read by its index: flat per element when a read
// does not walk the list.
void BM_ListRead(benchmark::State &state) {
    evaluator_record *ev = engine();
    std::string work = "total <- function(n) { l <- list(); for (i in 1:n) l[[i]] <- i; s <- 0; "
                       "for (i in 1:n) s <- s + l[[i]]; s }; total(" + std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        run("list <- function(...) .Internal(list(...), \"S_list\", T, 1)\n"
            "\"[[\" <- function(x, ...) .Internal(x[[...]], \"S_extract\", T, 3)", ev);
        s_object *v = run(work, ev);
        benchmark::DoNotOptimize(v);
        end_task(ev);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
