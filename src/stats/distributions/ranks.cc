// Exact null distributions of the rank tests: counts of the Wilcoxon rank
// sum (memoised per pair of sample sizes for the life of the engine) and
// the distribution function of the signed-rank statistic.
#include <S.h>

#include <cmath>

#include "core/core.h"
#include "core/evaluator.h"
#include "stats/distributions/distributions_state.h"
#include "storage/storage.h"

namespace {

// The memo tables (distributions_state) hold the counts of the Mann-Whitney value
// for the lower half only, the upper half by symmetry.

// The number of ways to choose the ranks of the n-sample among 1..m+n with
// sum k.  Sizes must be 0 to 49 (the callers check).
double compute(rank_memo_table &memo, int m, int n, int k) {
    int c = m * n / 2 + 1;
    int u = k - n * (n + 1) / 2;
    if (u < 0 || u > m * n) return 0;
    if (u >= c) u = m * n - u;
    double *&entry = m >= n ? memo[m][n] : memo[n][m];
    if (!entry) {
        double *v = static_cast<double *>(S_ok_calloc(c, sizeof(double), S_evaluator));
        for (int i = 0; i < c; i++) v[i] = -1;
        entry = v;
    }
    if (entry[u] < 0) {
        double count;
        if (m == 0) count = u == 0 ? 1 : 0;
        else if (n == 0) count = k == 0 ? 1 : 0;
        else count = compute(memo, m - 1, n, k) + compute(memo, m, n - 1, k - m - n);
        entry[u] = count;
    }
    return entry[u];
}

bool size_ok(int s) { return s >= 0 && s < rank_memo_sizes; }

}  // namespace

extern "C" {

S_EXPORT void mw(int32_t *m, int32_t *n, double *out, int32_t *kmin, int32_t *kmax) {
    long count = static_cast<long>(*kmax) - *kmin + 1;
    if (!size_ok(*m) || !size_ok(*n) || *kmin < 0 || count < 0) s_error(S_evaluator, "Error in mw");
    for (long i = 0; i < count; i++) out[i] = compute(distributions_st().mw_memo, *m, *n, static_cast<int>(*kmin + i));
}

// Sizes outside the memo table (negative, or 50 and more) are refused
// rather than indexed.
S_EXPORT void fwilcox(int32_t *q, int32_t *len, int32_t *m, int32_t *n, double *out) {
    for (long i = 0; i < *len; i++)
        if (!size_ok(m[i]) || !size_ok(n[i])) s_error(S_evaluator, "Error in fwilcox: sample sizes must be 0 to 49");
    for (long i = 0; i < *len; i++) out[i] = compute(distributions_st().fwilcox_memo, m[i], n[i], q[i]);
}

S_EXPORT void psignrank(int32_t *n, double *p) {
    long nn = *n, total = nn * (nn + 1) / 2;
    p[0] = 1;
    for (long i = 1; i <= nn; i++, check_signals(S_evaluator))
        for (long k = i * (i + 1) / 2; k >= i; k--) p[k] += p[k - i];
    for (long k = 1; k <= total; k++) p[k] += p[k - 1];
    double scale = std::pow(2.0, static_cast<double>(nn));
    for (long k = 0; k <= total; k++) p[k] /= scale;
}

}  // extern "C"
