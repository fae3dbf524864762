// Speed of the BLAS dispatch: dgemm_ of two 1000 by 1000 doubles through
// the engine's entry point on the optimised path, the optimised library's
// dgemm_ called directly, and the entry point on the reference path.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerical/linpack/linpack.h"

namespace {

constexpr int kN = 1000;

struct matrices {
    std::vector<double> a, b, c;
    matrices() : a(kN * kN), b(kN * kN), c(kN * kN) {
        // a cycles through 17 values from -2 to 2 and b through 13 from -3 to 3: i = 16 gives 16 *
        // 0.25 - 2 = 2 for a, and i = 17 is back at -2.
        for (int i = 0; i < kN * kN; i++) a[i] = (i % 17) * 0.25 - 2, b[i] = (i % 13) * 0.5 - 3;
    }
};

using dgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *,
                          const double *, const double *, const int *, const double *,
                          const int *, const double *, double *, const int *, size_t, size_t);

// path picks the side dgemm_ dispatches to; with direct set, the loop goes round the dispatch
// through the pointer read from row 1 of the table.
void run(benchmark::State &state, int path, bool direct) {
    blas_tables *t = blas_load();
    int flag = path;
    setmkl_(&flag);
    auto vendor = reinterpret_cast<dgemm_fn>(t->routine[1][static_cast<int>(blas_id::dgemm_)]);
    matrices m;
    const int n = kN;
    // With beta 0 the product overwrites c, so no iteration depends on the one before.
    double alpha = 1, beta = 0;
    for (auto _ : state) {
        if (direct)
            vendor("N", "N", &n, &n, &n, &alpha, m.a.data(), &n, m.b.data(), &n, &beta,
                   m.c.data(), &n, 1, 1);
        else
            dgemm_("N", "N", &n, &n, &n, &alpha, m.a.data(), &n, m.b.data(), &n, &beta,
                   m.c.data(), &n, 1, 1);
        benchmark::DoNotOptimize(m.c.data());
    }
}

void BM_DgemmDispatchOptimised(benchmark::State &s) { run(s, 1, false); }
void BM_DgemmOpenBlasDirect(benchmark::State &s) { run(s, 1, true); }
void BM_DgemmDispatchReference(benchmark::State &s) { run(s, 0, false); }

// Wall-clock time is reported, as the main thread's CPU time would leave out work a BLAS library
// does on other threads.
BENCHMARK(BM_DgemmDispatchOptimised)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgemmOpenBlasDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgemmDispatchReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
