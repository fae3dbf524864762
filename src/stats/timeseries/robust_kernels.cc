// The robust time-series code's psi family, matrix kernels and Householder
// least-squares kernels.
#include "stats/timeseries/robust_kernels.h"

#include "ffi/ffi_types.h"

#include <cmath>
#include <utility>

namespace {

// Robust autoregression arithmetic on caller-supplied arrays, with every argument passed by
// pointer and no state kept between calls. The psi pair bounds residuals; the single-precision
// matrix routines form their sums and products in double and round once on storing. The three
// product entry points share one loop, and intcpi_ ends in one of them. The least-squares kernels
// must run in order: dhouse_ factors a matrix in place and bhouse_ then solves from that factor,
// its pivots and alpha, which is how ihouse_ builds an inverse column by column.
KELB_ARG_SIGNATURES(ts_robust_kernel_signatures) = {
    {"amb", "a:real[n*m] b:real[n*m] c:real[n*m] n:int[1] m:int[1]"},
    {"apb", "a:real[n*m] b:real[n*m] c:real[n*m] n:int[1] m:int[1]"},
    {"apbc", "a:real[n*m] b:real[n*m] s:real[1] c:real[n*m] n:int[1] m:int[1]"},
    {"axb", "c:real[n*p] a:real[n*m] b:real[m*p] n:int[1] m:int[1] p:int[1]"},
    {"axbt", "c:real[n*p] a:real[n*m] b:real[p*m] n:int[1] m:int[1] p:int[1]"},
    {"atxb", "c:real[n*p] a:real[m*n] b:real[m*p] n:int[1] m:int[1] p:int[1]"},
    {"center", "x:real[n] n:int[1] c:real[1]"},
    {"getsym", "a:real[n*n] n:int[1] s:real[n*(n+1)/2]"},
    {"putsym", "a:real[n*n] n:int[1] s:real[n*(n+1)/2]"},
    {"ltinv", "a:real[n*n] b:real[n*n] n:int[1]"},
    {"intcpi", "d:real[n] c:real[m*(n-1)] n:int[1] m:int[1] p:real[n*n] w:real[n*n]"},
    {"dhouse", "n:int[1] p:int[1] x:dbl[n*p] ipvt:int[p] d:dbl[p] alpha:dbl[p] info:int[1]"},
    {"bhouse", "n:int[1] p:int[1] x:dbl[n*p] ipvt:int[p] alpha:dbl[p] y:dbl[n] b:real[p]"},
    {"ihouse", "a:real[n*n] n:int[1] x:dbl[n*n] ipvt:int[n] d:dbl[n] alpha:dbl[n] y:dbl[n] info:int[1] "
               "ainv:real[n*n]"},
    {"rltodb", "a:real[n*m] n:int[1] m:int[1] b:dbl[n*m]"},
};

// Mostly compared with sums of squares, so a column counts as zero once its length is about
// 1.1e-19 or less.
constexpr double tiny = 1.199999978106707e-38;

}  // namespace

