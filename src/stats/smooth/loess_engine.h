// The loess engine's internal records: the data of a fit, the factorisation
// of one local fit, the slices of the work arrays a fit writes, and the
// k-d tree as views into iv and v (1-based numbers, 0-based storage).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/loess_engine.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <cstdint>

namespace loess_engine {

struct fit_data {
    const double *x = nullptr;  // n by d, column-major
    const double *y = nullptr;
    long n = 0;
    int d = 0, nf = 0, dd = 0, kernel = 1, degree = 2;
    double f = 0;                  // the span
    const int32_t *caps = nullptr; // per-predictor degree caps
};

// One local fit's factorisation: b = Q R, R = U Σ Vᵀ, V's rows scaled back
// by the column norms.  Arrays are 15 by 15, column-major.
struct fit_scratch {
    double sigma[15] = {}, U[225] = {}, V[225] = {};
    double gamma[15] = {}, qraux[15] = {}, work[15] = {}, colnorm[15] = {};
    double tol = 0;
    int k = 0;
    double ut_times(int j, const double *e) const {
        double s = 0;
        for (int i = 0; i < k; i++) s += U[j * 15 + i] * e[i];
        return s;
    }
    // Row r of V times g.
    double v_times(int r, const double *g) const {
        double s = 0;
        for (int i = 0; i < k; i++) s += V[i * 15 + r] * g[i];
        return s;
    }
};

struct work_slices {
    double *dist = nullptr, *eta = nullptr, *b = nullptr, *w = nullptr, *vertex_work = nullptr;
    int32_t *k = nullptr;  // iv(29): a degree-2 fit sets the columns it built
};

struct tree {
    int d = 0, ncorner = 0, nc = 0, nv = 0, nvmax = 0, cell_capacity = 0;
    int32_t *a = nullptr, *c = nullptr, *hi = nullptr, *lo = nullptr;
    double *vx = nullptr, *xi = nullptr;
    bool from_summary = false;  // a rebuild from S: running out of room means a corrupt object

    int32_t *corner(int p) const { return c + static_cast<long>(p - 1) * ncorner; }
    void box(const double *x, long n);
    void fill_corners();
    void cut(int p, int k, double t, int32_t *vcell);
    // The cut of cell p at t in dimension k, with the corner lists of the
    // parent f and of its low and high children viewed as r by 2 by s.
    void cut_corners(int p, int k, double t, int r, int s, const int32_t *f, int32_t *lo_c,
                     int32_t *hi_c, int32_t *vcell);
    void split(int first, int last, const double *x, long n, int32_t *pi, int leaf_size,
               double diam_limit, int dd, int32_t *vcell);
    void rebuild(int nc_saved, int nv_saved);
    int leaves_at(const double *z, int32_t *leaf) const;
    int descend(int p, const double *z) const;
    double interpolate(const double *z, const double *vval) const;
};

// Partial selection through pi (1-based positions): p(1, pi(k)) becomes the
// k-th smallest of p(1, pi(il..ir)); p has leading dimension nk.
void select(int il, int ir, int k, int nk, const double *p, int32_t *pi);
// Per dimension 1..dd, max - min of the observations pi(l..u).
void ranges(int l, int u, int dd, const double *x, const int32_t *pi, long n, double *range);

int local_fit(const double *q, const fit_data &dat, int32_t *psi, const double *rw, double *dist,
              double *eta, double *b, double *w, int32_t *kcols, int nout, double *s,
              double *rcond, int32_t *nsing, fit_scratch &sc);
void unit_response(int i, int nf, double *b, const double *w, double *eta, fit_scratch &sc);
void operator_column(int j, int nf, double *b, const double *w, double *eta, fit_scratch &sc);
// Fits at the first m rows of z (leading dimension ldz); s is (nout+1) by m.
void direct_fits(const double *z, long ldz, long m, int nout, const fit_data &dat, int32_t *psi,
                 const double *rw, work_slices &ws, double *L, int ihat, double *s, double *rcond,
                 int32_t *nsing);
void vertex_fits(tree &tr, const fit_data &dat, int32_t *pi, int32_t *psi, const double *rw,
                 bool trace, double *diagonal, work_slices &ws, double *vertex_fit,
                 double *rcond, int32_t *nsing, int32_t *nbr, double *infl, bool setLf);
void operator_rows(const tree &tr, long m, const double *z, double *L, long n, int nf,
                   double *vertex_work, const double *infl, int32_t *nbr);
void refit(const double *y, const tree &tr, int nf, double *vertex_fit, const double *infl,
           const int32_t *nbr);
// The Hermite cubic on [0, 1] scaled to an interval of the given width.
double hermite(double h, double g0, double g1, double s0, double s1, double width);
// The correction curve of the approximate statistics.
double correction(double z);
// Approximate deltas for one degree, and the approximate trace for one degree.
void approx_one_degree(double trl, long n, int deg, int k, int d, double *dk, double *d1,
                       double *d2);
double approx_trace_one(int deg, int d, double f);
// The tree views of a pair of work arrays.
tree saved_tree(int32_t *iv, double *v);

}  // namespace loess_engine
