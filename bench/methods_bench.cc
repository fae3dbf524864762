// Benchmarks of method dispatch: 10^5 calls of a generic function whose
// two-argument method is found in its table (the exact signature), beside
// 10^5 calls of a plain closure with the same arguments and body.
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <string>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "eval/eval.h"
#include "session/session.h"
#include "ffi/ffi.h"
#include "language/language.h"
#include "storage/storage.h"

#include "builtins/builtins.h"

namespace {

s_object *methods_object = nullptr;  // M#g, served as the session meta data

// Names other than M#g give null, and the database number is ignored. exists_meta asks this same
// function, so the two answers cannot disagree.
s_object *read_meta(const char *name, long, evaluator_record *) {
    return std::string(name) == "M#g" ? methods_object : nullptr;
}
int exists_meta(const char *name, long db, evaluator_record *ev) { return read_meta(name, db, ev) ? 1 : 0; }
class_meta_db describe_meta(long, evaluator_record *) { return {"bench", 0, {1, 1}}; }

using kelb_bench::run;

// Elements point at the text held by the name that make_name returns, with no copy made here. The
// vector itself goes into the allocation frame current at the call.
s_object *strings(std::initializer_list<const char *> texts, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
    long i = 0;
    for (const char *t : texts) v->value.String[i++] = make_name(t, ev)->value.Char;
    return v;
}

// The setup after the guard runs once per process, though both rows call this. The two routines
// are registered under the strings that the prelude passes to .Internal and .Call, so a renaming
// must be made in both places.
evaluator_record *engine() {
    static bool started = false;
    evaluator_record *ev = kelb_bench::start_engine();
    if (started) return ev;
    started = true;
    s_init_state = 1;
    ev->session_db = -1;
    s_register_routine("S_colon", reinterpret_cast<void *>(&S_colon));
    s_register_routine("S_c_use_method", reinterpret_cast<void *>(&S_c_use_method));
    return ev;
}

// The colon operator is defined here because the timed loops need it for 1:100000. The body of g
// is nothing but the dispatch call, and its method has the same body as f, so the two rows differ
// by the dispatch.
const char *const prelude = R"S(
":" <- function(from, to) .Internal(from:to, "S_colon", T, 0)
standardGeneric <- function(f) .Call("S_c_use_method", f)
f <- function(x, y) x
g <- function(x, y) .Call("S_c_use_method", "g")
)S";

// The session's meta data holds M#g: one method for ("integer", "integer").
void install_generic(evaluator_record *ev) {
    // What is allocated from here to the end of the function goes to the constant frame.
    // methods_object is a plain C++ global that read_meta hands out later, during the loop, so its
    // parts have to outlive this call.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    // Slot 0 holds argument positions 1 and 2, slot 1 their classes and slot 3 their names; the
    // definition at index 0 of defs belongs to that one signature. A call g(5, 5) from the loop
    // has two integers and so matches it exactly.
    s_object *positions = alcvec(S_MODE_INT, 2, ev);
    positions->value.Long[0] = 1;
    positions->value.Long[1] = 2;
    s_object *sigs = alcvec(S_MODE_LIST, 4, ev);
    sigs->value.tree[0] = positions;
    sigs->value.tree[1] = strings({"integer", "integer"}, ev);
    sigs->value.tree[2] = blt_in_NULL;
    sigs->value.tree[3] = strings({"x", "y"}, ev);
    s_object *defs = alcvec(S_MODE_LIST, 1, ev);
    defs->value.tree[0] = run("function(x, y) x", ev);
    methods_object = alcvec(S_MODE_LIST, 10, ev);
    // Slots 2 to 5 and 9 keep this NULL; the others are filled below.
    for (long i = 0; i < 10; i++) methods_object->value.tree[i] = blt_in_NULL;
    methods_object->value.tree[0] = sigs;
    methods_object->value.tree[1] = defs;
    methods_object->value.tree[6] = strings({"g"}, ev);
    methods_object->value.tree[7] = run("function(x, y) .Call(\"S_c_use_method\", \"g\")", ev);
    methods_object->value.tree[8] = strings({""}, ev);
    methods_object->Class = s_methodsGeneric_class();
    upcalls().meta_read = read_meta;
    upcalls().meta_exists = exists_meta;
    upcalls().meta_describe = describe_meta;
    ev->session_meta_db = 0;
    if (!ev->generics) ev->generics = name_table_alloc(50, 3, CONSTANT_FRAME, ev);
    // g is entered with the pending marker instead of a finished table, and the two cached fields
    // are cleared, so an iteration does not start from the generic remembered by the one before.
    name_enter(make_name("g", ev), ev->generics, -1, generic_pending_marker(), ev);
    ev->cached_generic = nullptr;
    ev->cached_generic_name = nullptr;
}

using kelb_bench::end_task;

// The order matters: eval_init comes before the first run, and the prelude defines g before the
// loop calls it. Setup and end_task are inside the timed region, but both rows pay for them, the
// plain one included, so compare the difference between rows and not only the totals.
void calls(benchmark::State &state, const char *loop) {
    evaluator_record *ev = engine();
    for (auto _ : state) {
        eval_init(ev);
        run(prelude, ev);
        install_generic(ev);
        s_object *v = run(loop, ev);
        benchmark::DoNotOptimize(v);
        end_task(ev);
    }
    // The factor repeats the loop bound written in the two S strings below; change them together
    // or the rate is wrong.
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_PlainClosureCalls(benchmark::State &state) { calls(state, "for (i in 1:100000) f(i, i)"); }
void BM_GenericCallsCachedMethod(benchmark::State &state) { calls(state, "for (i in 1:100000) g(i, i)"); }

BENCHMARK(BM_PlainClosureCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericCallsCachedMethod)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
