// The rounds of one integration as S drives it.  The first call of qround_
// checks the limits and tolerances, orders the limits, picks the kind of
// range and names the first abscissae; every later call takes the
// integrand's values there, folds them onto (0, 1] for an infinite range,
// applies the 15-point rule (to the whole range, then to the two halves of
// each bisection), runs one step of quad1f_ or quad1i_ and names the
// abscissae of the next round.  All of an integration's state lives in the
// caller's two vectors, the search cell of quad1f_ or quad1i_ included: it
// is put back before and kept after every step, so an integrand may itself
// integrate.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/quad/quad.h"

namespace {

// Positions in the double state; the caller fills the first four.
constexpr int32_t D_LOWER = 0;      // the limits as given, then ordered
constexpr int32_t D_UPPER = 1;
constexpr int32_t D_REL = 2;        // the tolerances
constexpr int32_t D_ABS = 3;
constexpr int32_t D_BOUND = 4;      // the finite end of a half-infinite range
constexpr int32_t D_SIGN = 5;       // -1 when the limits came reversed
constexpr int32_t D_VALUE = 6;      // the running sum, then the integral, signed
constexpr int32_t D_ERROR = 7;      // the error sum, then the error estimate
constexpr int32_t D_BAD_T = 8;      // a folded value that is not finite, and its t
constexpr int32_t D_BAD_VALUE = 9;
constexpr int32_t D_WORK = 10;      // the exchange array of quad1f_ and quad1i_ (8)
constexpr int32_t D_CELL = 18;      // the search cell (room for the larger)
constexpr int32_t D_EXTRA = 36;     // quad1i_'s alpha, chi, absint, lambda, tau, sigma, rho
constexpr int32_t D_LAST3 = 43;     // quad1i_'s last three extrapolations (3)
constexpr int32_t D_TABLE = 46;     // quad1i_'s epsilon table (52)
constexpr int32_t D_T = 98;         // the t of the abscissae asked for (30)
constexpr int32_t D_LISTS = 128;    // lo, hi, est, err, room for size each

// Positions in the integer state; the caller fills the first two.
constexpr int32_t I_SIZE = 0;       // room in the subinterval lists
constexpr int32_t I_LIMIT = 1;      // subdivisions as given (at most size)
constexpr int32_t I_CODE = 2;       // -1 values wanted, else the outcome or a fault below
constexpr int32_t I_COUNT = 3;      // subintervals
constexpr int32_t I_KIND = 4;       // 0 finite, 1 (a, Inf), 2 (-Inf, b), 3 (-Inf, Inf)
constexpr int32_t I_ROUND = 5;      // 0 at the first call, 1 for the first rule, 2 for halves
constexpr int32_t I_BAD = 6;        // the value (from 1) that is not finite
constexpr int32_t I_SIGN = 7;       // quad1i_'s sign, calls, kappa and nu
constexpr int32_t I_RC = 11;        // roundoff counters (3)
constexpr int32_t I_FLAGS = 14;     // quad1i_'s flags (2)
constexpr int32_t I_ORDER = 16;     // the order list, room for size

// Faults the caller reports.
constexpr int32_t BAD_LIMITS = 10, BAD_COUNT = 11, BAD_TOLERANCE = 12, BAD_VALUE = 20, BAD_FOLDED = 21;

constexpr int32_t FINITE_CELL = sizeof(finite_search) / sizeof(double);
constexpr int32_t INFINITE_CELL = sizeof(infinite_search) / sizeof(double);
static_assert(FINITE_CELL <= D_EXTRA - D_CELL && INFINITE_CELL <= D_EXTRA - D_CELL);

// The rule's 15 values of t on (a, b): the centre, then each Kronrod pair,
// the point below the centre first.
void rule_t(double a, double b, double *t) {
    double xk[7];
    qgk15n_(xk);
    const double h = 0.5 * (b - a), centre = 0.5 * (a + b);
    t[0] = centre + h * 0.0;
    for (int i = 0; i < 7; ++i) {
        t[2 * i + 1] = centre + h * -xk[i];
        t[2 * i + 2] = centre + h * xk[i];
    }
}

// The points x the integrand is wanted at for the n values of t: t itself,
// or x = (1 - t)/t moved onto the range (over the whole line, x and then -x
// for every t).
void points(const double *t, int32_t n, int32_t kind, double bound, double *x) {
    for (int32_t i = 0; i < n; ++i) {
        if (kind == 0) {
            x[i] = t[i];
            continue;
        }
        double u = (1.0 - t[i]) / t[i];
        if (kind == 1) x[i] = bound + u;
        else if (kind == 2) x[i] = bound - u;
        else {
            x[i] = u;
            x[n + i] = -u;
        }
    }
}

template <class cell>
void put_cell(cell &c, const double *s) { std::memcpy(&c, s + D_CELL, sizeof c); }
template <class cell>
void keep_cell(const cell &c, double *s) { std::memcpy(s + D_CELL, &c, sizeof c); }

// The first call: the checks, the range and the first abscissae.
void start(double *s, int32_t *k, double *x) {
    k[I_COUNT] = 0;
    s[D_VALUE] = s[D_ERROR] = 0.0;
    const double lower = s[D_LOWER], upper = s[D_UPPER];
    if (std::isnan(lower) || std::isnan(upper)) {
        k[I_CODE] = BAD_LIMITS;
        return;
    }
    if (k[I_LIMIT] < 1 || k[I_LIMIT] > k[I_SIZE]) {
        k[I_CODE] = BAD_COUNT;
        return;
    }
    if (std::isnan(s[D_REL]) || std::isnan(s[D_ABS])) {
        k[I_CODE] = BAD_TOLERANCE;
        return;
    }
    k[I_CODE] = 0;
    if (lower == upper) return;
    const double a = std::min(lower, upper), b = std::max(lower, upper);
    s[D_SIGN] = lower > upper ? -1.0 : 1.0;
    s[D_LOWER] = a;
    s[D_UPPER] = b;
    int32_t kind = 0;
    if (a == -INFINITY && b == INFINITY) kind = 3;
    else if (b == INFINITY) {
        kind = 1;
        s[D_BOUND] = a;
    } else if (a == -INFINITY) {
        kind = 2;
        s[D_BOUND] = b;
    }
    k[I_KIND] = kind;
    k[I_ROUND] = 1;
    k[I_CODE] = -1;
    rule_t(kind == 0 ? a : 0.0, kind == 0 ? b : 1.0, s + D_T);
    points(s + D_T, 15, kind, s[D_BOUND], x);
}

}  // namespace

