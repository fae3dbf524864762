// The 15-point Gauss-Kronrod rule, the order list of subintervals by error
// and the adaptive bisection over a finite interval.
#include <algorithm>
#include <cmath>

#include "numerical/elementary/elementary.h"
#include "numerical/optimisation/oned/oned.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/quad/quad.h"

namespace {

// Supplies the 15-point rule and the plain adaptive search built on it. rule15 turns integrand
// values into an estimate and an error; quad1f_ adds the results of two halves to its lists, lets
// q1dsrt_ find the interval with the largest error and hands its ends back through work. The
// integrand is evaluated by the caller between calls, so the finite_search cell and the lists must
// survive from one call to the next.
constexpr double xgk[7] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                           0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                           0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                           0.207784955007898467600689403773245};
constexpr double wgk[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                          0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

double machine(int32_t i) { return d1mach_(&i); }

void load_constants(finite_search &s) {
    s.eps = machine(4);
    s.tiny = machine(1);
    s.c1 = 1.0 + 100.0 * s.eps;
    s.c2 = 1000.0 * s.tiny;
}

// fv holds the centre first and then the pairs from the outermost inwards. res[2] must bring the
// half-length in; it is overwritten with the integral of the absolute value.
void rule15(const double *fv, double *res) {
    double eps = machine(4), tiny = machine(1), h = res[2];
    double k = wgk[7] * fv[0], g = wg[3] * fv[0];
    double a = std::fabs(wgk[7] * fv[0]);
    for (int i = 1; i <= 7; ++i) {
        double pair = fv[2 * i - 1] + fv[2 * i];
        k += wgk[i - 1] * pair;
        a += wgk[i - 1] * (std::fabs(fv[2 * i - 1]) + std::fabs(fv[2 * i]));
        // The 7-point Gauss nodes are every second Kronrod node, so one set of values serves both
        // rules: i = 2, 4, 6 take wg[0], wg[1], wg[2].
        if (i % 2 == 0) g += wg[i / 2 - 1] * pair;
    }
    // The weights add up to 2, so k / 2 is the mean value; d then measures how far the integrand
    // strays from it.
    double m = k / 2.0;
    double d = wgk[7] * std::fabs(fv[0] - m);
    for (int i = 1; i <= 7; ++i)
        d += wgk[i - 1] * (std::fabs(fv[2 * i - 1] - m) + std::fabs(fv[2 * i] - m));
    double estimate = k * h, error = std::fabs((k - g) * h);
    a *= std::fabs(h);
    d *= std::fabs(h);
    // Scales the raw difference by the deviation and caps it at d. With d = 1 and a difference of
    // 1e-6, the result is (2e-4)^1.5, about 2.8e-6. The zero tests avoid dividing by zero.
    if (d != 0.0 && error != 0.0) error = d * std::min(1.0, std::pow(200.0 * error / d, 1.5));
    // No error below rounding level is claimed; the condition keeps the floor itself clear of
    // underflow.
    if (a > tiny / (50.0 * eps)) error = std::max(50.0 * eps * a, error);
    res[0] = estimate;
    res[1] = error;
    res[2] = a;
    res[3] = d;
}

}  // namespace

// Only the positive nodes are given; the caller mirrors them and adds the centre.
void qgk15n_(double *nodes) { std::copy(xgk, xgk + 7, nodes); }

void qgk15_(const double *fv, double *res) { rule15(fv, res); }

// The two result blocks fill res[0..3] and res[4..7], the layout quad1f_ and quad1i_ read from
// work. Both half-lengths, res[2] and res[6], must be set beforehand.
void qgk15h_(const double *fv, double *res) {
    rule15(fv, res);
    rule15(fv + 15, res + 4);
}

// Keeps order sorted by falling error after interval j was split into j and n = count. It relies
// on err(j) being no smaller than err(n) and on j standing at position p. On return j and emax
// describe whatever now stands at p.
void q1dsrt_(const int32_t *count, int32_t *j, double *emax, const double *err, int32_t *order,
             const int32_t *p) {
    // 1-based subscripts throughout, as the caller's arrays hold them.
    int32_t n = *count, last = *j;
    auto o = [&](int32_t i) -> int32_t & { return order[i - 1]; };
    auto e = [&](int32_t i) { return err[i - 1]; };
    if (n < 3) {
        o(1) = 1;
        o(2) = 2;
    } else {
        double e_hi = e(last), e_lo = e(n);
        // Entries above p are left alone and j can only move down. With order 2, 1, 3, errors 0.5
        // for 1 and 0.1 for 3, and j = 2 now 0.3 and n = 4 at 0.2, the list becomes 1, 2, 4, 3.
        int32_t i = *p + 1;
        for (; i <= n - 1; ++i) {
            if (e_hi >= e(o(i))) break;
            o(i - 1) = o(i);
        }
        if (i > n - 1) {
            o(n - 1) = last;
            o(n) = n;
        } else {
            o(i - 1) = last;
            int32_t k = n - 1;
            bool placed = false;
            // Places n from the bottom up, shifting smaller errors down. The walk can stop at i,
            // because j sits just above with an error at least as large.
            for (; k >= i; --k) {
                if (e_lo < e(o(k))) {
                    o(k + 1) = n;
                    placed = true;
                    break;
                }
                o(k + 1) = o(k);
            }
            if (!placed) o(i) = n;
        }
    }
    *j = o(*p);
    *emax = e(*j);
}

