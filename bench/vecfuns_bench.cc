// Speed of the vector built-ins against the obvious standard-library code on
// the same data: order and sort of 10^6 doubles, match of 10^6 values into a
// table of 10^5, paste of 10^5 strings and c() of many small vectors.  Both
// sides make a fresh result.
#include <benchmark/benchmark.h>

#include "bench_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "builtins/builtins.h"
#include "db/db.h"
#include "core/core.h"
#include "eval/eval.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "storage/storage.h"

namespace {

evaluator_record *engine() { return kelb_bench::start_engine(); }

// Permanent objects in the constant frame, so every call copies or makes.
template <typename F>
s_object *permanent(F make, evaluator_record *ev) {
    // The constant frame is current while make() runs, so what it allocates goes there. The
    // previous frame is restored afterwards, which lets calls be nested: an inner call gives the
    // constant frame back to the outer one.
    long previous = set_alloc(CONSTANT_FRAME, ev);
    s_object *x = make();
    set_perm_ref(x, cons_frame, ev);
    set_alloc(previous, ev);
    return x;
}

// The list holds the pointers it is given and copies no element, so the elements have to be
// permanent as well; the callers make them through permanent() or pass built-in constants.
s_object *arglist(std::vector<s_object *> elements, evaluator_record *ev) {
    return permanent([&] {
        s_object *l = alcvec(S_MODE_LIST, static_cast<long>(elements.size()), ev);
        for (size_t i = 0; i < elements.size(); i++) l->value.tree[i] = elements[i];
        return l;
    }, ev);
}

// Called at the end of each iteration, after the result has been read, because the clearing gives
// up what the call left in frame 1. Setting the frame again makes it current for the next call.
void release_frame(evaluator_record *ev) {
    clear_alloc(1, ev);
    set_alloc(1, ev);
}

constexpr long kSort = 1'000'000;

s_object *random_doubles(evaluator_record *ev) {
    // Made once and shared by the order and sort benchmarks on both sides, so none of them may
    // change it. The fixed seed repeats the same data in each run, and the values lie in [0, 1000)
    // with no NaN, which the comparisons of the standard sorts require.
    static s_object *x = permanent([&] {
        s_object *v = alcvec(S_MODE_DOUBLE, kSort, ev);
        std::mt19937_64 gen(42);
        std::uniform_real_distribution<double> u(0, 1000);
        for (long i = 0; i < kSort; i++) v->value.Double[i] = u(gen);
        return v;
    }, ev);
    return x;
}

// ---- order ----

void EngineOrder(benchmark::State &state) {
    evaluator_record *ev = engine();
    s_object *x = random_doubles(ev);
    static s_object *args = arglist({x, permanent([&] { return alcvec(S_MODE_INT, 0, ev); }, ev)}, ev);
    for (auto _ : state) {
        s_object *r = S_sort_list(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Long[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineOrder)->Unit(benchmark::kMillisecond);

void StdStableSortOrder(benchmark::State &state) {
    evaluator_record *ev = engine();
    const double *x = random_doubles(ev)->value.Double;
    for (auto _ : state) {
        std::vector<int32_t> o(kSort);
        // The positions count from 1, hence the a - 1 and b - 1 in the comparison. For x = {3, 1,
        // 2} the order becomes {2, 3, 1}. The stable sort leaves equal values in their original
        // order.
        std::iota(o.begin(), o.end(), 1);
        std::stable_sort(o.begin(), o.end(), [x](int32_t a, int32_t b) { return x[a - 1] < x[b - 1]; });
        benchmark::DoNotOptimize(o[0]);
    }
}
BENCHMARK(StdStableSortOrder)->Unit(benchmark::kMillisecond);

// ---- sort ----

void EngineSort(benchmark::State &state) {
    evaluator_record *ev = engine();
    static s_object *args = arglist({random_doubles(ev)}, ev);
    for (auto _ : state) {
        s_object *r = S_sort_psl(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineSort)->Unit(benchmark::kMillisecond);

void StdSort(benchmark::State &state) {
    evaluator_record *ev = engine();
    const double *x = random_doubles(ev)->value.Double;
    for (auto _ : state) {
        // The copy is part of the timed work: sorting in place would hand sorted data to the next
        // iteration and to the other benchmarks that share x.
        std::vector<double> v(x, x + kSort);
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v[0]);
    }
}
BENCHMARK(StdSort)->Unit(benchmark::kMillisecond);

// ---- match ----

constexpr long kMatchX = 1'000'000, kMatchTable = 100'000;

struct match_data {
    s_object *x, *table, *args;
};

match_data &match_operands(evaluator_record *ev) {
    static match_data d = [&] {
        match_data m;
        std::mt19937 gen(5);
        m.table = permanent([&] {
            s_object *t = alcvec(S_MODE_DOUBLE, kMatchTable, ev);
            // Multiples of 1.5 are exact in binary at this size, so looking up equal values is
            // reliable. The table runs from 0 to 149998.5; x draws from twice as many multiples,
            // so 3.0 is found at position 3 while 225000 is absent.
            for (long i = 0; i < kMatchTable; i++) t->value.Double[i] = static_cast<double>(i) * 1.5;
            return t;
        }, ev);
        m.x = permanent([&] {
            s_object *v = alcvec(S_MODE_DOUBLE, kMatchX, ev);
            // Half of the values are in the table.
            for (long i = 0; i < kMatchX; i++)
                v->value.Double[i] = static_cast<double>(gen() % (2 * kMatchTable)) * 1.5;
            return v;
        }, ev);
        s_object *nomatch = permanent([&] { return alcvec(S_MODE_INT, 1, ev); }, ev);
        s_object *no = permanent([&] { return alcvec(S_MODE_LGL, 1, ev); }, ev);
        // The order of the list is the order of the arguments S_match receives: the values, the
        // table, then the two one-element vectors.
        m.args = arglist({m.x, m.table, nomatch, no}, ev);
        return m;
    }();
    return d;
}

void EngineMatch(benchmark::State &state) {
    evaluator_record *ev = engine();
    match_data &m = match_operands(ev);
    for (auto _ : state) {
        // Set before each call so that every iteration starts from the same value; S_unlist below
        // is called with 1 instead.
        ev->internal_index = 0;
        s_object *r = S_match(nullptr, m.args, ev);
        benchmark::DoNotOptimize(r->value.Long[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineMatch)->Unit(benchmark::kMillisecond);

void StdUnorderedMapMatch(benchmark::State &state) {
    evaluator_record *ev = engine();
    match_data &m = match_operands(ev);
    const double *x = m.x->value.Double, *t = m.table->value.Double;
    for (auto _ : state) {
        // The table is hashed again in each iteration, so the peer's time covers building the
        // lookup as well as using it.
        std::unordered_map<double, int32_t> table;
        // Room for all the keys up front avoids rehashing while they are entered.
        table.reserve(kMatchTable);
        // emplace keeps the entry already there when a key repeats, which gives the first
        // position, as a match should. Positions are stored from 1, leaving 0 free to mean no
        // match in the loop below.
        for (long i = 0; i < kMatchTable; i++) table.emplace(t[i], static_cast<int32_t>(i + 1));
        std::vector<int32_t> r(kMatchX);
        for (long i = 0; i < kMatchX; i++) {
            auto it = table.find(x[i]);
            r[i] = it == table.end() ? 0 : it->second;
        }
        benchmark::DoNotOptimize(r[0]);
    }
}
BENCHMARK(StdUnorderedMapMatch)->Unit(benchmark::kMillisecond);

// ---- paste ----

constexpr long kPaste = 100'000;

// The strings "item0" to "item99999" are built once. Their texts are copied while the constant
// frame is current, like the vector that points to them, and StdStringPaste reads the same texts.
s_object *paste_strings(evaluator_record *ev) {
    static s_object *x = permanent([&] {
        s_object *v = alcvec(S_MODE_CHAR, kPaste, ev);
        for (long i = 0; i < kPaste; i++)
            v->value.String[i] = c_s_cpy(("item" + std::to_string(i)).c_str(), ev);
        return v;
    }, ev);
    return x;
}

void EnginePaste(benchmark::State &state) {
    evaluator_record *ev = engine();
    s_object *sep = permanent([&] {
        s_object *s = alcvec(S_MODE_CHAR, 1, ev);
        s->value.String[0] = c_s_cpy("-", ev);
        return s;
    }, ev);
    // The same "-" object stands in the list twice, which costs nothing as the list only holds
    // pointers. The peer below likewise appends "-" two times.
    static s_object *args = arglist({paste_strings(ev), sep, sep, blt_in_NULL}, ev);
    for (auto _ : state) {
        s_object *r = S_paste(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.String[0]);
        release_frame(ev);
    }
}
BENCHMARK(EnginePaste)->Unit(benchmark::kMillisecond);

void StdStringPaste(benchmark::State &state) {
    evaluator_record *ev = engine();
    s_object *x = paste_strings(ev);
    for (auto _ : state) {
        // New strings in every iteration, so that no buffer from an earlier round is reused.
        std::vector<std::string> r(kPaste);
        for (long i = 0; i < kPaste; i++) {
            // "item7" ends as "item7--". The longest result has 11 characters, which common
            // std::string implementations keep inside the object, so this loop hardly touches the
            // heap beyond the vector itself.
            r[i] = x->value.String[i];
            r[i] += "-";
            r[i] += "-";
        }
        benchmark::DoNotOptimize(r[0].data());
    }
}
BENCHMARK(StdStringPaste)->Unit(benchmark::kMillisecond);

// ---- c() of many small vectors ----

constexpr long kPieces = 100'000, kPiece = 3;

void EngineCombine(benchmark::State &state) {
    evaluator_record *ev = engine();
    // The list has 100,001 elements: the pieces, each an object of its own, and the flag after
    // them. Making them is costly, so it is done once and outside the timing.
    static s_object *args = [&] {
        std::vector<s_object *> pieces;
        for (long i = 0; i < kPieces; i++)
            pieces.push_back(permanent([&] {
                s_object *v = alcvec(S_MODE_DOUBLE, kPiece, ev);
                // Piece 5 holds 5, 6 and 7; StdVectorCombine fills its pieces by the same rule.
                for (long k = 0; k < kPiece; k++) v->value.Double[k] = static_cast<double>(i + k);
                return v;
            }, ev));
        // The flag has to be added after the loop, since it is the last element of the argument
        // list and not a piece to combine.
        pieces.push_back(permanent([&] { return alcvec(S_MODE_LGL, 1, ev); }, ev));  // recursive = F
        return arglist(pieces, ev);
    }();
    for (auto _ : state) {
        ev->internal_index = 1;
        s_object *r = S_unlist(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineCombine)->Unit(benchmark::kMillisecond);

void StdVectorCombine(benchmark::State &state) {
    std::vector<std::vector<double>> pieces(kPieces, std::vector<double>(kPiece));
    for (long i = 0; i < kPieces; i++)
        for (long k = 0; k < kPiece; k++) pieces[i][k] = static_cast<double>(i + k);
    for (auto _ : state) {
        std::vector<double> r;
        // The sizes are summed first, 300,000 in all, so that one reserve suffices and the inserts
        // never move the data already copied.
        size_t total = 0;
        for (auto &p : pieces) total += p.size();
        r.reserve(total);
        for (auto &p : pieces) r.insert(r.end(), p.begin(), p.end());
        benchmark::DoNotOptimize(r[0]);
    }
}
BENCHMARK(StdVectorCombine)->Unit(benchmark::kMillisecond);

// ---- rev() and c() of large vectors ----

constexpr long kLarge = 10'000'000, kBlocks = 100, kBlock = 100'000;

// Every call makes a new permanent vector, so the callers keep theirs through a static argument
// list. The values 1 to n are exact as doubles.
s_object *large_doubles(long n, evaluator_record *ev) {
    return permanent([&] {
        s_object *v = alcvec(S_MODE_DOUBLE, n, ev);
        for (long i = 0; i < n; i++) v->value.Double[i] = static_cast<double>(i + 1);
        return v;
    }, ev);
}

void EngineRevLarge(benchmark::State &state) {
    evaluator_record *ev = engine();
    static s_object *args = arglist({large_doubles(kLarge, ev)}, ev);
    for (auto _ : state) {
        s_object *r = S_rev(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineRevLarge)->Unit(benchmark::kMillisecond);

void StdReverseCopyLarge(benchmark::State &state) {
    std::vector<double> x(kLarge);
    std::iota(x.begin(), x.end(), 1.0);
    for (auto _ : state) {
        // Left uninitialised, as reverse_copy writes every element; the first one becomes 10^7.
        std::unique_ptr<double[]> r(new double[kLarge]);
        std::reverse_copy(x.begin(), x.end(), r.get());
        benchmark::DoNotOptimize(r[0]);
    }
}
BENCHMARK(StdReverseCopyLarge)->Unit(benchmark::kMillisecond);

void EngineCombineLarge(benchmark::State &state) {
    evaluator_record *ev = engine();
    static s_object *args = [&] {
        s_object *v = large_doubles(kBlock, ev);
        // One vector is entered 100 times by pointer, so the source is just 800 KB while the
        // result is 80 MB. The memcpy peer also reads a single block again and again, which keeps
        // the memory traffic of the two sides alike.
        std::vector<s_object *> blocks(kBlocks, v);
        blocks.push_back(permanent([&] { return alcvec(S_MODE_LGL, 1, ev); }, ev));  // recursive = F
        return arglist(blocks, ev);
    }();
    for (auto _ : state) {
        ev->internal_index = 1;
        s_object *r = S_unlist(nullptr, args, ev);
        benchmark::DoNotOptimize(r->value.Double[0]);
        release_frame(ev);
    }
}
BENCHMARK(EngineCombineLarge)->Unit(benchmark::kMillisecond);

void StdMemcpyCombineLarge(benchmark::State &state) {
    std::vector<double> v(kBlock);
    std::iota(v.begin(), v.end(), 1.0);
    for (auto _ : state) {
        std::unique_ptr<double[]> r(new double[kBlocks * kBlock]);
        // Block b begins at element b * kBlock, so block 2 starts at 200,000, and the last one
        // ends exactly at the end of the array.
        for (long b = 0; b < kBlocks; b++) std::memcpy(r.get() + b * kBlock, v.data(), kBlock * sizeof(double));
        benchmark::DoNotOptimize(r[0]);
    }
}
BENCHMARK(StdMemcpyCombineLarge)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
