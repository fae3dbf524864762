// Vector, polynomial and matrix helpers of the ARIMA code, and the
// Durbin-Levinson map between coefficients and unconstrained values.
#include "stats/timeseries/arima_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"
#include "storage/storage.h"
#include "stats/timeseries/arima.h"

// Coefficients of the product of two polynomials, lowest power first: (1, -0.5) times (1, -1)
// gives (1, -1.5, 0.5). The accumulation relies on S_alloc handing out zeroed storage.
double *m2poly(const double *a, int32_t na, const double *b, int32_t nb) {
    const long n = static_cast<long>(na) + nb - 1;
    double *c = static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
    for (long i = 0; i < na; i++)
        for (long j = 0; j < nb; j++) c[i + j] += a[i] * b[j];
    return c;
}

// Each string lists the arguments in call order, with extents in brackets that may refer to other
// arguments. For dmatmul with lda 5, m 3 and k 2, a needs 5*1+3 = 8 doubles, not 10.
KELB_ARG_SIGNATURES(ts_arima_util_signatures) = {
    {"invpoly", "a:dbl[n] n:int psi:dbl[m] m:int unused:any"},
    {"trpc", "p:int coef:dbl[p] out:dbl[p] ier:int[1]"},
    {"untrpc", "p:int u:dbl[p] out:dbl[p] work:dbl[p]"},
    // A leading dimension below the row count must not let the last column
    // reach past the end: the lengths are those of the elements touched.
    {"dmatmul", "lda:int m:int k:int a:dbl[lda*(k-1)+m] ldb:int n:int b:dbl[ldb*(n-1)+k] ldc:int "
                "c:dbl[ldc*(n-1)+m]"},
    {"dmatout", "lda:int m:int k:int a:dbl[lda*(k-1)+m] ldb:int n:int b:dbl[ldb*(k-1)+n] ldc:int "
                "c:dbl[ldc*(n-1)+m]"},
    {"ddcopy", "n:int src:dbl[n] dst:dbl[n]"},
    {"dinit0", "ld:int n:int a:dbl[ld*n]"},
    {"diniti", "ld:int n:int a:dbl[ld*n]"},
    {"dsmulv", "n:int s:dbl[1] v:dbl[n]"},
    {"mulr", "n:int ld:int a:dbl[ld*(q-1)+n] q:int theta:dbl[q] out:dbl[n]"},
    {"mulphi", "n:int ld:int a:dbl[ld*(n-1)+n] p:int phi:dbl[p]"},
    {"iamax", "n:int iv:int[n]"},
    {"polarc", "re:dbl[n] im:dbl[n] n:int mode:int[1]"},
    {"icov", "c:dbl[n*n] n:int phi:dbl[n] p:int theta:dbl[n] q:int w1:dbl[n*n] w2:dbl[n*n] "
             "work:dbl[2*n] ier:int[1]"},
};

// Asks for at least one element, so a zero count still yields a usable pointer. The zeros come
// from S_alloc, which also owns the storage, so callers do not free it.
double *arima_zeroed(long n) {
    return static_cast<double *>(S_alloc(n > 0 ? n : 1, sizeof(double), S_evaluator));
}

// One prediction step in place, which needs r >= 1 and p <= r. With phi = (0.5, 0.2), the state
// (2, 1) becomes (1 + 2*0.5, 0 + 2*0.2) = (2, 0.4).
void predst_(const int32_t *r_, double *a, const int32_t *p_, const double *phi) {
    const int32_t r = *r_, p = *p_;
    // The shift overwrites the first element, which the phi terms still need.
    const double a0 = a[0];
    for (int32_t i = 0; i < r - 1; i++) a[i] = a[i + 1];
    a[r - 1] = 0;
    for (int32_t i = 0; i < p; i++) a[i] += a0 * phi[i];
}

// Multiplies the AR and differencing polynomials and flips the signs to get recursion
// coefficients: ar = (1, -0.5) with diff = (1, -1) gives phi = (1.5, -0.5) and p = 2.
double *combined_phi(const arimamod *mod, int32_t *p) {
    double *c = m2poly(mod->ar, mod->n_ar, mod->diff, mod->n_diff);
    *p = mod->n_ar + mod->n_diff - 2;
    for (int32_t i = 1; i <= *p; i++) c[i] = -c[i];
    // Skips the leading coefficient, so the result points inside the allocated block; when p is 0
    // there is nothing to read there.
    return c + 1;
}

// Copies in ascending order, so overlapping ranges work only if dst does not start inside src
// after its beginning.
void vec_vec(const double *src, double *dst, int32_t n) {
    for (int32_t i = 0; i < n; i++) dst[i] = src[i];
}

