// Speed of the numerical library against the optimised BLAS called
// directly: the crossproduct a'a of a 2000 by 500 matrix by dcrossp1_ (the
// engine's dsyrk_ entry and the triangle copy) beside OpenBLAS dsyrk and
// dgemm; and the least-squares fit dqrls_ of 10^5 by 10 on both BLAS paths.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerical/linpack/linpack.h"
#include "numerical/linear_algebra/linear_algebra.h"

namespace {

constexpr int kRows = 2000, kCols = 500;

// The sequence is fixed, so runs and rows work on the same numbers, which lie from -0.5 up to just
// below 0.5 and repeat every 1009 elements. Element 1 is 7919 % 1009 = 856, giving 856 / 1009 -
// 0.5, about 0.348. The index is long because 1100000 * 7919 is about 8.7 * 10^9, beyond a 32-bit
// int.
std::vector<double> filled(long n) {
    std::vector<double> v(n);
    for (long i = 0; i < n; i++) v[i] = ((i * 7919) % 1009) / 1009.0 - 0.5;
    return v;
}

using dsyrk_fn = void (*)(const char *, const char *, const int *, const int *, const double *,
                          const double *, const int *, const double *, double *, const int *,
                          size_t, size_t);
using dgemm_fn = void (*)(const char *, const char *, const int *, const int *, const int *,
                          const double *, const double *, const int *, const double *,
                          const int *, const double *, double *, const int *, size_t, size_t);

void crossprod(benchmark::State &state, int mode) {
    blas_tables *t = blas_load();
    int flag = 1;
    setmkl_(&flag);
    std::vector<double> a = filled(static_cast<long>(kRows) * kCols), c(kCols * kCols);
    const int nr = kRows, nc = kCols;
    const double one = 1, zero = 0;
    // Taking the routine from row 1 of the table calls it without the engine's dispatch, which
    // only mode 0 goes through.
    auto syrk = reinterpret_cast<dsyrk_fn>(t->routine[1][static_cast<int>(blas_id::dsyrk_)]);
    auto gemm = reinterpret_cast<dgemm_fn>(t->routine[1][static_cast<int>(blas_id::dgemm_)]);
    for (auto _ : state) {
        // The three modes do unequal work: dsyrk fills only the lower triangle of the 500 by 500
        // result, while dcrossp1_ and dgemm give the full square. With zero as the second factor
        // the old contents of c do not enter the result, so c needs no reset between passes. The
        // trailing 1, 1 are the hidden Fortran lengths of the two character arguments.
        if (mode == 0) dcrossp1_(a.data(), &nr, c.data(), &nc);
        else if (mode == 1)
            syrk("L", "T", &nc, &nr, &one, a.data(), &nr, &zero, c.data(), &nc, 1, 1);
        else
            gemm("T", "N", &nc, &nc, &nr, &one, a.data(), &nr, a.data(), &nr, &zero, c.data(),
                 &nc, 1, 1);
        benchmark::DoNotOptimize(c.data());
    }
}

void BM_Crossprod_dcrossp1(benchmark::State &s) { crossprod(s, 0); }
void BM_Crossprod_OpenBlasDsyrk(benchmark::State &s) { crossprod(s, 1); }
void BM_Crossprod_OpenBlasDgemm(benchmark::State &s) { crossprod(s, 2); }

void least_squares(benchmark::State &state, int path) {
    blas_load();
    // The path is set again for every row, so a row does not depend on which one ran before it.
    setmkl_(&path);
    const int n = 100000, p = 11, ny = 1;
    std::vector<double> x0 = filled(static_cast<long>(n) * p), y = filled(n);
    // Storage is by column, so the first n elements are column 0, the intercept. That makes p =
    // 11: ten filled columns plus this one.
    for (int i = 0; i < n; i++) x0[i] = 1;
    std::vector<double> x, qraux(p), b(p), rsd(n), qty(n), work(2 * p);
    std::vector<int> jpvt(p);
    int dx[2] = {n, p}, dy[2] = {n, ny}, rank;
    const double tol = 1e-7;
    for (auto _ : state) {
        // The fit leaves its factorization in x and may reorder jpvt, so both are restored before
        // the call. The copy of 1.1 million doubles is part of the measured time on both paths.
        x = x0;
        for (int j = 0; j < p; j++) jpvt[j] = j + 1;
        dqrls_(x.data(), dx, jpvt.data(), qraux.data(), y.data(), dy, b.data(), rsd.data(),
               qty.data(), &tol, work.data(), &rank);
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_Dqrls_Optimised(benchmark::State &s) { least_squares(s, 1); }
void BM_Dqrls_Reference(benchmark::State &s) { least_squares(s, 0); }

BENCHMARK(BM_Crossprod_dcrossp1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crossprod_OpenBlasDsyrk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crossprod_OpenBlasDgemm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dqrls_Optimised)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dqrls_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