void qround_(double *s, int32_t *k, const double *fx, double *x) {
    if (k[I_ROUND] == 0) {
        start(s, k, x);
        return;
    }
    const int32_t kind = k[I_KIND], n = k[I_ROUND] == 1 ? 15 : 30;
    const double *t = s + D_T;
    double fv[30];
    for (int32_t i = 0; i < (kind == 3 ? 2 * n : n); ++i)
        if (!std::isfinite(fx[i])) {
            k[I_CODE] = BAD_VALUE;
            k[I_BAD] = i + 1;
            return;
        }
    for (int32_t i = 0; i < n; ++i) {
        if (kind == 0) {
            fv[i] = fx[i];
            continue;
        }
        double v = kind == 3 ? fx[i] + fx[n + i] : fx[i];
        v = v / (t[i] * t[i]);
        if (!std::isfinite(v)) {
            k[I_CODE] = BAD_FOLDED;
            s[D_BAD_T] = t[i];
            s[D_BAD_VALUE] = v;
            return;
        }
        fv[i] = v;
    }
    const int32_t size = k[I_SIZE];
    double *work = s + D_WORK, *lo = s + D_LISTS, *hi = lo + size, *est = hi + size, *err = est + size;
    int32_t *order = k + I_ORDER, *code = k + I_CODE, *count = k + I_COUNT;
    double *extra = s + D_EXTRA;
    double &alpha = extra[0], &chi = extra[1], &absint = extra[2], &lambda = extra[3], &tau = extra[4],
           &sigma = extra[5], &rho = extra[6];
    if (k[I_ROUND] == 1) {
        // The rule on the whole range, and the start of the search.
        const double a = kind == 0 ? s[D_LOWER] : 0.0, b = kind == 0 ? s[D_UPPER] : 1.0;
        double r[4] = {0.0, 0.0, 0.5 * (b - a), 0.0};
        qgk15_(fv, r);
        const double limit = k[I_LIMIT];
        if (kind == 0) {
            const double w[8] = {limit, a, b, s[D_ABS], s[D_REL], r[2], r[3], 0.0};
            std::copy(w, w + 8, work);
            s[D_VALUE] = r[0];
            s[D_ERROR] = r[1];
        } else {
            const double w[8] = {limit, 0.0, s[D_ABS], s[D_REL], 0.0, r[3], 0.0, 0.0};
            std::copy(w, w + 8, work);
            alpha = r[1];
            absint = r[2];
            rho = r[0];
        }
        *code = 0;
        k[I_ROUND] = 2;
    } else {
        const double m = 0.5 * (work[0] + work[1]);
        double r[8] = {0.0, 0.0, 0.5 * (m - work[0]), 0.0, 0.0, 0.0, 0.5 * (work[1] - m), 0.0};
        qgk15h_(fv, r);
        std::copy(r, r + 8, work);
    }
    if (kind == 0) {
        finite_search &cell = optimisation_st().quad_finite;
        put_cell(cell, s);
        quad1f_(work, code, count, s + D_VALUE, s + D_ERROR, lo, hi, est, err, order, k + I_RC);
        keep_cell(cell, s);
    } else {
        infinite_search &cell = optimisation_st().quad_infinite;
        put_cell(cell, s);
        quad1i_(work, code, count, k + I_SIGN, k + I_SIGN + 1, k + I_SIGN + 2, k + I_SIGN + 3, &alpha, &chi,
                &absint, &lambda, &tau, &sigma, &rho, s + D_LAST3, s + D_TABLE, lo, hi, est, err, order, k + I_RC,
                k + I_FLAGS);
        keep_cell(cell, s);
    }
    if (*code == -1) {
        // Both halves of (a1, b2), as quad1f_ and quad1i_ take them back.
        const double m = 0.5 * (work[0] + work[1]);
        rule_t(work[0], m, s + D_T);
        rule_t(m, work[1], s + D_T + 15);
        points(s + D_T, 30, kind, s[D_BOUND], x);
        return;
    }
    if (kind != 0) {
        s[D_VALUE] = rho;
        s[D_ERROR] = alpha;
    }
    s[D_VALUE] = s[D_SIGN] * s[D_VALUE];
}