extern "C" {

// ---- psi functions ---------------------------------------------------------

float psi_(const float *x_, const float *a_, const float *b_, const int32_t *code) {
    const float x = *x_, a = *a_, b = *b_;
    // An unknown code or a nonpositive constant turns psi into the identity, so the value passes
    // through unbounded.
    if (*code < 1 || *code > 3 || a <= 0 || b <= 0) return x;
    if (*code == 1) {
        if (std::fabs(x) <= a) return x;
        // The line falls from a at the first knot to 0 at the second: a = 2, b = 4, x = 3 gives 2
        // * 1 / 2 = 1.
        if (x > a && x <= b) return a * (b - x) / (b - a);
        if (x < -a && x >= -b) return -a * (b + x) / (b - a);
        return 0;
    }
    // Beyond the limit the value is held at a * b with the sign of x: a = 1.5, b = 2, x = 5 has
    // ratio 2.5 and gives 3.
    if (*code == 2) return std::fabs(x / b) <= a ? x : std::copysign(a * b, x >= 0 ? 1.0f : -1.0f);
    const float u = std::fabs(x / (a * b));
    // Written as a negation so that a NaN ratio also returns 0.
    if (!(u < 1)) return 0;
    const float v = 1 - u * u;
    return x * v * v;
}

float psiprm_(const float *x_, const float *a_, const float *b_, const int32_t *code) {
    // Each psi is odd, so its derivative is even and the absolute value is enough.
    const float x = std::fabs(*x_), a = *a_, b = *b_;
    if (*code < 1 || *code > 3 || a <= 0 || b <= 0) return 0;
    if (*code == 1) return x <= a ? 1.0f : x <= b ? -a / (b - a) : 0.0f;
    if (*code == 2) return x / b <= a ? 1.0f : 0.0f;
    const float u = x / (a * b), v = u * u;
    // Negative once v passes 1/5, where the bisquare turns back towards zero: u = 0.5 gives v =
    // 0.25 and 0.75 * -0.25 = -0.1875.
    return v < 1 ? (1 - v) * (1 - 5 * v) : 0.0f;
}

// ---- element-wise and products -------------------------------------------

void amb_(float *a, const float *b, const float *c, const int32_t *n, const int32_t *m) {
    // The count is formed as a long because n * m can pass the int32_t range, as 50000 by 50000
    // does where long has 64 bits.
    for (long i = 0; i < static_cast<long>(*n) * *m; ++i)
        a[i] = static_cast<float>(static_cast<double>(b[i]) - c[i]);
}

void apb_(float *a, const float *b, const float *c, const int32_t *n, const int32_t *m) {
    for (long i = 0; i < static_cast<long>(*n) * *m; ++i)
        a[i] = static_cast<float>(static_cast<double>(b[i]) + c[i]);
}

void apbc_(float *a, const float *b, const float *s, const float *c, const int32_t *n, const int32_t *m) {
    for (long i = 0; i < static_cast<long>(*n) * *m; ++i)
        a[i] = static_cast<float>(static_cast<double>(b[i]) + static_cast<double>(*s) * c[i]);
}

}  // extern "C"

namespace {

// c (n by p) = op(a) op(b), the sums in double precision; an empty inner
// dimension gives zeros.
enum class form { ab, abt, atb };

// The sizes n, m and p describe the product, not the stored arrays: a is m by n for atb, and b is
// p by m for abt. c must not overlap a or b, since its entries are written while both are still
// being read.
void product(float *c, const float *a, const float *b, long n, long m, long p, form f) {
    if (n < 1 || p < 1) return;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < p; ++j) {
            double s = 0;
            for (long k = 0; k < m; ++k) {
                const double x = f == form::atb ? a[k + i * m] : a[i + k * n];
                const double y = f == form::abt ? b[j + k * p] : b[k + j * m];
                // The product of two floats is exact in double, so only the additions round.
                s += x * y;
            }
            c[i + j * n] = static_cast<float>(s);
        }
}

}  // namespace

extern "C" {

void axb_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p) {
    product(c, a, b, *n, *m, *p, form::ab);
}

void axbt_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p) {
    product(c, a, b, *n, *m, *p, form::abt);
}

void atxb_(float *c, const float *a, const float *b, const int32_t *n, const int32_t *m, const int32_t *p) {
    product(c, a, b, *n, *m, *p, form::atb);
}

void center_(float *x, const int32_t *n, const float *c) {
    for (int32_t i = 0; i < *n; ++i) x[i] = static_cast<float>(static_cast<double>(x[i]) - *c);
}

// Negative increments walk backwards from the element passed.
void grcopy_(const float *x, const int32_t *incx, float *y, const int32_t *incy, const int32_t *n) {
    // An increment of 0 for x fills y with the first element of x.
    for (long i = 0; i < *n; ++i) y[i * *incy] = x[i * *incx];
}

// For n = 3, s holds a11, a22, a33, a21, a31, a32; each off-diagonal value is written to both
// triangles.
void getsym_(float *a, const int32_t *n, const float *s) {
    const long N = *n;
    long k = 0;
    for (long i = 0; i < N; ++i) a[i + i * N] = s[k++];
    for (long i = 1; i < N; ++i)
        for (long j = 0; j < i; ++j) a[i + j * N] = a[j + i * N] = s[k++];
}