int32_t max0(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t min0(int32_t a, int32_t b) { return a < b ? a : b; }

void vec_a(double *v, int32_t n, double c) {
    for (int32_t i = 0; i < n; i++) v[i] = c;
}
void vecPvec(const double *x, double *y, int32_t n) {
    for (int32_t i = 0; i < n; i++) y[i] += x[i];
}
// The second argument is both left operand and destination: this leaves y - x in y, just as
// vecDvec leaves y / x.
void vecMvec(const double *x, double *y, int32_t n) {
    for (int32_t i = 0; i < n; i++) y[i] -= x[i];
}
void vecTvec(const double *x, double *y, int32_t n) {
    for (int32_t i = 0; i < n; i++) y[i] *= x[i];
}
void vecDvec(const double *x, double *y, int32_t n) {
    for (int32_t i = 0; i < n; i++) y[i] /= x[i];
}
void vecPa(double *v, int32_t n, double c) {
    for (int32_t i = 0; i < n; i++) v[i] += c;
}
void vecMa(double *v, int32_t n, double c) {
    for (int32_t i = 0; i < n; i++) v[i] -= c;
}
void vecTa(double *v, int32_t n, double c) {
    for (int32_t i = 0; i < n; i++) v[i] *= c;
}
void vecDa(double *v, int32_t n, double c) {
    for (int32_t i = 0; i < n; i++) v[i] /= c;
}

double in_prod(const double *x, const double *y, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; i++) s += x[i] * y[i];
    return s;
}

// Only the square case is offered: with unequal lengths the rows, nx apart,
// would overlap or run past an nx by ny result.
void out_prod(const double *x, int32_t nx, const double *y, int32_t ny, double *out) {
    // Unequal lengths return without any signal, and out keeps its former contents.
    if (nx != ny) return;
    for (long i = 0; i < nx; i++)
        for (long j = 0; j < nx; j++) out[i * nx + j] = x[i] * y[j];
}

void nreverse(double *v, int32_t n) {
    for (int32_t i = 0, j = n - 1; i < j; i++, j--) std::swap(v[i], v[j]);
}

// Computes x'Ax from the diagonal and the elements a[i*n+j] with j < i, counting each of the
// latter twice, so the other triangle is never read. For A = (2, 1; 1, 3) and x = (1, 2) it is 2 +
// 12 + 4 = 18.
double quad_norm_sym(const double *a, const double *x, int32_t n) {
    double s = 0;
    for (long i = 0; i < n; i++) {
        s += x[i] * x[i] * a[i * n + i];
        for (long j = 0; j < i; j++) s += 2 * a[i * n + j] * x[i] * x[j];
    }
    return s;
}

namespace {

// C = A op(B), op(B)(l, j) = B(l, j) or B(j, l).
void product(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
             const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc, double *c,
             bool transpose) {
    // Storage is by columns. Results are written while a and b are still being read, so c must not
    // overlap either; k = 0 fills c with zeros.
    for (long j = 0; j < *n; j++)
        for (long i = 0; i < *m; i++) {
            double s = 0;
            for (long l = 0; l < *k; l++)
                s += a[i + l * *lda] * (transpose ? b[j + l * *ldb] : b[l + j * *ldb]);
            c[i + j * *ldc] = s;
        }
}

}  // namespace

extern "C" void dmatmul_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                         const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                         double *c) {
    product(lda, m, k, a, ldb, n, b, ldc, c, false);
}

extern "C" void dmatout_(const int32_t *lda, const int32_t *m, const int32_t *k, const double *a,
                         const int32_t *ldb, const int32_t *n, const double *b, const int32_t *ldc,
                         double *c) {
    product(lda, m, k, a, ldb, n, b, ldc, c, true);
}

// Runs the Durbin-Levinson recursion downwards: at order k the last coefficient is the partial
// autocorrelation a, which is removed from the lower ones and then mapped to the whole real line.
// For (0.5, 0.2), a is 0.2, the first coefficient becomes 0.5/0.8 = 0.625, and the output is about
// (1.466, 0.405).
extern "C" void trpc_(const int32_t *p, const double *coef, double *out, int32_t *ier) {
    *ier = 0;
    const long n = *p;
    for (long i = 0; i < n; i++) out[i] = coef[i];
    for (long k = n; k >= 1; k--) {
        const double a = out[k - 1];
        // A partial autocorrelation of size 1 or more means the coefficients are not stationary.
        // On this return out is only partly converted, so callers must test ier before using it.
        if (a * a >= 1.0) {
            *ier = 1;
            return;
        }
        const double d = 1 - a * a;
        for (long j = 1; j <= k / 2 && k > 1; j++) {
            const long l = k - j;
            if (l > j) {
                // Coefficients j and k-j depend on each other, so both old values are saved before
                // either is replaced.
                const double oj = out[j - 1], ol = out[l - 1];
                out[j - 1] = (oj + a * ol) / d;
                out[l - 1] = (ol + a * oj) / d;
            } else if (l == j) {
                // The middle coefficient of an even order pairs with itself, and (1 + a)/(1 - a*a)
                // reduces to 1/(1 - a).
                out[j - 1] /= 1 - a;
            }
        }
        out[k - 1] = std::log((1 + a) / (1 - a));
    }
}

