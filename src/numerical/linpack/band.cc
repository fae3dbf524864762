// Band matrices.  General band (ml subdiagonals, mu superdiagonals, rows 1
// to ml of abd room for fill-in): LU with partial pivoting (dgbfa_,
// sgbfa_), with the condition estimate (dgbco_, sgbco_), solves with A or
// A' (dgbsl_, sgbsl_) and the determinant (dgbdi_, sgbdi_).  Positive
// definite band (m superdiagonals, the diagonal in row m + 1): the Cholesky
// factor (dpbfa_, spbfa_), with the estimate (dpbco_, spbco_), the solve
// (dpbsl_, spbsl_) and the determinant (dpbdi_, spbdi_).  The double
// complex members (zgb*, and zpb* for Hermitian matrices) come from the same
// templates, with the magnitude |Re| + |Im| and conjugate transposes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerical/linpack/determinant.h"
#include "numerical/linpack/estimate.h"
#include "numerical/linpack/linpack.h"

namespace linpack {
namespace {

// Element a(i,j) sits in band row i - j + m of column j, so band row m holds the diagonal. The
// factors overwrite abd: U on and above row m, the multipliers of L below it.
template <typename T>
void gbfa(T *abd, int lda, int n, int ml, int mu, int *ipvt, int *info) {
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    int m = ml + mu + 1;
    *info = 0;
    // These are the first columns whose fill-in room lies inside the matrix. With ml = 2, mu = 1,
    // n = 6, m is 4 and only column 3 is cleared here, in band row 2, which is a(1,3). The later
    // columns are cleared one per step below.
    int j0 = mu + 2, j1 = std::min(n, m) - 1;
    for (int jz = j0; jz <= j1; jz++)
        for (int i = m + 1 - jz; i <= ml; i++) B(i, jz) = 0;
    int jz = j1, ju = 0;
    for (int k = 1; k <= n - 1; k++) {
        // Step k can spread fill-in no further than column k + ml + mu, so that column is cleared
        // just before anything can be added to it.
        jz++;
        if (jz <= n)
            for (int i = 1; i <= ml; i++) B(i, jz) = 0;
        int lm = std::min(ml, n - k);
        // The search starts at the diagonal, so position 1 means band row m. The next line turns
        // band row l into a matrix row: with m = 4, k = 3 and l = 5, ipvt is 4.
        int l = amax(lm + 1, &B(m, k)) + m - 1;
        ipvt[k - 1] = l + k - m;
        if (mag(B(l, k)) == 0) {
            *info = k;
            // A zero pivot does not stop the factorisation. The column is skipped, and a later
            // zero pivot overwrites info, so info names the last one found.
            continue;
        }
        if (l != m) std::swap(B(l, k), B(m, k));
        // The multipliers are stored negated, which is why the update below and the solves add
        // their products instead of subtracting them.
        scal(lm, -quot(T(1), B(m, k)), &B(m + 1, k));
        // ju is the last column the pivot rows so far can reach. It must not shrink, because a
        // long row swapped in earlier has already spread its entries to the right. With mu = 1 and
        // row 2 chosen at k = 1, ju becomes 3.
        ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
        int mm = m;
        for (int j = k + 1; j <= ju; j++) {
            // One column to the right, the same matrix row lies one band row higher, so the pivot
            // row l and the diagonal row mm climb together.
            l--;
            mm--;
            T t = B(l, j);
            if (l != mm) {
                B(l, j) = B(mm, j);
                B(mm, j) = t;
            }
            axpy(lm, t, &B(m + 1, k), &B(mm + 1, j));
        }
    }
    if (n >= 1) {
        // The last column has nothing below its diagonal to search, so it is its own pivot and is
        // only tested for zero. For n = 1 this is the whole factorisation.
        ipvt[n - 1] = n;
        if (mag(B(m, n)) == 0) *info = n;
    }
}

// Expects abd and ipvt as gbfa left them, with info 0, since each pivot is a divisor. b is
// overwritten by the solution.
template <typename T>
void gbsl(T *abd, int lda, int n, int ml, int mu, const int *ipvt, T *b, int job) {
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    int m = mu + ml + 1;
    if (job == 0) {
        // Without subdiagonals there are no multipliers and no interchanges, so L is the identity
        // and this pass drops out.
        if (ml != 0)
            for (int k = 1; k <= n - 1; k++) {
                int lm = std::min(ml, n - k), l = ipvt[k - 1];
                T t = b[l - 1];
                // Each interchange is applied just before its own multipliers, in the order of the
                // factorisation, because the multipliers of earlier columns were not permuted by
                // later swaps.
                if (l != k) {
                    b[l - 1] = b[k - 1];
                    b[k - 1] = t;
                }
                axpy(lm, t, &B(m + 1, k), &b[k]);
            }
        for (int k = n; k >= 1; k--) {
            b[k - 1] = quot(b[k - 1], B(m, k));
            // Counts the entries of U above the diagonal, up to ml + mu because of fill-in. With m
            // = 3 and k = 2 it is 1, so the update starts at band row 2 and at b[0].
            int c = std::min(k, m) - 1;
            axpy(c, -b[k - 1], &B(m - c, k), &b[k - c - 1]);
        }
        return;
    }
    // The transposed system takes the factors in the opposite order: U' forward here, then L'
    // backward.
    for (int k = 1; k <= n; k++) {
        int c = std::min(k, m) - 1;
        T t = dot(c, &B(m - c, k), &b[k - c - 1]);
        b[k - 1] = quot(b[k - 1] - t, conj(B(m, k)));
    }
    if (ml != 0)
        for (int k = n - 1; k >= 1; k--) {
            int lm = std::min(ml, n - k);
            b[k - 1] += dot(lm, &B(m + 1, k), &b[k]);
            int l = ipvt[k - 1];
            // The swap follows the sum here and k runs downward, which undoes the interchanges in
            // reverse.
            if (l != k) std::swap(b[l - 1], b[k - 1]);
        }
}

template <typename T>
void gbco(T *abd, int lda, int n, int ml, int mu, int *ipvt, typename real_of<T>::type *rcond,
          T *z) {
    using R = typename real_of<T>::type;
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    int m = ml + mu + 1;
    // The norm is the largest column sum and must be taken before gbfa overwrites abd.
    R anorm = 0;
    {
        // l counts the stored entries of column j and is marks the band row of the first. For n =
        // 5 and ml = mu = 1, l runs 2, 3, 3, 3, 2 while is goes from 3 to 2 and stays.
        int l = ml + 1, is = l + mu;
        for (int j = 1; j <= n; j++) {
            anorm = std::max(anorm, R(asum(l, &B(is, j))));
            if (is > ml + 1) is--;
            if (j <= mu) l++;
            if (j >= n - ml) l--;
        }
    }
    int info;
    // info is not passed on: zero pivots are replaced by harmless values in the solves below, and
    // singularity shows up through rcond.
    gbfa(abd, lda, n, ml, mu, ipvt, &info);
    // U' w = e (U^H for complex elements).
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    int ju = 0;
    for (int k = 1; k <= n; k++) {
        next_ek(n, z, k, ek, mag(B(m, k)));
        T &zk = z[k - 1];
        // Two candidates for this component, from +ek and -ek. The one that makes the remaining
        // components grow more is kept, since a large solution exposes a nearly singular matrix.
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        if (mag(B(m, k)) != 0) {
            wk = quot(wk, conj(B(m, k)));
            wkm = quot(wkm, conj(B(m, k)));
        } else {
            wk = 1;
            wkm = 1;
        }
        // Repeats the reach computed in gbfa, so that the row of U is followed through its
        // fill-in.
        ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
        int mm = m;
        for (int j = k + 1; j <= ju; j++) {
            mm--;
            // sm measures the growth wkm would give without storing it, while z is already updated
            // as if wk had won.
            sm += mag(z[j - 1] + wkm * conj(B(mm, j)));
            z[j - 1] += wk * conj(B(mm, j));
            s += mag(z[j - 1]);
        }
        if (s < sm) {
            // Adding the difference wkm - wk turns the update made for wk into the one for wkm,
            // without a saved copy of z.
            T t = wkm - wk;
            wk = wkm;
            mm = m;
            for (int j = k + 1; j <= ju; j++) {
                mm--;
                z[j - 1] += t * conj(B(mm, j));
            }
        }
        zk = wk;
    }
    normalise(n, z);
    // The two lambdas describe the banded L to the shared solver: how many multipliers column k
    // has, and where they start.
    R ynorm = lower_solves(
        n, z, ipvt, [&](int k) { return std::min(ml, n - k); },
        [&](int k) { return &B(m + 1, k); });
    // U z = v.
    for (int k = n; k >= 1; k--) {
        // Scaling z changes its relation to the right-hand side, so each factor is carried into
        // ynorm.
        ynorm = shrink(n, z, z[k - 1], mag(B(m, k))) * ynorm;
        z[k - 1] = mag(B(m, k)) != 0 ? quot(z[k - 1], B(m, k)) : T(1);
        int c = std::min(k, m) - 1;
        axpy(c, -z[k - 1], &B(m - c, k), &z[k - c - 1]);
    }
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

// The determinant is the product of the pivots gbfa left in band row m, with one sign change for
// each real interchange. For ipvt = 2, 2, 3 the sign flips once.
template <typename T>
void gbdi(T *abd, int lda, int n, int ml, int mu, const int *ipvt, T *det) {
    int m = ml + mu + 1;
    det_start(det);
    for (int i = 1; i <= n; i++) {
        if (ipvt[i - 1] != i) det[0] = -det[0];
        if (!det_multiply(det, at(abd, lda, m, i))) break;
    }
}

// Builds the upper factor R of A = R'R column by column, with a(i,j) in band row m + 1 + i - j.
// info holds j during column j, so an early return names the column that failed; it is 0 only
// after the last one.
template <typename T>
void pbfa(T *abd, int lda, int n, int m, int *info) {
    using R = typename real_of<T>::type;
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    for (int j = 1; j <= n; j++) {
        *info = j;
        R s = 0;
        // With m = 2 and j = 4, mu is 1 and jk is 2: the first pass divides a(2,4) by r(2,2), the
        // second takes r(2,3) r(2,4) from a(3,4) and divides by r(3,3).
        int ik = m + 1, jk = std::max(j - m, 1), mu = std::max(m + 2 - j, 1);
        for (int k = mu; k <= m; k++) {
            T t = B(k, j) - dot(k - mu, &B(ik, jk), &B(mu, j));
            t = quot(t, B(m + 1, jk));
            B(k, j) = t;
            s += re(conj(t) * t);
            ik--;
            jk++;
        }
        // A complex diagonal must be real.
        s = re(B(m + 1, j)) - s;
        // Tested before the square root: what is left of the diagonal must be positive, or the
        // matrix is not positive definite.
        if (s <= 0 || has_imag(B(m + 1, j))) return;
        B(m + 1, j) = std::sqrt(s);
    }
    *info = 0;
}

// Solves R'y = b forward and then R x = y backward, in place, with the factor from a pbfa that
// gave info 0.
template <typename T>
void pbsl(T *abd, int lda, int n, int m, T *b) {
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    for (int k = 1; k <= n; k++) {
        // lm counts the entries above the diagonal, la is the band row of the first and lb its
        // matrix row. For m = 2 and k = 4 they are 2, 1 and 2.
        int lm = std::min(k - 1, m), la = m + 1 - lm, lb = k - lm;
        b[k - 1] = quot(b[k - 1] - dot(lm, &B(la, k), &b[lb - 1]), B(m + 1, k));
    }
    for (int k = n; k >= 1; k--) {
        int lm = std::min(k - 1, m), la = m + 1 - lm, lb = k - lm;
        b[k - 1] = quot(b[k - 1], B(m + 1, k));
        axpy(lm, -b[k - 1], &B(la, k), &b[lb - 1]);
    }
}

template <typename T>
void pbco(T *abd, int lda, int n, int m, typename real_of<T>::type *rcond, T *z, int *info) {
    using R = typename real_of<T>::type;
    auto B = [&](int i, int j) -> T & { return at(abd, lda, i, j); };
    for (int j = 1; j <= n; j++) {
        int l = std::min(j, m + 1), mu = std::max(m + 2 - j, 1);
        // Only the upper triangle is stored, so each off-diagonal element counts in its own column
        // and, by symmetry, in the column of its row. For diagonal 4, 3 and off-diagonal 1, z ends
        // as 5, 4 and the norm is 5.
        z[j - 1] = R(asum(l, &B(mu, j)));
        int k = j - l;
        for (int i = mu; i <= m; i++) {
            k++;
            z[k - 1] += mag(B(i, j));
        }
    }
    R anorm = 0;
    for (int j = 0; j < n; j++) anorm = std::max(anorm, re(z[j]));
    pbfa(abd, lda, n, m, info);
    // rcond is not set on this path, so info has to be checked before rcond is read.
    if (*info != 0) return;
    // R' w = e (R^H for complex elements).
    T ek = 1;
    for (int j = 0; j < n; j++) z[j] = 0;
    for (int k = 1; k <= n; k++) {
        next_ek(n, z, k, ek, re(B(m + 1, k)));
        T &zk = z[k - 1];
        T wk = ek - zk, wkm = -ek - zk;
        R s = mag(wk), sm = mag(wkm);
        wk = quot(wk, B(m + 1, k));
        wkm = quot(wkm, B(m + 1, k));
        int j2 = std::min(k + m, n);
        // The last column has no later components to compare, so wk stands as computed.
        if (k + 1 <= j2) {
            int i = m + 1;
            for (int j = k + 1; j <= j2; j++) {
                i--;
                sm += mag(z[j - 1] + wkm * conj(B(i, j)));
                z[j - 1] += wk * conj(B(i, j));
                s += mag(z[j - 1]);
            }
            if (s < sm) {
                T t = wkm - wk;
                wk = wkm;
                i = m + 1;
                for (int j = k + 1; j <= j2; j++) {
                    i--;
                    z[j - 1] += t * conj(B(i, j));
                }
            }
        }
        zk = wk;
    }
    normalise(n, z);
    // R y = w, and R z = v below with the scalings counted.
    auto back_solve = [&](R &ynorm, bool count) {
        for (int k = n; k >= 1; k--) {
            R s = shrink(n, z, z[k - 1], re(B(m + 1, k)));
            if (count) ynorm = s * ynorm;
            z[k - 1] = quot(z[k - 1], B(m + 1, k));
            int lm = std::min(k - 1, m), la = m + 1 - lm, lb = k - lm;
            axpy(lm, -z[k - 1], &B(la, k), &z[lb - 1]);
        }
    };
    R ynorm = 1;
    // The first solve only prepares the start vector, so its scalings are left out and ynorm
    // starts again at 1 afterwards.
    back_solve(ynorm, false);
    normalise(n, z);
    ynorm = 1;
    // R' v = y.
    for (int k = 1; k <= n; k++) {
        int lm = std::min(k - 1, m), la = m + 1 - lm, lb = k - lm;
        z[k - 1] -= dot(lm, &B(la, k), &z[lb - 1]);
        ynorm = shrink(n, z, z[k - 1], re(B(m + 1, k))) * ynorm;
        z[k - 1] = quot(z[k - 1], B(m + 1, k));
    }
    ynorm = normalise(n, z) * ynorm;
    back_solve(ynorm, true);
    ynorm = normalise(n, z) * ynorm;
    *rcond = anorm != 0 ? ynorm / anorm : 0;
}

// The determinant of A is the square of that of R, hence d * d. There are no interchanges, so no
// sign to follow, and the result is real for complex matrices too.
template <typename T>
void pbdi(T *abd, int lda, int n, int m, typename real_of<T>::type *det) {
    det_start(det);
    for (int i = 1; i <= n; i++) {
        auto d = re(at(abd, lda, m + 1, i));
        if (!det_multiply(det, d * d)) break;
    }
}

}  // namespace
}  // namespace linpack

extern "C" {

// The entry points take every argument by pointer, and the type of abd selects the template
// instance.
S_EXPORT void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info) {
    linpack::gbfa(abd, *lda, *n, *ml, *mu, ipvt, info);
}
S_EXPORT void sgbfa_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, int *info) {
    linpack::gbfa(abd, *lda, *n, *ml, *mu, ipvt, info);
}
S_EXPORT void dgbco_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, double *rcond, double *z) {
    linpack::gbco(abd, *lda, *n, *ml, *mu, ipvt, rcond, z);
}
S_EXPORT void sgbco_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     int *ipvt, float *rcond, float *z) {
    linpack::gbco(abd, *lda, *n, *ml, *mu, ipvt, rcond, z);
}
// job 0 solves with A; any other value solves with the transpose.
S_EXPORT void dgbsl_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *b, const int *job) {
    linpack::gbsl(abd, *lda, *n, *ml, *mu, ipvt, b, *job);
}
S_EXPORT void sgbsl_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *b, const int *job) {
    linpack::gbsl(abd, *lda, *n, *ml, *mu, ipvt, b, *job);
}
S_EXPORT void dgbdi_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, double *det) {
    linpack::gbdi(abd, *lda, *n, *ml, *mu, ipvt, det);
}
S_EXPORT void sgbdi_(float *abd, const int *lda, const int *n, const int *ml, const int *mu,
                     const int *ipvt, float *det) {
    linpack::gbdi(abd, *lda, *n, *ml, *mu, ipvt, det);
}
S_EXPORT void dpbfa_(double *abd, const int *lda, const int *n, const int *m, int *info) {
    linpack::pbfa(abd, *lda, *n, *m, info);
}
S_EXPORT void spbfa_(float *abd, const int *lda, const int *n, const int *m, int *info) {
    linpack::pbfa(abd, *lda, *n, *m, info);
}
S_EXPORT void dpbco_(double *abd, const int *lda, const int *n, const int *m, double *rcond,
                     double *z, int *info) {
    linpack::pbco(abd, *lda, *n, *m, rcond, z, info);
}
S_EXPORT void spbco_(float *abd, const int *lda, const int *n, const int *m, float *rcond,
                     float *z, int *info) {
    linpack::pbco(abd, *lda, *n, *m, rcond, z, info);
}
S_EXPORT void dpbsl_(double *abd, const int *lda, const int *n, const int *m, double *b) {
    linpack::pbsl(abd, *lda, *n, *m, b);
}
S_EXPORT void spbsl_(float *abd, const int *lda, const int *n, const int *m, float *b) {
    linpack::pbsl(abd, *lda, *n, *m, b);
}
S_EXPORT void dpbdi_(double *abd, const int *lda, const int *n, const int *m, double *det) {
    linpack::pbdi(abd, *lda, *n, *m, det);
}
S_EXPORT void spbdi_(float *abd, const int *lda, const int *n, const int *m, float *det) {
    linpack::pbdi(abd, *lda, *n, *m, det);
}
S_EXPORT void zgbfa_(blas_complex16 *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, int *info) {
    linpack::gbfa(abd, *lda, *n, *ml, *mu, ipvt, info);
}
S_EXPORT void zgbco_(blas_complex16 *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, int *ipvt, double *rcond, blas_complex16 *z) {
    linpack::gbco(abd, *lda, *n, *ml, *mu, ipvt, rcond, z);
}
S_EXPORT void zgbsl_(blas_complex16 *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, blas_complex16 *b, const int *job) {
    linpack::gbsl(abd, *lda, *n, *ml, *mu, ipvt, b, *job);
}
// Here det is complex, since the pivots of a general complex band are.
S_EXPORT void zgbdi_(blas_complex16 *abd, const int *lda, const int *n, const int *ml,
                     const int *mu, const int *ipvt, blas_complex16 *det) {
    linpack::gbdi(abd, *lda, *n, *ml, *mu, ipvt, det);
}
S_EXPORT void zpbfa_(blas_complex16 *abd, const int *lda, const int *n, const int *m, int *info) {
    linpack::pbfa(abd, *lda, *n, *m, info);
}
S_EXPORT void zpbco_(blas_complex16 *abd, const int *lda, const int *n, const int *m,
                     double *rcond, blas_complex16 *z, int *info) {
    linpack::pbco(abd, *lda, *n, *m, rcond, z, info);
}
S_EXPORT void zpbsl_(blas_complex16 *abd, const int *lda, const int *n, const int *m,
                     blas_complex16 *b) {
    linpack::pbsl(abd, *lda, *n, *m, b);
}
S_EXPORT void zpbdi_(blas_complex16 *abd, const int *lda, const int *n, const int *m,
                     double *det) {
    linpack::pbdi(abd, *lda, *n, *m, det);
}
}
