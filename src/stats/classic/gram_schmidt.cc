// Gram-Schmidt QR with reorthogonalisation and column insertion.  The
// control block of the orthogonalisation (its acceptance parameters and the
// failure flag of the latest call) is in the folder's state record; gs_
// sets the parameters, the other routines only read them.
#include "stats/classic/gram_schmidt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "numerical/linpack/linpack.h"
#include "stats/classic/classic_state.h"

// Builds Q and R one column at a time by appending, and can also insert a column in the middle of
// an existing factorisation. Control runs from gs_ through qrfact_, zzqrfa_, icol_ and zzicol_ to
// orthog_ and zzorth_, which split a column into coefficients on the basis and a remainder. Within
// this chain, the names without zz take scratch space from the S stack and pass it to their zz
// counterparts. zzorth_ leaves its outcome in the shared control block, where zzicol_ reads it
// through orthog_failed before touching q. calcrf_ and applrf_ then make R triangular again after
// an insertion before the last column.
KELB_ARG_SIGNATURES(classic_gram_schmidt_signatures) = {
    {"gs_", "x:real[n*p] n:int p:int q:real[n*p] r:real[p*p]"},
    {"qrfact_", "n:int p:int x:real[n*p] q:real[n*p] r:real[p*p]"},
    {"zzqrfa_", "n:int p:int x:real[n*p] q:real[n*p] r:real[p*p] work:real[n]"},
    {"icol_", "n:int k:int q:real[n*k] r:real[ldr*k] l:int[1] col:real[n] ldr:int"},
    {"zzicol_", "n:int k:int q:real[n*k] r:real[ldr*k] l:int[1] col:real[n] work:real[ldr] ldr:int"},
    {"orthog_", "n:int k:int q:real[n*k] x:real[n] coef:real[k] rho:real[1] normalize:lgl[1] ldw:int"},
    {"zzorth_", "n:int k:int q:real[n*k] x:real[n] coef:real[k] rho:real[1] normalize:lgl[1] wn:real[n] "
                "wk:real[ldw] ldw:int"},
    {"calcrf_", "a:real[1] b:real[1] c:real[1] s:real[1]"},
    {"applrf_", "c:real[1] s:real[1] k1:int k2:int x:real[(k2-k1)*incx+1] y:real[(k2-k1)*incy+1] incx:int "
                "incy:int"},
};

namespace {

constexpr int32_t real_mode = 3;

float *real_work(int32_t n) { return reinterpret_cast<float *>(item_address(jstkgt_(&n, &real_mode))); }

// The count must equal the number of real_work blocks the caller still holds.
void release_work(int32_t count) { jstkrl_(&count); }

float norm(int32_t n, float *x) {
    const int one = 1;
    return snrm2_(&n, x, &one);
}

// A position or work size that would take the routine outside the arrays
// S handed over: the call ends before anything is written.
void check_insertion(const char *routine, int32_t k, int32_t l, int32_t ldr) {
    // Position l equal to k means a plain append. ldr must reach k because it is both the column
    // stride of r and the length of the work array that receives k values.
    if (k < 1 || l < 1 || l > k || ldr < k)
        rtl_abort(("Error: " + std::string(routine) + ": column position or leading dimension out of range")
                      .c_str());
}

}  // namespace

// zzorth_ clears the flag on entry, so the answer concerns only the latest call and must be read
// before another one.
bool orthog_failed() { return classic_st().orthog_control.failed != 0; }

// Finds c and s that fold b into a, leaving the signed length in a and zero in b. For a = 3 and b
// = 4, m is 4 and t is 4 * sqrt(0.5625 + 1) = 5, so c = 0.6, s = 0.8 and a becomes 5.
void calcrf_(float *a, float *b, float *c, float *s) {
    if (*b == 0) {
        *c = 1;
        *s = 0;
        return;
    }
    // Dividing by the larger magnitude first keeps the squares from overflowing or vanishing.
    const float m = std::max(std::fabs(*a), std::fabs(*b));
    const float am = *a / m, bm = *b / m;
    float t = m * std::sqrt(am * am + bm * bm);
    // Giving t the sign of a makes c nonnegative, so the division by 1 + c in applrf_ cannot meet
    // zero.
    if (*a < 0) t = -t;
    *c = *a / t;
    *s = *b / t;
    *a = t;
    *b = 0;
}

