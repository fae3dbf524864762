// The loess engine's steps as entries by reference: the selection, the
// bounding box, the splitting and the vertices of the k-d tree, its leaf
// searches and rebuild, the local fit and the direct and vertex loops, the
// interpolation with its operator rows and refit, the surface build, and
// the approximations of the statistics.  Each takes its tables as the
// caller's arrays (1-based numbers, column-major) and works through the
// engine's records of loess_engine.h; the entry operations use them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ffi/ffi_types.h"
#include "stats/smooth/loess.h"
#include "stats/smooth/loess_engine.h"

// The steps whose tables S could hand over whole; the others take slices
// of work arrays that only the entry operations lay out.
KELB_ARG_SIGNATURES(smooth_loess_step_signatures) = {
    // The positions il..ir (and k among them) and u index pi, whose values
    // are observations; the box's vc corners fit in its nvmax vertices.
    {"ehg106_", "il:int{1:ir} ir:int k:int{il:ir} nk:int{1:nk} p:dbl[nk*n] pi:int[max(ir,k)]{1:n} n:int"},
    {"ehg126_", "d:int n:int vc:int{1:nvmax} x:dbl[n*d] v:dbl[nvmax*d] nvmax:int[1]"},
    {"ehg129_", "l:int{1:u+1} u:int dd:int x:dbl[n*dd] pi:int[u]{1:n} n:int sigma:dbl[dd]"},
    {"ehg176_", "z:dbl[1]"},
    {"ehg141_", "trl:dbl[1] n:int[1] deg:int[1]{1:2} k:int[1] d:int[1]{1:d} nsing:int[1] dk:dbl[1] "
                "delta1:dbl[1] delta2:dbl[1]"},
    {"ehg197_", "deg:int[1] tau:int[1] d:int[1] f:dbl[1] dk:dbl[1] trl:dbl[1]"},
    {"ifloor_", "x:dbl[1]"},
    {"dsign_", "a:dbl[1] b:dbl[1]"},
    {"ehg140_", "iw:int[i] i:int j:int[1]"},
};

using namespace loess_engine;

namespace {

[[noreturn]] void fail(int code) {
    const int32_t c = code;
    ehg182_(&c);
}

// A tree record over the caller's tables; the counts the step needs.
tree tree_over(int d, int ncorner, int nvmax, int ncmax, const int32_t *a, const double *xi,
               const int32_t *lo, const int32_t *hi, const int32_t *c, const double *v) {
    tree tr;
    tr.d = d;
    tr.ncorner = ncorner;
    tr.nvmax = nvmax;
    tr.cell_capacity = ncmax;
    // The record's views are writable; the steps that take const tables
    // only read through them.
    tr.a = const_cast<int32_t *>(a);
    tr.xi = const_cast<double *>(xi);
    tr.lo = const_cast<int32_t *>(lo);
    tr.hi = const_cast<int32_t *>(hi);
    tr.c = const_cast<int32_t *>(c);
    tr.vx = const_cast<double *>(v);
    return tr;
}

fit_data data_over(const double *x, const double *y, long n, int d, int nf, double f, int kernel,
                   int dd, int tdeg, const int32_t *cdeg) {
    fit_data dat;
    dat.x = x;
    dat.y = y;
    dat.n = n;
    dat.d = d;
    dat.nf = nf;
    dat.f = f;
    dat.kernel = kernel;
    dat.dd = dd;
    dat.degree = tdeg;
    dat.caps = cdeg;
    return dat;
}

work_slices slices_over(double *dist, double *eta, double *b, double *w, double *vertex_work,
                        int32_t *k) {
    work_slices ws;
    ws.dist = dist;
    ws.eta = eta;
    ws.b = b;
    ws.w = w;
    ws.vertex_work = vertex_work;
    ws.k = k;
    return ws;
}

constexpr int scratch_size = 15;

}  // namespace

