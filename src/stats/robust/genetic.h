// Least trimmed squares (ltsreg_) and the minimum volume ellipsoid
// (mvegen_) by genetic search over variable-length subsets, their objective
// routines and the random draws they share with other subset searches.
// Every argument by reference, one-based numbers, matrices by columns.
#pragma once
#ifndef KELB_IN_STATS_ROBUST
#error "stats/robust/genetic.h is private to src/stats/robust/: include stats/robust/robust.h"
#endif

#include <S.h>

#include <cstdint>

#include "core/evaluator.h"
#include "stats/distributions/distributions.h"

extern "C" {
// k holds a count c on entry; on return a position 1..c drawn over w(1..c)
// as cumulative probabilities, or with c = 1 uniformly from 1..w(1).
S_EXPORT void sampl1_(int32_t *k, const double *w);
// Sets m more of flags(1..w(1)) to 1, distinct; m is counted down to 0.
S_EXPORT void sampln_(int32_t *m, const double *w, int32_t *flags);
// m in lo..hi (small sizes favoured) and ind(1..m) drawn from 1..n.
S_EXPORT void getrandind_(const int32_t *n, const int32_t *lo, const int32_t *hi, int32_t *ind,
                          int32_t *m);
S_EXPORT void marriage_(const int32_t *pop, const int32_t *hi, const int32_t *npop, const double *csel,
                        const int32_t *size, const double *prob, int32_t *child, int32_t *m,
                        const int32_t *n, const int32_t *lo, int32_t *parents, int32_t *flags);
// Least squares with limited pivoting; b, rsd and qty untouched when the
// rank falls below p.
S_EXPORT void dqrlsg_(double *x, const int32_t *ldx, const int32_t *n, const int32_t *p, int32_t *jpvt,
                      double *qraux, double *y, double *b, double *rsd, double *qty, const double *tol,
                      double *work, int32_t *rank);
S_EXPORT double gtobjlts_(const double *x, const double *y, const int32_t *ind, const int32_t *m,
                          double *q, const int32_t *n, const int32_t *p, const int32_t *h, double *xs,
                          double *ys, const int32_t *hi, int32_t *jpvt, double *qraux, double *qty,
                          double *b, double *r2, double *work, void *, void *);
S_EXPORT double gtobjmve_(const double *x, const int32_t *ind, const int32_t *m, const int32_t *n,
                          const int32_t *p, const int32_t *k, const double *bad, double *cov,
                          double *center, double *cinv, const double *tol, double *row, double *d,
                          double *xs);
S_EXPORT void ltsreg_(const double *x, const double *y, const int32_t *n, const int32_t *p,
                      const int32_t *npop, const double *prob, const int32_t *nimm, const int32_t *ngen,
                      int32_t *pop, const int32_t *hi, double *obj, int32_t *size, const int32_t *nstart,
                      void *, int32_t *cand, double *r2, const double *csel, double *xs, double *qty,
                      int32_t *jpvt, double *qraux, double *ys, double *b, double *work, void *,
                      int32_t *flags, const int32_t *h);
S_EXPORT void mvegen_(const double *x, const int32_t *n, const int32_t *p, const int32_t *npop,
                      const double *prob, const int32_t *nimm, const int32_t *ngen, int32_t *pop,
                      const int32_t *hi, double *obj, int32_t *size, const int32_t *nstart, int32_t *cand,
                      const double *csel, const int32_t *k, double *cov, double *center, double *cinv,
                      const double *tol, double *row, double *d, double *xs, int32_t *flags,
                      int32_t *nevals, int32_t *nsing);
}

// The search of the genetic subset estimators (least trimmed squares, the
// minimum volume ellipsoid, the S-estimate of MM regression).  A child is
// taken when it beats either parent by the factor slack; nevals and nsing count the evaluations after
// the supplied members and those that met the singular value.
template <class Objective>
void genetic_search(Objective objective, double slack, double singular, int32_t n, int32_t lo, int32_t hi,
                    int32_t npop, const double *prob, int32_t nimm, int32_t ngen, int32_t *pop, double *obj,
                    int32_t *size, int32_t nstart, int32_t *cand, const double *csel, int32_t *flags,
                    int32_t *nevals, int32_t *nsing) {
    evaluator_record *ev = S_evaluator;
    seed_in(nullptr, ev);
    auto member = [&](int64_t l) { return pop + l * hi; };
    auto counted = [&](double f) {
        ++*nevals;
        if (f == singular) ++*nsing;
        return f;
    };
    for (int32_t l = 0; l < nstart; l++) obj[l] = objective(member(l), size[l]);
    int32_t m = 0;
    for (int32_t l = nstart; l < npop; l++) {
        getrandind_(&n, &lo, &hi, cand, &m);
        obj[l] = counted(objective(cand, m));
        for (int32_t i = 0; i < m; i++) member(l)[i] = cand[i];
        size[l] = m;
    }
    auto worst_of = [&] {
        int32_t w = 0;
        for (int32_t l = 1; l < npop; l++)
            if (obj[l] > obj[w]) w = l;
        return w;
    };
    auto replace = [&](int32_t l, double f) {
        obj[l] = f;
        size[l] = m;
        for (int32_t i = 0; i < m; i++) member(l)[i] = cand[i];
    };
    int32_t worst = worst_of();
    for (int32_t t = 0; t < nimm; t++) {
        getrandind_(&n, &lo, &hi, cand, &m);
        const double f = counted(objective(cand, m));
        if (f < obj[worst]) {
            replace(worst, f);
            worst = worst_of();
        }
    }
    int32_t parents[2];
    for (int32_t t = 0; t < ngen; t++) {
        marriage_(pop, &hi, &npop, csel, size, prob, cand, &m, &n, &lo, parents, flags);
        const double f = counted(objective(cand, m));
        const double a1 = obj[parents[0] - 1], a2 = obj[parents[1] - 1];
        if (f < a1 * slack || f < a2 * slack) replace((a1 < a2 ? parents[1] : parents[0]) - 1, f);
    }
    seed_out(nullptr, ev);
}

// The checks the routines above trust: sizes, ranks and every supplied
// member's numbers, once, before the search starts.
void check_genetic_search(const char *routine, int32_t n, int32_t lo, int32_t hi, int32_t rank,
                          int32_t npop, int32_t nstart, const int32_t *pop, const int32_t *size);