// Inverse of trpc_: each value becomes a partial autocorrelation, and the recursion builds the
// coefficients up one order at a time. Partial autocorrelations 0.625 and 0.2 give a first
// coefficient of 0.625 - 0.2*0.625 = 0.5 and a second of 0.2.
extern "C" void untrpc_(const int32_t *p, const double *u, double *out, double *work) {
    for (long k = 1; k <= *p; k++) {
        // (1 - e^-u)/(1 + e^-u), without the overflow of e^-u for large -u.
        const double a = std::tanh(u[k - 1] / 2);
        out[k - 1] = a;
        work[k - 1] = a;
        if (k > 1) {
            // Every new coefficient needs two from the previous order, so work keeps that order
            // intact until the whole of out is done.
            for (long j = 1; j < k; j++) out[j - 1] = work[j - 1] - a * work[k - j - 1];
            for (long j = 1; j < k; j++) work[j - 1] = out[j - 1];
        }
    }
}

// Only m weights are written even when m < n, so that psi checked for m
// values from S is never overrun.
extern "C" void invpoly_(const double *a, const int32_t *n, double *psi, const int32_t *m, const void *) {
    // Expands 1/(1 - a_1 z - a_2 z^2 - ...) without storing the leading 1; a = (0.5) gives 0.5,
    // 0.25, 0.125 and so on.
    const long N = *n, M = *m;
    for (long k = 1; k <= M; k++) {
        // This term is a_k times the unstored leading weight 1, and it vanishes beyond the n given
        // coefficients.
        double s = k <= N ? a[k - 1] : 0;
        for (long j = 1; j <= std::min(k - 1, N); j++) s += a[j - 1] * psi[k - j - 1];
        psi[k - 1] = s;
    }
}

extern "C" void ddcopy_(const int32_t *n, const double *src, double *dst) {
    for (long i = 0; i < *n; i++) dst[i] = src[i];
}

extern "C" void dinit0_(const int32_t *ld, const int32_t *n, double *a) {
    // Clears all ld rows of each column, and the product is taken in long so that it cannot
    // overflow 32 bits.
    for (long i = 0; i < static_cast<long>(*ld) * *n; i++) a[i] = 0;
}

extern "C" void diniti_(const int32_t *ld, const int32_t *n, double *a) {
    dinit0_(ld, n, a);
    for (long i = 0; i < std::min(*ld, *n); i++) a[i + i * *ld] = 1;
}

extern "C" void dsmulv_(const int32_t *n, const double *s, double *v) {
    for (long i = 0; i < *n; i++) v[i] *= *s;
}

// Returns the largest absolute value, not its position as the BLAS routine idamax does. The first
// element is read unconditionally, so n must be at least 1.
extern "C" int32_t iamax_(const int32_t *n, const int32_t *iv) {
    int32_t m = std::abs(iv[0]);
    for (long i = 1; i < *n; i++) m = std::max(m, std::abs(iv[i]));
    return m;
}

// Product of the first q columns of a with theta; out must not overlap a, whose later rows are
// still to be read.
extern "C" void mulr_(const int32_t *n, const int32_t *ld, const double *a, const int32_t *q,
                      const double *theta, double *out) {
    for (long i = 0; i < *n; i++) {
        double s = 0;
        for (long k = 0; k < *q; k++) s += a[i + k * *ld] * theta[k];
        out[i] = s;
    }
}

// Replaces A by A T, where T is the transition matrix with phi as first column and ones just above
// the diagonal. With phi = (0.5, 0.2) the row (1, 2) becomes (0.9, 1).
extern "C" void mulphi_(const int32_t *n, const int32_t *ld, double *a, const int32_t *p,
                        const double *phi) {
    const long N = *n, L = *ld;
    for (long i = 0; i < N; i++) {
        double first = 0;
        for (long k = 0; k < std::min(static_cast<long>(*p), N); k++) first += a[i + k * L] * phi[k];
        // The shift runs from the right so that no column is overwritten before it has been
        // copied; the new first column was computed beforehand for the same reason.
        for (long k = N - 1; k >= 1; k--) a[i + k * L] = a[i + (k - 1) * L];
        a[i] = first;
    }
}

