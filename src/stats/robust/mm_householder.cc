// The Householder kernels of MM regression (see mm_householder.h).  They
// allocate nothing and work in the caller's arrays.
#include "stats/robust/mm_householder.h"

#include <cmath>
#include <utility>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// Factors a design matrix by Householder reflections and solves least-squares problems from the
// factors, with the packed and strided vector helpers beside it. s_rmtrmm_ builds the reflections
// through s_h12mm_, leaving R in the upper triangle of x, the vectors below it and their pivot
// parts in sh. s_riclmm_ needs x, sh and ip exactly as that call left them: it replays the
// reflections on y, back-substitutes and undoes the column swaps. Indices in the algorithms are
// one-based, and shifted where the arrays are reached.
KELB_ARG_SIGNATURES(robust_mm_householder_signatures) = {
    {"s_h12mm_", "mode:int[1] lpivot:int[1] l1:int[1] m:int[1] u:dbl[1] iue:int[1] up:dbl[1] c:dbl[1] ice:int[1] "
                 "icv:int[1] ncv:int[1] ignored:any"},
    // A column holds mdx values, of which n are read; ip is a permutation.
    {"s_rmtrmm_", "x:dbl[mdx*np] n:int np:int mdx:int{n:mdx} intch:int[1] tau:dbl[1] k:int[1] sf:dbl[np] sg:dbl[np] "
                  "sh:dbl[np] ip:int[np]"},
    {"s_solvmm_", "x:dbl[mdx*k] theta:dbl[k] np:any k:int mdx:int{k:mdx} ignored:any"},
    {"s_riclmm_", "x:dbl[mdx*np] y:dbl[n] n:int np:int{0:n} mdx:int{n:mdx} theta:dbl[n] sh:dbl[np] "
                  "ip:int[np]{1:np}"},
    {"s_permmm_", "v:dbl[n] ip:int[n]{1:n} n:int ignored:any"},
    {"s_resdmm_", "x:dbl[mdx*np] y:dbl[n] theta:dbl[np] n:int np:int mdx:int{n:mdx} rs:dbl[n]"},
    {"s_xsymm_", "x:dbl[np] y:dbl[np] s:dbl[np*(np+1)/2] np:int ncov:any r:dbl[1]"},
};

namespace {

// Element i (one-based) of n strided elements under the BLAS rule: a
// negative stride starts at element (1 - n) inc + 1.
int64_t strided(int64_t i, int64_t n, int64_t inc) { return inc >= 0 ? (i - 1) * inc : (i - n) * inc; }

// The length goes out twice, by reference and as the trailing by-value argument, so the count
// given at each call must match its text.
void report(const char *text, int32_t length, int32_t level) {
    const int32_t nerr = 10;
    XERROR(text, &length, &nerr, &level, static_cast<size_t>(length));
}

}  // namespace