extern "C" {

void ehg106_(const int32_t *il, const int32_t *ir, const int32_t *k, const int32_t *nk,
             const double *p, int32_t *pi, const int32_t *) {
    select(*il, *ir, *k, *nk, p, pi);
}

void ehg126_(const int32_t *d, const int32_t *n, const int32_t *vc, const double *x, double *v,
             const int32_t *nvmax) {
    tree tr;
    tr.d = *d;
    tr.ncorner = *vc;
    tr.nvmax = *nvmax;
    tr.vx = v;
    tr.box(x, *n);
}

void ehg124_(const int32_t *first, const int32_t *last, const int32_t *d, const int32_t *n,
             int32_t *nv, int32_t *nc, const int32_t *ncmax, const int32_t *vc, const double *x,
             int32_t *pi, int32_t *a, double *xi, int32_t *lo, int32_t *hi, int32_t *c, double *v,
             int32_t *vhit, const int32_t *nvmax, const int32_t *fc, const double *fd,
             const int32_t *dd) {
    tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    tr.nv = *nv;
    tr.nc = *nc;
    tr.split(*first, *last, x, *n, pi, *fc, *fd, *dd, vhit);
    *nv = tr.nv;
    *nc = tr.nc;
}

void ehg129_(const int32_t *l, const int32_t *u, const int32_t *dd, const double *x,
             const int32_t *pi, const int32_t *n, double *sigma) {
    ranges(*l, *u, *dd, x, pi, *n, sigma);
}

void ehg125_(const int32_t *p, int32_t *nv, double *v, int32_t *vhit, const int32_t *nvmax,
             const int32_t *d, const int32_t *k, const double *t, const int32_t *r,
             const int32_t *s, const int32_t *f, int32_t *l, int32_t *u) {
    tree tr;
    tr.d = *d;
    tr.nvmax = *nvmax;
    tr.nv = *nv;
    tr.vx = v;
    tr.cut_corners(*p, *k, *t, *r, *s, f, l, u, vhit[0] < 0 ? nullptr : vhit);
    *nv = tr.nv;
}

void ehg169_(const int32_t *d, const int32_t *vc, const int32_t *nc, const int32_t *ncmax,
             const int32_t *nv, const int32_t *nvmax, double *v, const int32_t *a,
             const double *xi, int32_t *c, int32_t *hi, int32_t *lo) {
    tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    tr.rebuild(*nc, *nv);
}

void ehg137_(const double *z, const int32_t *, int32_t *leaf, int32_t *nleaf, const int32_t *d,
             const int32_t *, const int32_t *nvmax, const int32_t *ncmax, const int32_t *vc,
             const int32_t *a, const double *xi, const int32_t *lo, const int32_t *hi,
             const int32_t *c, const double *v) {
    const tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    *nleaf = tr.leaves_at(z, leaf);
}

// Unlike the interpolation's descent, this one stops at a cell whose cut
// passes through z.
int32_t ehg138_(const int32_t *p, const double *z, const int32_t *a, const double *xi,
                const int32_t *lo, const int32_t *hi, const int32_t *) {
    int32_t j = *p;
    while (a[j - 1] != 0 && z[a[j - 1] - 1] != xi[j - 1])
        j = z[a[j - 1] - 1] < xi[j - 1] ? lo[j - 1] : hi[j - 1];
    return j;
}

void ehg127_(const double *q, const int32_t *n, const int32_t *d, const int32_t *nf,
             const double *f, const double *x, int32_t *psi, const double *y, const double *rw,
             const int32_t *kernel, int32_t *k, double *dist, double *eta, double *b,
             const int32_t *nout, double *w, double *rcond, int32_t *sing, double *sigma,
             double *u, double *e, double *dgamma, double *qraux, double *work, double *tol,
             const int32_t *dd, const int32_t *tdeg, const int32_t *cdeg, double *s) {
    const fit_data dat = data_over(x, y, *n, *d, *nf, *f, *kernel, *dd, *tdeg, cdeg);
    fit_scratch sc;
    local_fit(q, dat, psi, rw, dist, eta, b, w, k, *nout, s, rcond, sing, sc);
    std::copy(sc.sigma, sc.sigma + scratch_size, sigma);
    std::copy(sc.U, sc.U + scratch_size * scratch_size, u);
    std::copy(sc.V, sc.V + scratch_size * scratch_size, e);
    std::copy(sc.gamma, sc.gamma + scratch_size, dgamma);
    std::copy(sc.qraux, sc.qraux + scratch_size, qraux);
    std::copy(sc.work, sc.work + scratch_size, work);
    *tol = sc.tol;
}

void ehg136_(const double *z, const int32_t *lm, const int32_t *m, const int32_t *n,
             const int32_t *d, const int32_t *nf, const double *f, const double *x, int32_t *psi,
             const double *y, const double *rw, const int32_t *kernel, int32_t *k, double *dist,
             double *eta, double *b, const int32_t *nout, double *L, const int32_t *ihat,
             double *w, double *rcond, int32_t *sing, const int32_t *dd, const int32_t *tdeg,
             const int32_t *cdeg, double *s) {
    const fit_data dat = data_over(x, y, *n, *d, *nf, *f, *kernel, *dd, *tdeg, cdeg);
    work_slices ws = slices_over(dist, eta, b, w, nullptr, k);
    direct_fits(z, *lm, *m, *nout, dat, psi, rw, ws, L, *ihat, s, rcond, sing);
}

double ehg128_(const double *z, const int32_t *d, const int32_t *ncmax, const int32_t *vc,
               const int32_t *a, const double *xi, const int32_t *lo, const int32_t *hi,
               const int32_t *c, const double *v, const int32_t *nvmax, const double *vval) {
    return tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v).interpolate(z, vval);
}