// Converts in place, to polar form for a positive mode and back to rectangular otherwise, with im
// holding degrees in the polar form.
extern "C" void polarc_(double *re, double *im, const int32_t *n, const int32_t *mode) {
    constexpr double tiny = 1.1920928955078125e-07, degrees = 57.29577951308232;
    for (long k = 0; k < *n; k++) {
        const double x = re[k], y = im[k];
        if (*mode <= 0) {
            // The inverse of the conversion below, the angle in degrees.
            re[k] = x * std::cos(y / degrees);
            im[k] = x * std::sin(y / degrees);
            continue;
        }
        double modulus, angle;
        // Treats points close to an axis separately, which also keeps y / x away from a zero
        // divisor. The origin falls here and gets modulus 0 and angle 270.
        if (std::fabs(x) < tiny) {
            modulus = std::fabs(y);
            angle = y > 0 ? 90 : 270;
        } else if (std::fabs(y) < tiny) {
            modulus = std::fabs(x);
            angle = x < 0 ? 180 : 0;
        } else {
            modulus = std::sqrt(x * x + y * y);
            angle = std::atan(y / x) * degrees;
            // atan covers only the right half plane, so points on the left are turned by 180
            // degrees: (-1, 1) goes from -45 to 135, and (-1, -1) from 45 to -135.
            if (x < 0 && y > 0) angle += 180;
            if (x < 0 && y < 0) angle -= 180;
        }
        re[k] = modulus;
        im[k] = angle;
    }
}

// Sums of transition powers give the first column from one n by n solve;
// the other columns follow from it.
extern "C" void icov_(double *c, const int32_t *n, const double *phi, const int32_t *p,
                      const double *theta, const int32_t *q, double *w1, double *w2, double *work,
                      int32_t *ier) {
    const long N = *n;
    // The weights are zero-padded to n: a larger q would read past theta
    // and the columns of w1.
    const int32_t one = 1, q_used = std::min(*q, *n);
    *ier = 0;
    diniti_(n, n, w1);
    diniti_(n, n, w2);
    dinit0_(n, n, c);
    double *u = work + N;
    // At the top of pass i, w1 holds T^(i-1) for the transition matrix T of mulphi_, and u becomes
    // that power times theta.
    for (long i = 1; i <= N; i++) {
        mulr_(n, n, w1, &q_used, theta, u);
        for (long k = 1; k <= N - i + 1; k++)
            for (long r = 0; r < N; r++) c[r + (k - 1) * N] += theta[i + k - 2] * u[r];
        mulphi_(n, n, w1, p, phi);
        if (phi[i - 1] != 0)
            for (long r = 0; r < N * N; r++) w2[r] -= phi[i - 1] * w1[r];
    }
    // The pivots are integers: they get a block of their own rather than
    // the first half of work.
    int32_t *pivots = static_cast<int32_t *>(S_alloc(N > 0 ? N : 1, sizeof(int32_t), S_evaluator));
    int32_t info = 0;
    dgefa_(w2, n, n, pivots, &info);
    if (info != 0) {
        *ier = info;
        // A zero pivot leaves c with the partial sums only, so c is meaningful only when ier is 0.
        return;
    }
    const int32_t job = 1;
    // Job 1 asks for the inverse alone, which replaces the factor in w2. The scratch area is the
    // former u, no longer needed.
    dgedi_(w2, n, n, pivots, w1, work + N, &job);
    double *v = work, *t = work + N;
    dmatmul_(n, n, n, w2, n, &one, c, n, v);
    dinit0_(n, n, w1);
    // Works down in Horner fashion: at step k, w1 is the sum over m >= k of phi_m T^(m-k+1), and
    // column k gains w1 times the first column v.
    for (long k = N; k >= 2; k--) {
        for (long j = 0; j < N; j++) {
            // These two updates add phi_k T, the first column and the diagonal above the main one
            // being the only nonzero parts of T.
            w1[j] += phi[k - 1] * phi[j];
            if (j + 1 < N) w1[j + (j + 1) * N] += phi[k - 1];
        }
        dmatmul_(n, n, n, w1, n, &one, v, n, t);
        for (long r = 0; r < N; r++) c[r + (k - 1) * N] += t[r];
        mulphi_(n, n, w1, p, phi);
    }
    // Column 1 of c held the right side of the solve until now; the solution replaces it.
    ddcopy_(n, v, c);
}
