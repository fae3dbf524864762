// By-reference entries of the Fisher network's node and bound routines, for
// S code (.Fortran) and compiled callers: every argument by address, vector
// positions, levels and record indices counted from 1.  They work over the
// routines the network itself uses, on one log table F[i] = log i! and
// G[i] = log i for i up to 200 (so no total may pass 200), and, like those,
// check nothing.
#include <S.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerical/elementary/elementary.h"
#include "stats/distributions/distributions_state.h"
#include "stats/distributions/fisher_bounds.h"
#include "stats/distributions/fisher_network.h"

namespace {

constexpr int max_total = 200;  // the reach of the log tables
// Records of the candidate table of dfexllastr_ and entries of a level of
// the vector stacks of dfexreduce_ and dfexrevise_.
constexpr int max_records = 400;
constexpr int level_size = fisher::max_dim;

struct log_tables {
    const double *F, *G;
};

log_tables logs() {
    distributions_state &st = distributions_st();
    if (!st.fisher_logs_made) {
        for (int i = 1; i <= max_total; i++) {
            double arg = i + 1.0;
            st.fisher_F[i] = vexallgamma_(&arg);
            st.fisher_G[i] = std::log(static_cast<double>(i));
        }
        st.fisher_logs_made = true;
    }
    return {st.fisher_F, st.fisher_G};
}

}  // namespace

extern "C" {

// The sort of a node's totals: out descending, count the positive entries.
S_EXPORT void dfexsort_(int32_t *x, int32_t *out, int32_t *n, int32_t *count) {
    int m;
    fisher::dfexsort_(x, out, *n, &m);
    *count = m;
}

// The daughter arcs of a node (totals s, n rows) for a column of total ck:
// rem the remainder, Lx = F[ck] - sum F[x_i]; first 1 asks for the first arc
// and is cleared, done becomes 1 after the last.
S_EXPORT void dfexgenr_(int32_t *rem, int32_t *s, int32_t *ck, int32_t *n, int32_t *first, int32_t *done,
                        double *Lx) {
    int f = *first, d = 0;
    fisher::dfexgenr_(logs().F, rem, s, *ck, *n, &f, &d, Lx);
    *first = f;
    *done = d;
}

// The hybrid test on the remaining subtable (rows r, n entries; columns c,
// kk entries; total N) for a past value V with remainder share Lrem: flag 1
// and the chi-square probability in pv when Cochran's conditions hold, else
// flag 0.
S_EXPORT void dfexhybrid_(int32_t *r, int32_t *n, int32_t *c, int32_t *kk, int32_t *N, double *obs, double *V,
                          double *Lrem, int32_t *flag, double *pv) {
    *flag = fisher::dfexhybrid_(logs().G, r, *n, c, *kk, *N, *obs, *V, *Lrem, pv) ? 1 : 0;
}

// val = val - the smallest sum F[y] of the subtable (rows r, columns c, both
// descending): greedily, and by the search.
S_EXPORT void dfexmini_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, double *val) {
    fisher::dfexmini_(logs().F, r, c, *n, *kk, *N, val);
}

S_EXPORT void dfexminil_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, double *val) {
    fisher::dfexminil_(logs().F, r, c, *n, *kk, *N, val);
}

// val = val - the largest sum F[y], or 0 once a completion of value 0 is found.
S_EXPORT void dfexmaxi_(int32_t *r, int32_t *c, int32_t *n, int32_t *kk, double *val) {
    fisher::dfexmaxi_(logs().F, r, c, *n, *kk, val);
}

// The balanced-split shortcut: flag 1 and val = val - the balanced sum when
// the split fits, else flag 0.
S_EXPORT void dfexminmal_(int32_t *a, int32_t *b, int32_t *na, int32_t *nb, double *val, int32_t *flag) {
    int f;
    fisher::dfexminmal_(logs().F, a, b, *na, *nb, val, &f);
    *flag = f;
}

S_EXPORT void dfexchange_(int32_t *a, int32_t *b, int32_t *na, int32_t *nb) {
    int x = *na, y = *nb;
    fisher::dfexchange_(a, b, x, y);
    *na = x;
    *nb = y;
}

// One greedy split x(1..kk) of the row total t.
S_EXPORT void dfexlastr_(int32_t *t, int32_t *c, int32_t *n, int32_t *kk, int32_t *x, int32_t *N) {
    fisher::dfexlastr_(*t, c, *n, *kk, x, *N);
}

// The candidate splits of the row total t as records of 10 entries in
// table, cell 1 the rest; first and last index them (at most 400 records).
S_EXPORT void dfexllastr_(int32_t *t, int32_t *c, int32_t *n, int32_t *kk, int32_t *N, int32_t *first,
                          int32_t *last, int32_t *table) {
    std::vector<fisher::split> out, scratch;
    fisher::dfexllastr_(*t, c, *n, *kk, *N, out, scratch);
    int m = std::min(static_cast<int>(out.size()), max_records);
    for (int i = 0; i < m; i++) std::copy(out[i].begin(), out[i].end(), table + level_size * i);
    *first = 1;
    *last = m;
}

// The stack holds levels of 10 entries: level k's vector (count entries)
// is copied to level k + 1 without its entry at position, or with that
// entry replaced by value and re-placed in descending order.
S_EXPORT void dfexreduce_(int32_t *stack, int32_t *position, int32_t *count, int32_t *level) {
    int32_t *from = stack + level_size * (*level - 1);
    fisher::dfexreduce_(from, *position - 1, *count, from + level_size);
}

S_EXPORT void dfexrevise_(int32_t *stack, int32_t *value, int32_t *position, int32_t *count, int32_t *level) {
    int32_t *from = stack + level_size * (*level - 1);
    fisher::dfexrevise_(from, *value, *position - 1, *count, from + level_size);
}

}  // extern "C"