void ehg133_(const int32_t *, const int32_t *d, const int32_t *vc, const int32_t *nvmax,
             const int32_t *, const int32_t *ncmax, const int32_t *a, const int32_t *c,
             const int32_t *hi, const int32_t *lo, const double *v, const double *vval,
             const double *xi, const int32_t *m, const double *z, double *s) {
    const tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    const long rows = *m;
    double q[8];
    for (long i = 0; i < rows; i++) {
        for (int j = 0; j < tr.d; j++) q[j] = z[j * rows + i];
        s[i] = tr.interpolate(q, vval);
    }
}

void ehg191_(const int32_t *m, const double *z, double *L, const int32_t *d, const int32_t *n,
             const int32_t *nf, const int32_t *nv, const int32_t *ncmax, const int32_t *vc,
             const int32_t *a, const double *xi, const int32_t *lo, const int32_t *hi,
             const int32_t *c, const double *v, const int32_t *nvmax, double *vval2,
             const double *lf, int32_t *lq) {
    tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    tr.nv = *nv;
    operator_rows(tr, *m, z, L, *n, *nf, vval2, lf, lq);
}

void ehg192_(const double *y, const int32_t *d, const int32_t *, const int32_t *nf,
             const int32_t *nv, const int32_t *nvmax, double *vval, const double *lf,
             const int32_t *lq) {
    tree tr;
    tr.d = *d;
    tr.nv = *nv;
    tr.nvmax = *nvmax;
    refit(y, tr, *nf, vval, lf, lq);
}

double ehg176_(const double *z) { return correction(*z); }

void ehg141_(const double *trl, const int32_t *n, const int32_t *deg, const int32_t *k,
             const int32_t *d, const int32_t *, double *dk, double *delta1, double *delta2) {
    approx_one_degree(*trl, *n, *deg, *k, *d, dk, delta1, delta2);
}

void ehg197_(const int32_t *deg, const int32_t *, const int32_t *d, const double *f, double *dk,
             double *trl) {
    *dk = *deg == 1 ? *d + 1 : *deg == 2 ? (*d + 1) * (*d + 2) / 2.0 : 0;
    *trl = approx_trace_one(*deg, *d, *f);
}

