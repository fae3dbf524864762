// The four built-in error distributions and the per-observation terms.  In
// the logistic and Gaussian forms the smaller of F and 1 - F is computed
// directly, never as 1 minus the other.  The extreme value caps e^z at the
// largest single-precision value, so that far in its upper tail the
// density is 0 (a degenerate row) rather than infinity times 0.  erf and
// erfc are the engine's own, from the distributions.
#include "stats/survival/survreg_dist.h"

#include <cmath>

#include "core/core.h"
#include "storage/storage.h"

namespace {

constexpr double flt_max = 3.4028234663852886e38;
constexpr double root_2pi = 2.506628274631001;
constexpr double root_2 = 1.414213562373095;
constexpr double pi = 3.141592653589793;

void sr_extreme(double z, double *ans, int32_t mode) {
    double w = std::exp(z);
    // With z = 100, e^z is about 2.7e43 and is cut to flt_max. t is then exactly 0, so F is 1 and
    // both 1 - F and f are 0, while f'/f and f''/f stay finite.
    if (w > flt_max) w = flt_max;
    const double t = std::exp(-w);
    if (mode == 1) {
        ans[1] = w * t;
        ans[2] = 1 - w;
        ans[3] = (w - 3) * w + 1;
    } else {
        ans[0] = 1 - t;
        ans[1] = t;
        ans[2] = w * t;
        ans[3] = w * t * (1 - w);
    }
}

void sr_logistic(double z, double *ans, int32_t mode) {
    double w, s;
    // The density is even, so both branches work with w = e^-|z|, which stays within 0..1 and
    // cannot overflow; s carries the sign that f' loses by this. At z = 2, w is 0.135 and t 1.135,
    // giving F = 0.881, 1 - F = 0.119 and f'/f = -0.762.
    if (z > 0) {
        w = std::exp(-z);
        s = -1;
    } else {
        w = std::exp(z);
        s = 1;
    }
    const double t = 1 + w;
    if (mode == 1) {
        ans[1] = w / (t * t);
        ans[2] = s * (1 - w) / t;
        ans[3] = (w * w - 4 * w + 1) / (t * t);
    } else {
        if (z <= 0) {
            ans[0] = w / t;
            ans[1] = 1 / t;
        } else {
            ans[0] = 1 / t;
            ans[1] = w / t;
        }
        ans[2] = w / (t * t);
        ans[3] = s * ans[2] * (1 - w) / t;
    }
}

void sr_gauss(double z, double *ans, int32_t mode) {
    const double f = std::exp(-z * z / 2) / root_2pi;
    if (mode == 1) {
        ans[1] = f;
        ans[2] = -z;
        ans[3] = z * z - 1;
    } else {
        // erfc keeps the small tail that a subtraction would lose: at z = 10 it gives 1 - F of
        // about 7.6e-24, where 1 minus the rounded F would be 0.
        if (z > 0) {
            ans[0] = (1 + std::erf(z / root_2)) / 2;
            ans[1] = std::erfc(z / root_2) / 2;
        } else {
            ans[0] = std::erfc(-z / root_2) / 2;
            ans[1] = (1 + std::erf(-z / root_2)) / 2;
        }
        ans[2] = f;
        ans[3] = -z * f;
    }
}

void sr_cauchy(double z, double *ans, int32_t mode) {
    const double t = 1 / (1 + z * z);
    if (mode == 1) {
        ans[1] = t / pi;
        // Both ratios follow from f = t / pi by differentiating t = 1 / (1 + z^2). At z = 1, t is
        // 0.5, so f'/f is -1 and f''/f is 4 * 0.25 = 1.
        ans[2] = -2 * z * t;
        ans[3] = (6 * z * z - 2) * t * t;
    } else {
        ans[0] = std::atan(z) / pi + 0.5;
        ans[1] = 1 - ans[0];
        ans[2] = t / pi;
        ans[3] = -2 * z * t * t / pi;
    }
}

// Tested values at or below 0, NaN included.
inline bool nonpositive(double v) { return !(v > 0); }

}  // namespace

survreg_dist survreg_distribution(int32_t code) {
    switch (code) {
    case 1: return sr_extreme;
    case 2: return sr_logistic;
    case 3: return sr_gauss;
    case 4: return sr_cauchy;
    default: return nullptr;
    }
}