// The symmetric reflection with rows (c, s) and (s, -c); the second
// component is formed from the first through nu = s / (1 + c).
void applrf_(const float *c, const float *s, const int32_t *k1, const int32_t *k2, float *x, float *y,
             const int32_t *incx, const int32_t *incy) {
    // k1 and k2 give only the number of elements, both ends included; x and y must already point
    // at the first pair.
    const long count = long(*k2) - *k1 + 1;
    if (count <= 0) return;
    const float nu = *s / (1 + *c);
    for (long i = 0; i < count; i++) {
        float &xi = x[i * *incx], &yi = y[i * *incy];
        const float u = *c * xi + *s * yi;
        // Equals s * x - c * y, because s * s / (1 + c) is 1 - c. It needs the old xi, so xi is
        // overwritten afterwards.
        const float ynew = (u + xi) * nu - yi;
        xi = u;
        yi = ynew;
    }
}

// On acceptance the incoming x equals Q * coef plus rho times the normalised x. The columns of q
// must already be orthonormal.
void zzorth_(const int32_t *n, const int32_t *k, const float *q, float *x, float *coef, float *rho,
             const int32_t *normalize, float *wn, float *wk, const int32_t * /*ldw*/) {
    classic_state &st = classic_st();
    const long nn = *n, kk = *k;
    st.orthog_control.failed = 0;
    std::fill(coef, coef + kk, 0.0f);
    const float rho0 = norm(*n, x);
    *rho = rho0;
    float previous = rho0;
    for (int passes = 1;; passes++) {
        std::fill(wn, wn + nn, 0.0f);
        // Every dot product in a pass uses the same x; the projections are gathered in wn and
        // subtracted together afterwards.
        for (long j = 0; j < kk; j++) {
            const float *qj = q + j * nn;
            double dot = 0;  // accumulated wider than the stored single
            for (long i = 0; i < nn; i++) dot += double(qj[i]) * x[i];
            wk[j] = float(dot);
            for (long i = 0; i < nn; i++) wn[i] += wk[j] * qj[i];
        }
        // Later passes find small corrections, so the coefficients are summed over passes, not
        // replaced.
        for (long j = 0; j < kk; j++) coef[j] += wk[j];
        for (long i = 0; i < nn; i++) x[i] -= wn[i];
        const float current = norm(*n, x);
        const float t = norm(*k, wk);
        if (nn == kk) {  // the basis already spans the space
            std::fill(x, x + nn, 0.0f);
            *rho = 0;
            return;
        }
        // A large drop in length means cancellation, so another pass is made. With the values from
        // gs_, a fall from 1 to 0.5 repeats since 1 > 0.7, while a fall to 0.8 is accepted since 1
        // <= 1.12. The second test ends the loop when x lies almost wholly in the span of q.
        if (previous + st.orthog_control.coef_weight * t <= st.orthog_control.ratio * current ||
            current <= st.orthog_control.rel_tol * rho0) {
            // Only the lowest bit is tested, so both 1 and the -1 passed by zzicol_ count as true.
            if (*normalize & 1)
                for (long i = 0; i < nn; i++) x[i] /= current;
            *rho = current;
            return;
        }
        // On giving up, rho still holds the starting length and x the unnormalised remainder.
        if (passes == 5) {
            st.orthog_control.failed = -1;
            return;
        }
        previous = current;
    }
}

