// The node routines of the Fisher network: the sort of a node's totals, the
// daughter arcs of a node one by one, and the chi-square test that may stand
// for the enumeration below a node in hybrid mode.  F and G are the log
// tables of the network, F[i] = log i! and G[i] = log i.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/fisher_network.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

namespace fisher {

// Stable insertion sort of x[0..n-1] into out, largest first; *count is the
// index (from 1) of the last positive entry, the number of positive ones.
void dfexsort_(const int *x, int *out, int n, int *count);

// The daughter arcs of a node with row totals s[0..n-1] for a column of
// total ck: every x with sum ck and 0 <= x_i <= s_i, in decreasing
// lexicographic order, the first taking as much as it can from row 1 on.
// Each call leaves the daughter's remainder s_i - x_i in rem and
// F[ck] - sum F[x_i] in *Lx.  *first = 1 asks for the first arc and is
// cleared; *done becomes 1 when there is no further arc, rem then holding
// the last one.
void dfexgenr_(const double *F, int *rem, const int *s, int ck, int n, int *first, int *done, double *Lx);

// Cochran's conditions on the remaining subtable with rows r[0..n-1] and
// columns c[0..kk-1] of total N (no expected count below 1, fewer than 20
// percent below 5).  When they hold, returns true and sets *pv to the
// chi-square probability that the rest of a path of past value V reaches the
// observed value obs, Lrem being the remainder's share of the table's value;
// otherwise returns false and leaves *pv alone.
bool dfexhybrid_(const double *G, const int *r, int n, const int *c, int kk, int N, double obs, double V,
                 double Lrem, double *pv);

}  // namespace fisher