void ehg131_(const double *x, const double *y, const double *rw, double *trl, double *diagl,
             const int32_t *kernel, int32_t *k, const int32_t *n, const int32_t *d, int32_t *nc,
             const int32_t *ncmax, const int32_t *vc, int32_t *nv, const int32_t *nvmax,
             const int32_t *nf, const double *f, int32_t *a, int32_t *c, int32_t *hi, int32_t *lo,
             int32_t *pi, int32_t *psi, double *v, int32_t *vhit, double *vval, double *xi,
             double *dist, double *eta, double *b, const int32_t *ntol, double *fd, double *w,
             double *vval2, double *rcond, int32_t *sing, const int32_t *dd, const int32_t *tdeg,
             const int32_t *cdeg, int32_t *lq, double *lf, const int32_t *setlf) {
    if (*d > 8) fail(101);
    tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    tr.box(x, *n);
    tr.nv = tr.ncorner;
    tr.nc = 1;
    for (int j = 0; j < tr.ncorner; j++) {
        c[j] = j + 1;
        vhit[j] = 0;
    }
    double diag2 = 0;
    for (int j = 0; j < tr.d; j++) {
        const double t = v[j * tr.nvmax + tr.ncorner - 1] - v[j * tr.nvmax];
        diag2 += t * t;
    }
    *fd *= std::sqrt(diag2);
    for (long i = 0; i < *n; i++) pi[i] = static_cast<int32_t>(i + 1);
    tr.split(1, *n, x, *n, pi, *ntol, *fd, *dd, vhit);
    *nc = tr.nc;
    *nv = tr.nv;
    if (*trl != 0) std::fill(vval2, vval2 + static_cast<long>(*d + 1) * tr.nv, 0.0);
    std::vector<int32_t> phi(static_cast<size_t>(*n));
    ehg139_(v, nvmax, nv, n, d, nf, f, x, pi, psi, y, rw, trl, kernel, k, dist, phi.data(), eta, b,
            d, w, diagl, vval2, ncmax, vc, a, xi, lo, hi, c, vhit, rcond, sing, dd, tdeg, cdeg, lq,
            lf, setlf, vval);
}

// The vertex loop keeps its own integer work for the neighbourhood
// positions; phi is accepted for the callers that pass one.
void ehg139_(const double *v, const int32_t *nvmax, const int32_t *nv, const int32_t *n,
             const int32_t *d, const int32_t *nf, const double *f, const double *x, int32_t *pi,
             int32_t *psi, const double *y, const double *rw, double *trl, const int32_t *kernel,
             int32_t *k, double *dist, int32_t *, double *eta, double *b, const int32_t *,
             double *w, double *diagl, double *vval2, const int32_t *ncmax, const int32_t *vc,
             const int32_t *a, const double *xi, const int32_t *lo, const int32_t *hi,
             const int32_t *c, const int32_t *, double *rcond, int32_t *sing, const int32_t *dd,
             const int32_t *tdeg, const int32_t *cdeg, int32_t *lq, double *lf,
             const int32_t *setlf, double *s) {
    tree tr = tree_over(*d, *vc, *nvmax, *ncmax, a, xi, lo, hi, c, v);
    tr.nv = *nv;
    const fit_data dat = data_over(x, y, *n, *d, *nf, *f, *kernel, *dd, *tdeg, cdeg);
    work_slices ws = slices_over(dist, eta, b, w, vval2, k);
    const bool trace = *trl != 0;
    vertex_fits(tr, dat, pi, psi, rw, trace, diagl, ws, s, rcond, sing, lq, lf, (*setlf & 1) != 0);
    if (trace) {
        double sum = 0;
        for (long i = *n - 1; i >= 0; i--) sum += diagl[i];
        *trl = sum;
    }
}

int32_t ifloor_(const double *x) {
    if (!(*x < 2147483647.0)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::floor(*x));
}

double dsign_(const double *a, const double *b) {
    return *b >= 0 ? -std::fabs(*a) : std::fabs(*a);
}

void ehg140_(int32_t *iw, const int32_t *i, const int32_t *j) { iw[*i - 1] = *j; }

}  // extern "C"