void orthog_(const int32_t *n, const int32_t *k, const float *q, float *x, float *coef, float *rho,
             const int32_t *normalize, const int32_t *ldw) {
    if (*ldw < *k) rtl_abort("Error: orthog: work dimension below the number of columns");
    float *wn = real_work(*n);
    float *wk = real_work(*ldw);
    zzorth_(n, k, q, x, coef, rho, normalize, wn, wk, ldw);
    release_work(2);
}

void zzicol_(const int32_t *n, const int32_t *k, float *q, float *r, const int32_t *l, float *col,
             float *work, const int32_t *ldr) {
    check_insertion("zzicol", *k, *l, *ldr);
    const long nn = *n, kk = *k, ll = *l, ld = *ldr;
    auto R = [&](long i, long j) -> float & { return r[(i - 1) + (j - 1) * ld]; };  // from 1
    // Columns move right starting from the last, so none is overwritten before it is copied.
    for (long j = kk - 1; j >= ll; j--)
        for (long i = 1; i <= j; i++) R(i, j + 1) = R(i, j);
    // Each shifted column ends one row above its new diagonal; that entry must start at zero
    // because the reflections fill it in.
    for (long i = ll + 1; i <= kk; i++) R(i, i) = 0;
    const int32_t km1 = *k - 1, normalize = -1;
    // Afterwards work holds the k - 1 coefficients followed by rho, which is the new column
    // expressed in the extended basis.
    orthog_(n, &km1, q, col, work, work + km1, &normalize, ldr);
    if (orthog_failed()) return;
    std::copy(col, col + nn, q + (kk - 1) * nn);
    const int32_t one = 1;
    // Works upward, folding each work entry into the one above. With k = 4 and l = 2, rows 3 and 4
    // are combined first, then rows 2 and 3, leaving two entries for column 2.
    for (long j = kk - 1; j >= ll; j--) {
        float c, s;
        calcrf_(&work[j - 1], &work[j], &c, &s);
        const int32_t from = int32_t(j + 1), rows = *n;
        applrf_(&c, &s, &from, k, &R(j, j + 1), &R(j + 1, j + 1), ldr, ldr);
        // The reflection is its own inverse, so applying it to the rows of r and the matching
        // columns of q leaves their product unchanged.
        applrf_(&c, &s, &one, &rows, q + (j - 1) * nn, q + j * nn, &one, &one);
    }
    for (long i = 1; i <= ll; i++) R(i, ll) = work[i - 1];
}

void icol_(const int32_t *n, const int32_t *k, float *q, float *r, const int32_t *l, float *col,
           const int32_t *ldr) {
    check_insertion("icol", *k, *l, *ldr);
    float *work = real_work(*ldr);
    zzicol_(n, k, q, r, l, col, work, ldr);
    release_work(1);
}

void zzqrfa_(const int32_t *n, const int32_t *p, const float *x, float *q, float *r, float *work) {
    const long nn = *n;
    for (int32_t j = 1; j <= *p; j++) {
        // The column is copied because the orthogonalisation overwrites its input, and x must stay
        // intact.
        std::copy(x + (j - 1) * nn, x + j * nn, work);
        // Passing j as both size and position makes each step an append, so entries of r below the
        // diagonal are never written.
        icol_(n, &j, q, r, &j, work, p);
    }
}

void qrfact_(const int32_t *n, const int32_t *p, const float *x, float *q, float *r) {
    float *work = real_work(*n);
    zzqrfa_(n, p, x, q, r, work);
    release_work(1);
}

void gs_(const float *x, const int32_t *n, const int32_t *p, float *q, float *r) {
    classic_state &st = classic_st();
    // A zero weight removes the coefficient length from the acceptance test. These settings stay
    // in force for later direct calls to the other routines.
    st.orthog_control.coef_weight = 0.0f;
    st.orthog_control.ratio = 1.4f;
    st.orthog_control.rel_tol = 1.2e-7f;
    qrfact_(n, p, x, q, r);
}