extern "C" {

// Mode 1 builds a reflection that folds elements l1..m of u into element lpivot, then applies it
// to ncv vectors of c; another mode applies one already stored. Elements of a vector lie ice apart
// and vectors icv apart, so rows work as well as columns. For u = (3, 4), lpivot 1 and l1 2, the
// norm is 5, u(1) becomes -5 and up = 3 + 5 = 8. Applied to (3, 4), sm = 40 and b = -1/40, which
// gives (-5, 0).
void s_h12mm_(const int32_t *mode, const int32_t *lpivot_, const int32_t *l1_, const int32_t *m_, double *u,
              const int32_t *iue, double *up, double *c, const int32_t *ice, const int32_t *icv, const int32_t *ncv,
              const int32_t *) {
    const int64_t lpivot = *lpivot_, l1 = *l1_, m = *m_, su = *iue;
    // With nothing to eliminate, as for the last column of a square matrix, up stays unwritten;
    // replaying with the same indices returns here too, before reading it.
    if (!(0 < lpivot && lpivot < l1 && l1 <= m)) return;
    auto U = [&](int64_t i) -> double & { return u[(i - 1) * su]; };
    if (*mode == 1) {
        double cl = std::fabs(U(lpivot));
        // Scaling by the largest magnitude keeps the squares below from overflowing or vanishing.
        for (int64_t i = l1; i <= m; i++) cl = std::fmax(cl, std::fabs(U(i)));
        if (cl <= 0) return;
        const double clinv = 1 / cl;
        double sm = (U(lpivot) * clinv) * (U(lpivot) * clinv);
        for (int64_t i = l1; i <= m; i++) sm += (U(i) * clinv) * (U(i) * clinv);
        cl *= std::sqrt(sm);
        // The new pivot takes the opposite sign, so the subtraction that forms up adds magnitudes
        // and cancels no digits.
        if (U(lpivot) > 0) cl = -cl;
        *up = U(lpivot) - cl;
        U(lpivot) = cl;
    } else if (std::fabs(U(lpivot)) <= 0) {
        return;
    }
    if (*ncv <= 0) return;
    double b = *up * U(lpivot);
    // b is negative for a real reflection; zero would divide by zero on the next line.
    if (b >= 0) return;
    b = 1 / b;
    for (int64_t j = 1; j <= *ncv; j++) {
        auto C = [&](int64_t i) -> double & { return c[(j - 1) * *icv + (i - 1) * *ice]; };
        double sm = C(lpivot) * *up;
        for (int64_t i = l1; i <= m; i++) sm += C(i) * U(i);
        if (sm == 0) continue;
        sm *= b;
        C(lpivot) += sm * *up;
        for (int64_t i = l1; i <= m; i++) C(i) += sm * U(i);
    }
}

void s_rmtrmm_(double *x, const int32_t *n_, const int32_t *np_, const int32_t *mdx_, const int32_t *intch,
               const double *tau, int32_t *k, double *sf, double *sg, double *sh, int32_t *ip) {
    const int64_t n = *n_, np = *np_, mdx = *mdx_, mn = std::min(n, np);
    auto X = [&](int64_t i, int64_t j) -> double & { return x[(i - 1) + (j - 1) * mdx]; };
    double *h = sg - 1;  // the column norms, one-based
    double hmax = 0;
    for (int64_t j = 1; j <= mn; j++) {
        if (*intch == 0) {
            ip[j - 1] = static_cast<int32_t>(j);
        } else {
            int64_t lmax = j;
            bool fresh = j == 1;
            if (!fresh) {
                // Each remaining squared norm loses the element that the previous step moved into
                // row j - 1, which saves summing the columns again. Once the largest is negligible
                // beside hmax, rounding dominates and the norms are recomputed from rows j..n.
                for (int64_t l = j; l <= np; l++) {
                    h[l] -= X(j - 1, l) * X(j - 1, l);
                    if (h[l] > h[lmax]) lmax = l;
                }
                fresh = (hmax + 0.001 * h[lmax]) - hmax <= 0;
            }
            if (fresh) {
                lmax = j;
                for (int64_t l = j; l <= np; l++) {
                    h[l] = 0;
                    for (int64_t i = j; i <= n; i++) h[l] += X(i, l) * X(i, l);
                    if (h[l] > h[lmax]) lmax = l;
                }
                hmax = static_cast<double>(static_cast<int32_t>(h[lmax]));  // kept as a 32-bit integer
            }
            ip[j - 1] = static_cast<int32_t>(lmax);
            if (lmax != j) {
                // All n rows are swapped, finished rows of R included, so that R still matches the
                // new column order. Column j's norm moves to lmax; slot j is not read again.
                for (int64_t i = 1; i <= n; i++) std::swap(X(i, j), X(i, lmax));
                h[lmax] = h[j];
            }
        }
        const int32_t mode = 1, jj = static_cast<int32_t>(j), j1 = jj + 1, one = 1;
        const int32_t ncv = static_cast<int32_t>(np - j);
        s_h12mm_(&mode, &jj, &j1, n_, &X(1, j), &one, &sh[j - 1], ncv > 0 ? &X(1, j + 1) : &X(1, j), &one, mdx_,
                 &ncv, nullptr);
    }
    int32_t rank = 0;
    while (rank < mn && std::fabs(X(rank + 1, rank + 1)) > *tau) rank++;
    *k = rank;
    // The right-hand reflections below overwrite these diagonal elements, yet replaying the left
    // ones needs the old values.
    if (rank > 0 && rank < np)
        for (int64_t i = 1; i <= rank; i++) sf[i - 1] = X(i, i);
    if (rank < 1) {
        report("Pseudorank is zero", 18, 2);
        return;
    }
    if (rank < np) {
        const int32_t mode = 1, kp1 = rank + 1, one = 1;
        // Row i folds its columns past the rank into column i. Going upwards, only rows 1..i-1
        // need the update: those below already have zeros in the columns involved. The pivot parts
        // replace the column norms in sg.
        for (int32_t i = rank; i >= 1; i--) {
            const int32_t ncv = i - 1;
            s_h12mm_(&mode, &i, &kp1, np_, &X(i, 1), mdx_, &sg[i - 1], x, mdx_, &one, &ncv, nullptr);
        }
    }
}

// Solves the leading k by k upper triangle in place, last unknown first. On a zero diagonal,
// theta(1..i) still holds right-hand side values while the later entries are solved.
void s_solvmm_(const double *x, double *theta, const int32_t *, const int32_t *k, const int32_t *mdx_,
               const int32_t *) {
    const int64_t mdx = *mdx_;
    for (int64_t i = *k; i >= 1; i--) {
        double sm = 0;
        for (int64_t j = i + 1; j <= *k; j++) sm += x[(i - 1) + (j - 1) * mdx] * theta[j - 1];
        const double d = x[(i - 1) + (i - 1) * mdx];
        if (d == 0) {
            // Going on would divide by zero: the caller sees the column as aliased.
            report("Singular matrix", 15, -1);
            return;
        }
        theta[i - 1] = (theta[i - 1] - sm) / d;
    }
}

// y is overwritten by its rotated form. theta needs n places: the first np become coefficients,
// and the rest keep the rotated tail of y.
void s_riclmm_(double *x, double *y, const int32_t *n, const int32_t *np, const int32_t *mdx, double *theta,
               double *sh, const int32_t *ip) {
    const int32_t mode = 2, one = 1;
    for (int32_t j = 1; j <= *np; j++) {
        const int32_t j1 = j + 1;
        s_h12mm_(&mode, &j, &j1, n, &x[(j - 1) * static_cast<int64_t>(*mdx)], &one, &sh[j - 1], y, &one, n, &one,
                 nullptr);
    }
    for (int64_t i = 0; i < *n; i++) theta[i] = y[i];
    s_solvmm_(x, theta, np, np, mdx, nullptr);
    s_permmm_(theta, ip, np, nullptr);
}

// The swaps are undone last first, because later ones acted on columns already moved. With ip =
// (3, 3, 3), (a, b, c) becomes (a, c, b) and then (b, c, a).
void s_permmm_(double *v, const int32_t *ip, const int32_t *n, const int32_t *) {
    for (int64_t j = *n; j >= 1; j--)
        if (ip[j - 1] != j) std::swap(v[j - 1], v[ip[j - 1] - 1]);
}

void s_resdmm_(const double *x, const double *y, const double *theta, const int32_t *n, const int32_t *np,
               const int32_t *mdx, double *rs) {
    for (int64_t i = 0; i < *n; i++) {
        double fit = 0;
        for (int64_t j = 0; j < *np; j++) fit += x[i + j * *mdx] * theta[j];
        rs[i] = y[i] - fit;
    }
}

void s_swapmm_(double *x, double *y, const int32_t *n, const int32_t *incx, const int32_t *incy, const int32_t *,
               const int32_t *) {
    for (int64_t i = 1; i <= *n; i++) std::swap(x[strided(i, *n, *incx)], y[strided(i, *n, *incy)]);
}

void s_dotpmm_(const double *x, const double *y, const int32_t *n, const int32_t *incx, const int32_t *incy,
               const int32_t *, const int32_t *, double *r) {
    double s = 0;
    for (int64_t i = 1; i <= *n; i++) s += x[strided(i, *n, *incx)] * y[strided(i, *n, *incy)];
    *r = s;
}

void s_scalmm_(double *x, const double *a, const int32_t *n, const int32_t *incx, const int32_t *) {
    for (int64_t i = 1; i <= *n; i++) x[strided(i, *n, *incx)] *= *a;
}

void s_xsymm_(const double *x, const double *y, const double *s, const int32_t *np, const int32_t *, double *r) {
    double sum = 0;
    for (int64_t i = 1; i <= *np; i++)
        for (int64_t j = 1; j <= *np; j++) {
            // Ordering the indices reads both (i, j) and (j, i) from the one stored element; (1,
            // 3) and (3, 1) both use offset 3.
            const int64_t a = std::max(i, j), b = std::min(i, j);
            sum += x[i - 1] * s[a * (a - 1) / 2 + b - 1] * y[j - 1];
        }
    *r = sum;
}

}  // extern "C"