void quad1f_(double *work, int32_t *code, int32_t *count, double *value, double *error, double *lo,
             double *hi, double *est, double *err, int32_t *order, int32_t *rc) {
    finite_search &s = optimisation_st().quad_finite;
    auto bound = [&] { return std::max(s.abs_tol, s.rel_tol * std::fabs(*value)); };
    int32_t j = 0;
    auto load = [&] {
        load_constants(s);
        s.limit = std::trunc(work[0]);
        s.a = work[1];
        s.b = work[2];
        s.abs_tol = work[3];
        s.rel_tol = work[4];
    };
    if (*code == 0) {
        load();
        lo[0] = s.a;
        hi[0] = s.b;
        est[0] = *value;
        err[0] = *error;
        order[0] = 1;
        *count = 1;
        rc[0] = rc[1] = 0;
        double tol = bound();
        if (*error > tol && *error <= 50.0 * s.eps * work[5]) {
            *code = 2;
            return;
        }
        // An error equal to work[6], the deviation integral, is a capped estimate, so it does not
        // pass even if it meets the tolerance.
        if (*error == 0.0 || (*error != work[6] && *error <= tol)) {
            *code = 0;
            return;
        }
        j = 1;
        s.emax = *error;
        *code = *count >= s.limit ? 1 : -1;
    } else if (*code == -2) {
        load();
        if (bound() >= *error || rc[0] >= 6 || rc[1] >= 20) {
            *code = 2;
            return;
        }
        j = order[0];
        s.emax = err[j - 1];
        *code = *count >= s.limit ? 1 : -1;
    } else if (*code == -1) {
        // j was stored when the interval was handed out; the results in work belong to that
        // interval's halves.
        j = static_cast<int32_t>(s.j);
        double r1 = work[0], e1 = work[1], d1 = work[3];
        double r2 = work[4], e2 = work[5], d2 = work[7];
        double r12 = r1 + r2, e12 = e1 + e2;
        *error += e12 - s.emax;
        *value += r12 - est[j - 1];
        if (!(e1 == d1 || e2 == d2)) {
            if (std::fabs(est[j - 1] - r12) <= 1e-5 * std::fabs(r12) && e12 >= 0.99 * s.emax)
                ++rc[0];
            if (*count > 10 && e12 > s.emax) ++rc[1];
        }
        int32_t n = *count;
        est[j - 1] = r1;
        est[n - 1] = r2;
        double tol = bound();
        *code = -1;
        // These checks matter only while the tolerance is missed. Later ones win: a too narrow
        // interval (3) overrides the limit (1), which overrides roundoff (2).
        if (*error > tol) {
            if (rc[0] >= 6 || rc[1] >= 20) *code = 2;
            if (n == s.limit) *code = 1;
            if (std::max(std::fabs(s.a1), std::fabs(s.b2)) <= s.c1 * (std::fabs(s.a2) + s.c2))
                *code = 3;
        }
        // Leaves the larger error at j, as q1dsrt_ needs, and moves only the ends that change.
        if (e2 > e1) {
            lo[j - 1] = s.a2;
            lo[n - 1] = s.a1;
            hi[n - 1] = s.b1;
            est[j - 1] = r2;
            est[n - 1] = r1;
            err[j - 1] = e2;
            err[n - 1] = e1;
        } else {
            lo[n - 1] = s.a2;
            hi[j - 1] = s.b1;
            hi[n - 1] = s.b2;
            err[j - 1] = e1;
            err[n - 1] = e2;
        }
        // Position 1 is always asked for, so the next interval is the one with the largest error.
        int32_t one = 1;
        q1dsrt_(count, &j, &s.emax, err, order, &one);
        if (*error <= tol) *code = 0;
    } else {
        *code = 4;
        return;
    }
    if (*code >= 0) {
        // Sums the final list again so that rounding from the step-by-step updates does not stay
        // in the result.
        double sum = 0.0;
        for (int32_t k = 0; k < *count; ++k) sum += est[k];
        *value = sum;
        return;
    }
    // Bisect subinterval j; its halves come back under j and count.
    ++*count;
    s.j = j;
    s.a1 = lo[j - 1];
    s.b2 = hi[j - 1];
    s.b1 = s.a2 = (s.a1 + s.b2) * 0.5;
    work[0] = s.a1;
    work[1] = s.b2;
    *code = -1;
}

void quad1f_state_(double *s, int32_t *n, const int32_t *dir) {
    constexpr int32_t size = sizeof(finite_search) / sizeof(double);
    kelb::optim::copy_state(reinterpret_cast<double *>(&optimisation_st().quad_finite), size, s, n, dir);
}