// Inverse of getsym_; only the diagonal and lower triangle are read, so whatever stands above the
// diagonal is lost.
void putsym_(const float *a, const int32_t *n, float *s) {
    const long N = *n;
    long k = 0;
    for (long i = 0; i < N; ++i) s[k++] = a[i + i * N];
    for (long i = 1; i < N; ++i)
        for (long j = 0; j < i; ++j) s[k++] = a[i + j * N];
}

// Forward substitution by rows: row i of b needs the finished rows above it. a must have a nonzero
// diagonal, its upper triangle is never read, and b needs storage of its own. With a11 = 2, a21 =
// 1, a22 = 4, b has 0.5 and 0.25 on the diagonal and -(1 * 0.5) / 4 = -0.125 below.
void ltinv_(const float *a, float *b, const int32_t *n_) {
    const long n = *n_;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) b[i + j * n] = i == j ? 1 / a[i + i * n] : 0.0f;
    for (long i = 1; i < n; ++i)
        for (long j = 0; j < i; ++j) {
            double s = 0;
            // Starts at j because column j of b is zero above its diagonal.
            for (long k = j; k < i; ++k) s += static_cast<double>(a[i + k * n]) * b[k + j * n];
            b[i + j * n] = static_cast<float>(-s / a[i + i * n]);
        }
}

// p = w w' with column i of w holding 1/d(n-i+1) on its diagonal and the
// negated row n-i of c divided by it below: the inverse covariance of n
// consecutive values of the autoregression whose predictors are c's rows.
void intcpi_(const float *d, const float *c, const int32_t *n_, const int32_t *m_, float *p, float *w) {
    const long n = *n_, m = *m_;
    if (n < 1) return;
    // The product at the end reads all of w, so the triangle above the diagonal has to be zero.
    for (long i = 0; i < n * n; ++i) w[i] = 0;
    w[(n - 1) + (n - 1) * n] = 1 / d[0];
    for (long i = 1; i < n; ++i) {
        const float di = d[n - i];
        w[(i - 1) + (i - 1) * n] = 1 / di;
        // For n = 3 and i = 1 the column is 1/d3, -c21/d3, -c22/d3.
        for (long j = 1; j <= n - i; ++j) w[(i + j - 1) + (i - 1) * n] = -c[(n - i - 1) + (j - 1) * m] / di;
    }
    axbt_(p, w, w, n_, n_, n_);
}

// ---- Householder least squares -------------------------------------------

double ddotv_(const double *x, const int32_t *n, const double *y) {
    double s = 0;
    for (int32_t i = 0; i < *n; ++i) s += x[i] * y[i];
    return s;
}

// The product of row i, counted from 1, of the n by m matrix a with v; consecutive row elements
// lie n apart.
double ddotm_(const double *a, const int32_t *i, const int32_t *n, const int32_t *m, const double *v) {
    if (*i < 1 || *n < 1 || *m < 1 || *i > *n) return 0;
    double s = 0;
    for (long k = 0; k < *m; ++k) s += a[(*i - 1) + k * *n] * v[k];
    return s;
}

