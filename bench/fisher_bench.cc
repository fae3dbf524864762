// Speed of Fisher's exact test by the network: two 5 x 5 tables of total 79
// (the sparse one needs a million past entries) in exact and hybrid mode, and a 3 x 4 table of total 30 beside a direct
// enumeration of every table with its margins (the peer).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" void dfishexact_(int32_t *table, int32_t *nrow, int32_t *ncol, double *pre, int32_t *base,
                            int32_t *hash, int32_t *capacity, int32_t *hybrid, int32_t *keys,
                            int32_t *heads, int32_t *links, int32_t *counts, double *values,
                            int32_t *code);

namespace {

// By columns.
const std::vector<int32_t> t5x5 = {3, 1, 2, 4, 2, 2, 4, 3, 1, 5, 4, 3, 1, 5, 3,
                                   5, 2, 4, 2, 4, 2, 5, 3, 3, 6};
const std::vector<int32_t> t5x5sparse = {5, 7, 2, 2, 0, 3, 2, 5, 2, 6, 0, 5, 4,
                                         2, 3, 4, 0, 2, 5, 0, 6, 4, 8, 1, 1};
const std::vector<int32_t> t3x4 = {4, 1, 2, 2, 5, 1, 1, 3, 4, 3, 2, 2};

// The work tables are made once: the routine initialises what it uses.
struct work {
    // Declared before the vectors, since members are initialised in declaration order and the
    // sizes come from these: 40022 for keys and heads, 2000000 for the others.
    int32_t hash = 20011, capacity = 1000000;
    std::vector<int32_t> keys, heads, links, counts;
    std::vector<double> values;
    work()
        : keys(2 * hash), heads(2 * hash), links(2 * capacity), counts(2 * capacity),
          values(2 * capacity) {}
};

// table is taken by value because the routine gets a writable pointer; the constant tables stay as
// they are for the next pass. A non-zero code gives -1, which no probability can be.
double network(work &w, std::vector<int32_t> table, int32_t nrow, int32_t ncol, int32_t hybrid) {
    int32_t base = 0, code = 0;
    double p = 0;
    dfishexact_(table.data(), &nrow, &ncol, &p, &base, &w.hash, &w.capacity, &hybrid, w.keys.data(),
                w.heads.data(), w.links.data(), w.counts.data(), w.values.data(), &code);
    return code == 0 ? p : -1;
}

// Every table with the margins of a 3-row table, column by column.
struct enumeration {
    int ncol;
    std::vector<int> cols;
    // obs is the log weight of the observed table; hit and total add up weights relative to it.
    double obs, hit = 0, total = 0;
    // r0 to r2 are what the rows still have to place from column j on, and logw sums the minus log
    // factorials of the cells already set.
    void walk(int j, int r0, int r1, int r2, double logw) {
        // The last column has no freedom: its cells are the row remainders, which sum to its total
        // because both margins have the same sum.
        if (j == ncol - 1) {
            double w = logw - std::lgamma(r0 + 1.0) - std::lgamma(r1 + 1.0) - std::lgamma(r2 + 1.0);
            double e = std::exp(w - obs);
            total += e;
            // obs is negative for t3x4, so the factor lifts the limit slightly and tables tied
            // with the observed one count despite rounding: obs is about -17.5 and the limit about
            // 1.75e-6 above it.
            if (w <= obs * (1 - 1e-7)) hit += e;
            return;
        }
        for (int a = 0; a <= std::min(r0, cols[j]); a++)
            for (int b = 0; b <= std::min(r1, cols[j] - a); b++) {
                // The first column of t3x4 sums to 7, so a = 4 and b = 1 force c = 2 and leave row
                // remainders of 6, 10 and 7.
                int c = cols[j] - a - b;
                if (c > r2) continue;
                walk(j + 1, r0 - a, r1 - b, r2 - c,
                     logw - std::lgamma(a + 1.0) - std::lgamma(b + 1.0) - std::lgamma(c + 1.0));
            }
    }
};

double enumerate3(const std::vector<int32_t> &t, int ncol) {
    enumeration e{ncol, std::vector<int>(ncol), 0};
    int r[3] = {0, 0, 0};
    for (int j = 0; j < ncol; j++)
        for (int i = 0; i < 3; i++) e.cols[j] += t[i + 3 * j], r[i] += t[i + 3 * j];
    // The margin factorials are left out: they are the same for every table visited and cancel in
    // hit / total.
    for (int32_t v : t) e.obs -= std::lgamma(v + 1.0);
    e.walk(0, r[0], r[1], r[2], 0);
    return e.hit / e.total;
}

void BM_Network5x5Total79(benchmark::State &state) {
    // Made outside the loop so that allocating the tables is not timed.
    work w;
    for (auto _ : state) benchmark::DoNotOptimize(network(w, t5x5, 5, 5, 0));
}
BENCHMARK(BM_Network5x5Total79)->Unit(benchmark::kMillisecond);

void BM_Network5x5Total79Hybrid(benchmark::State &state) {
    work w;
    for (auto _ : state) benchmark::DoNotOptimize(network(w, t5x5, 5, 5, 1));
}
BENCHMARK(BM_Network5x5Total79Hybrid)->Unit(benchmark::kMillisecond);

void BM_NetworkSparse5x5Total79(benchmark::State &state) {
    work w;
    for (auto _ : state) benchmark::DoNotOptimize(network(w, t5x5sparse, 5, 5, 0));
}
// Fixed at one pass instead of a count chosen by the library.
BENCHMARK(BM_NetworkSparse5x5Total79)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NetworkSparse5x5Total79Hybrid(benchmark::State &state) {
    work w;
    for (auto _ : state) benchmark::DoNotOptimize(network(w, t5x5sparse, 5, 5, 1));
}
BENCHMARK(BM_NetworkSparse5x5Total79Hybrid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Network3x4Total30(benchmark::State &state) {
    work w;
    for (auto _ : state) benchmark::DoNotOptimize(network(w, t3x4, 3, 4, 0));
}
BENCHMARK(BM_Network3x4Total30)->Unit(benchmark::kMillisecond);

void BM_Enumeration3x4Total30(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(enumerate3(t3x4, 4));
}
BENCHMARK(BM_Enumeration3x4Total30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