namespace {

// The terms of survreg_terms from a distribution given as values(second,
// z, ans, mode): second tells the values at z2 from those at z.
template <class Values>
bool terms_of(Values &&values, int32_t status, double z, double z2, double sigma, double *out, bool degenerate,
              double degenerate_g, bool scale_terms) {
    auto dist = [&](double at, double *ans, int32_t mode) { values(false, at, ans, mode); };
    auto dist2 = [&](double at, double *ans, int32_t mode) { values(true, at, ans, mode); };
    double ans[4], ans2[4];
    // The unstandardised residual y - eta, recovered from z so that callers need not pass it.
    const double r = sigma * z;
    double &g = out[0], &ge = out[1], &gee = out[2], &gs = out[3], &gss = out[4], &ges = out[5];
    // The scale terms are set to 0, so a degenerate row acts on the fit through eta alone, by the
    // two derivatives given.
    auto degenerate_row = [&](double d1, double d2) {
        g = degenerate_g;
        ge = d1;
        gee = d2;
        gs = gss = ges = 0;
        return true;
    };
    // the terms shared by the exact and the one-sided censored forms
    auto from_ab = [&](double a, double b, double minus) {
        // a and b are the first and second derivatives in y of the likelihood term, each divided
        // by the term itself. Since eta enters as y - eta, the first derivative changes sign and
        // the second does not; v = -a * r is the derivative in log sigma before the density's own
        // -1.
        ge = -a;
        const double v = -a * r;
        gee = b - ge * ge;
        if (scale_terms) {
            ges = r * b - ge * (1 + v);
            gss = r * r * b - v * (1 + v);
            gs = v - minus;
        }
    };
    switch (status) {
    case sr_exact:
        dist(z, ans, 1);
        if (degenerate && nonpositive(ans[1])) return degenerate_row(-z / sigma, -1 / sigma);
        // The density of y is f(z) / sigma, hence the -log(sigma). Its derivative in log sigma is
        // the 1 passed as minus; the censored forms are probabilities, have no such factor and
        // pass 0.
        g = std::log(ans[1]) - std::log(sigma);
        from_ab(ans[2] / sigma, ans[3] / (sigma * sigma), 1);
        return true;
    case sr_right:
        dist(z, ans, 2);
        if (degenerate && nonpositive(ans[1])) return degenerate_row(z / sigma, 0);
        g = std::log(ans[1]);
        // The term is 1 - F, whose derivatives are -f and -f', so both ratios are negated here and
        // not in the left-censored case.
        from_ab(-ans[2] / (ans[1] * sigma), -ans[3] / (ans[1] * sigma * sigma), 0);
        return true;
    case sr_left:
        dist(z, ans, 2);
        if (degenerate && nonpositive(ans[0])) return degenerate_row(-z / sigma, 0);
        g = std::log(ans[0]);
        from_ab(ans[2] / (ans[0] * sigma), ans[3] / (ans[0] * sigma * sigma), 0);
        return true;
    case sr_interval: {
        dist(z, ans, 2);
        dist2(z2, ans2, 2);
        // The difference is taken in the tail where the values are small. With z = 10 and z2 = 11
        // in the Gaussian, both F round to 1 and would give 0, while the two 1 - F still differ.
        const double T = z > 0 ? ans[1] - ans2[1] : ans2[0] - ans[0];
        if (degenerate && nonpositive(T)) return degenerate_row(1, 0);
        g = std::log(T);
        ge = -(ans2[2] - ans[2]) / (T * sigma);
        gee = (ans2[3] - ans[3]) / (T * sigma * sigma) - ge * ge;
        // z and z2 each move with log sigma at their own rate, -z and -z2, so no single residual r
        // serves and from_ab cannot be used. These terms are formed whatever scale_terms says.
        gs = (z * ans[2] - z2 * ans2[2]) / T;
        gss = (z2 * z2 * ans2[3] - z * z * ans[3]) / T - gs * (1 + gs);
        ges = (z2 * ans2[3] - z * ans[3]) / (T * sigma) - ge * (1 + gs);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

bool survreg_terms(survreg_dist dist, int32_t status, double z, double z2, double sigma, double *out,
                   bool degenerate, double degenerate_g, bool scale_terms) {
    // A built-in routine computes from the point itself, so the flag that tells z2 from z is
    // dropped.
    return terms_of([dist](bool, double at, double *ans, int32_t mode) { dist(at, ans, mode); }, status, z, z2,
                    sigma, out, degenerate, degenerate_g, scale_terms);
}

bool survreg_terms_given(const double *at_z, const double *at_z2, int64_t stride, int32_t status, double z,
                         double z2, double sigma, double *out, bool degenerate, double degenerate_g,
                         bool scale_terms) {
    // The values were computed for the whole pass beforehand, so the point is ignored and the flag
    // alone picks the row. Column c of a row lies at v[c * stride].
    auto values = [&](bool second, double, double *ans, int32_t mode) {
        const double *v = second ? at_z2 : at_z;
        if (mode == 1) {
            ans[1] = v[2 * stride];
            ans[2] = v[3 * stride];
            ans[3] = v[4 * stride];
        } else {
            ans[0] = v[0];
            ans[1] = v[stride];
            ans[2] = v[2 * stride];
            // The block holds f'/f but mode 2 promises f', so the ratio is multiplied back by f.
            ans[3] = v[3 * stride] * v[2 * stride];
        }
    };
    return terms_of(values, status, z, z2, sigma, out, degenerate, degenerate_g, scale_terms);
}

void survreg_user_rows(survreg_rows &rows, const char *entry, evaluator_record *ev) {
    survival_refuse_nested(ev);
    // rows.n and rows.status must be set before this call. An interval needs a second z: three
    // rows of which one is an interval give mz = 4, with its z2 at index 3.
    rows.mz = rows.n;
    for (int32_t i = 0; i < rows.n; i++) rows.mz += rows.status[i] == 3;
    if (surv_callback_count() != rows.mz)
        s_error(ev, "%s: the distribution is registered for %d values of z, the fit has %d", entry,
                surv_callback_count(), rows.mz);
    rows.zv = static_cast<double *>(S_alloc(rows.mz, sizeof(double), ev));
    // A non-null res is also what switches survreg_rows from the built-in routine to the user's
    // values.
    rows.res = static_cast<double *>(S_alloc(5L * rows.mz, sizeof(double), ev));
}