// QR with column pivoting. On success x holds the reflection vectors on and below the diagonal and
// R strictly above it, while alpha holds R's diagonal. info is set to 1 first and cleared only at
// the end, so every early return reports a singular matrix.
void dhouse_(const int32_t *n_, const int32_t *p_, double *x, int32_t *ipvt, double *d, double *alpha,
             int32_t *info) {
    const long n = *n_, p = *p_;
    auto X = [&](long i, long j) -> double & { return x[(i - 1) + (j - 1) * n]; };
    *info = 1;
    for (long j = 1; j <= p; ++j) {
        double s = 0;
        for (long i = 1; i <= n; ++i) s += X(i, j) * X(i, j);
        d[j - 1] = s;
        if (s <= tiny) return;
        ipvt[j - 1] = static_cast<int32_t>(j);
    }
    for (long k = 1; k <= p; ++k) {
        if (k < p) {
            long c = k;
            double big = d[k - 1];
            // The strict comparison keeps the earlier column on a tie.
            for (long j = k + 1; j <= p; ++j)
                if (d[j - 1] > big) big = d[j - 1], c = j;
            if (c != k) {
                std::swap(ipvt[k - 1], ipvt[c - 1]);
                d[c - 1] = d[k - 1];
                d[k - 1] = big;
                for (long i = 1; i <= n; ++i) std::swap(X(i, k), X(i, c));
            }
        }
        double s = 0;
        for (long i = k; i <= n; ++i) s += X(i, k) * X(i, k);
        // With fewer rows than columns, step n + 1 sums nothing and stops here, before a row
        // outside x is touched.
        if (s <= tiny) return;
        const double sigma = std::sqrt(s);
        // Taking the sign opposite to the diagonal element makes the subtraction below add
        // magnitudes, so nothing cancels.
        alpha[k - 1] = X(k, k) >= 0 ? -sigma : sigma;
        const double beta = s - X(k, k) * alpha[k - 1];
        if (std::fabs(beta) <= tiny) return;
        X(k, k) -= alpha[k - 1];
        for (long j = k + 1; j <= p; ++j) {
            double t = 0;
            for (long i = k; i <= n; ++i) t += X(i, k) * X(i, j);
            t *= 1 / beta;
            for (long i = k; i <= n; ++i) X(i, j) -= t * X(i, k);
            // Removes row k's share from the squared length, leaving that of the rows still to be
            // reduced for the next pivot choice.
            d[j - 1] -= X(k, j) * X(k, j);
        }
        // bhouse_ divides by both of these quantities.
        if (std::fabs(alpha[k - 1] * X(k, k)) <= tiny || std::fabs(alpha[k - 1]) <= tiny) return;
    }
    *info = 0;
}

// Needs a factor for which dhouse_ returned info 0. y is overwritten: it is first reflected, then
// its leading p elements become the solution in pivoted order.
void bhouse_(const int32_t *n_, const int32_t *p_, const double *x, const int32_t *ipvt, const double *alpha,
             double *y, float *b) {
    const long n = *n_, p = *p_;
    if (p < 1) return;
    auto X = [&](long i, long j) { return x[(i - 1) + (j - 1) * n]; };
    for (long k = 1; k <= p; ++k) {
        double s = 0;
        for (long i = k; i <= n; ++i) s += X(i, k) * y[i - 1];
        // The divisor equals minus the beta of dhouse_, which is why the update below adds.
        const double t = s / (alpha[k - 1] * X(k, k));
        for (long i = k; i <= n; ++i) y[i - 1] += t * X(i, k);
    }
    y[p - 1] /= alpha[p - 1];
    for (long k = p - 1; k >= 1; --k) {
        double s = 0;
        for (long j = k + 1; j <= p; ++j) s += X(k, j) * y[j - 1];
        y[k - 1] = (y[k - 1] - s) / alpha[k - 1];
    }
    // Returns each coefficient to its column's original position.
    for (long k = 1; k <= p; ++k) b[ipvt[k - 1] - 1] = static_cast<float>(y[k - 1]);
}

void rltodb_(const float *a, const int32_t *n, const int32_t *m, double *b) {
    // Two negative sizes would otherwise multiply to a positive count.
    if (*n < 1 || *m < 1) return;
    for (long i = 0; i < static_cast<long>(*n) * *m; ++i) b[i] = a[i];
}

// info is -1 for an empty matrix, 1 for a singular one and 0 on success; ainv is written only on
// success.
void ihouse_(const float *a, const int32_t *n_, double *x, int32_t *ipvt, double *d, double *alpha, double *y,
             int32_t *info, float *ainv) {
    const long n = *n_;
    *info = -1;
    if (n < 1) return;
    rltodb_(a, n_, n_, x);
    dhouse_(n_, n_, x, ipvt, d, alpha, info);
    if (*info > 0) return;
    for (long j = 0; j < n; ++j) {
        // The unit vector is rebuilt for each column because bhouse_ overwrites y.
        for (long i = 0; i < n; ++i) y[i] = i == j ? 1.0 : 0.0;
        bhouse_(n_, n_, x, ipvt, alpha, y, ainv + j * n);
    }
}

}  // extern "C"
