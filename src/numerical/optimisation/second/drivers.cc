// The drivers of the second minimiser over compiled function routines, the
// reverse-communication difference gradient, the S entry sumsno_c, whose
// function routine calls an S function, and sumsnr_, the function-only
// driver by reverse communication that sumsno_ loops over and S drives.
// What the drivers keep while a minimisation runs (the current value, the
// difference counter and work array, the S function) lives in the caller's
// arrays or on the driver call's stack, so a function being minimised may
// start another minimisation of its own.
#include <cmath>
#include <vector>

#include "core/core.h"
#include "numerical/optimisation/second/second.h"

// Supplies the function values and gradients that sumitr_ asks for, from compiled routines or by
// differences. iv(1) steers the loop: 1 asks for f at a trial x, 2 for a gradient, and other codes
// end the run. In sumsnr_ each request for f leaves through rc, and the phase stored there selects
// where the next call resumes. A gradient is thus spread over many calls, with sgrad2_ moving one
// component of x at a time and keeping its place in k and w. The S entry runs the same loop with a
// callback that evaluates an S function.
#define IV(k) iv[(k) - 1]
#define V(k) v[(k) - 1]

using kelb::second::gradient_start;

namespace {

// The curvature estimates of the difference gradient from the factor: the
// diagonal of L Lᵀ.
void factor_curvatures(const int32_t n, const double *v, double *curv) {
    const double *l = v + 67;
    for (int32_t i = 1; i <= n; ++i) {
        const double *row = l + i * (i - 1) / 2;
        double s = 0.0;
        for (int32_t j = 0; j < i; ++j) s += row[j] * row[j];
        curv[i - 1] = s;
    }
}

// What the reverse-communication driver asked for (rc(3)).
enum : int32_t { start_value = 1, trial_point = 2, difference = 3 };

}  // namespace

extern "C" {

void sumsol_(const int32_t *n, double *d, double *x, sumsl_function fn, sumsl_gradient gr,
             int32_t *iv, double *v, void *p1, void *p2, void *p3) {
    const int32_t gs = gradient_start(*n);
    IV(39) = gs;
    double *g = v + gs - 1;
    double f = 0.0;
    // On a fresh start sumitr_ uses both f and g in its first call, so they are computed before
    // the loop; a restart takes them as they stand.
    if (IV(1) == 0 || IV(1) == 12) {
        IV(6) = 1;
        IV(7) = 1;
        int32_t nf = IV(6);
        fn(n, x, &nf, &f, p1, p2, p3);
        if (nf <= 0) {
            IV(1) = 13;
            itsumu_(d, g, iv, n, v, x);
            return;
        }
        gr(n, x, &IV(7), g, p1, p2, p3);
        if (IV(7) == 0) {
            IV(1) = 15;
            itsumu_(d, g, iv, n, v, x);
            return;
        }
    }
    for (;;) {
        sumitr_(d, &f, g, iv, n, v, x);
        if (IV(1) == 1) {
            // The function gets a copy of the count, because it reports failure by overwriting it
            // and iv(6) must survive. A failed trial point is not fatal: iv(2) makes assess_
            // shrink the radius.
            int32_t nf = IV(6);
            fn(n, x, &nf, &f, p1, p2, p3);
            if (nf <= 0) IV(2) = 1;
        } else if (IV(1) == 2) {
            gr(n, x, &IV(7), g, p1, p2, p3);
            if (IV(7) == 0) {
                IV(1) = 15;
                itsumu_(d, g, iv, n, v, x);
                return;
            }
        } else {
            return;
        }
    }
}

void sumsnr_(const int32_t *n, double *d, double *x, double *fx, int32_t *iv, double *v,
             int32_t *rc, double *w) {
    const int32_t nn = *n;
    const int32_t gs = gradient_start(nn);
    IV(39) = gs;
    double *g = v + gs - 1;
    // These n places are the vector sumitr_ keeps at iv(38). Sharing is possible because curv is
    // filled just before a gradient is formed, and sumitr_ rebuilds its vector once that gradient
    // arrives.
    double *curv = g - nn;
    // These references write straight into rc, so the phase, the difference index and the counter
    // outlast the return. The counter is separate from iv(30) because sumitr_ resets and
    // increments that word itself.
    int32_t &phase = rc[2], &k = rc[3], &counter = rc[4];
    auto ask = [&](int32_t what, int32_t nf) {
        phase = what;
        rc[1] = nf;
        rc[0] = 1;
    };
    auto finish = [&](int32_t code) {
        if (code != 0) IV(1) = code;
        itsumu_(d, g, iv, n, v, x);
        rc[0] = 0;
    };

    if (rc[0] == 0) {
        if (IV(1) == 0) dfaltu_(iv, v);
        if (IV(1) != 12) {
            counter = IV(30);
            goto iterate;
        }
        parcku_(d, iv, n, v);
        if (IV(1) != 12) return finish(0);
        IV(6) = 1;
        IV(7) = 1;
        counter = 0;
        return ask(start_value, IV(6));
    }
    switch (phase) {
        case start_value:
            if (rc[1] <= 0) return finish(13);
            V(10) = *fx;
            // sgrad2_ reads the old gradient to choose its steps; zeros make it fall back on steps
            // set by the scale of x.
            for (int32_t i = 0; i < nn; ++i) g[i] = 0.0;
            if (V(38) >= 0.0)
                for (int32_t i = 0; i < nn; ++i) d[i] = V(38);
            // sgrad2_ divides by d, so zero or negative scales are replaced before the first
            // difference.
            if (IV(16) > 0 || V(38) >= 0.0)
                for (int32_t i = 0; i < nn; ++i)
                    if (d[i] <= 0.0) d[i] = 1.0;
            // With iv(14) = 1 the factor is not set until sumitr_ starts, so d serves as the first
            // curvature estimate.
            if (IV(14) == 1) {
                for (int32_t i = 0; i < nn; ++i) curv[i] = d[i];
            } else {
                factor_curvatures(nn, v, curv);
                *fx = V(10);
            }
            goto difference_start;
        case trial_point:
            if (rc[1] <= 0) IV(2) = 1;
            goto iterate;
        case difference:
            // Unlike a failed trial point, a failed difference leaves the gradient incomplete, so
            // the run stops with code 15.
            if (rc[1] <= 0) {
                IV(30) = counter;
                return finish(15);
            }
            sgrad2_(curv, d, &V(40), fx, g, &k, n, w, x);
            goto difference_loop;
        default: return finish(50);
    }

difference_start:
    k = 0;
    sgrad2_(curv, d, &V(40), fx, g, &k, n, w, x);
difference_loop:
    if (k != 0) {
        ++counter;
        return ask(difference, counter);
    }
    IV(30) = counter;

iterate:
    sumitr_(d, fx, g, iv, n, v, x);
    if (IV(1) == 1) return ask(trial_point, IV(6));
    if (IV(1) == 2) {
        // The last value computed may belong to a rejected point, while x is back at the kept one;
        // v(10) is the value that matches x and must be the base of the differences.
        factor_curvatures(nn, v, curv);
        *fx = V(10);
        goto difference_start;
    }
    rc[0] = 0;
}

void sumsno_(const int32_t *n, double *d, double *x, sumsl_function fn, int32_t *iv, double *v,
             void *p1, void *p2, void *p3) {
    int32_t rc[5] = {0, 0, 0, 0, 0};
    double w[6] = {0, 0, 0, 0, 0, 0}, f = 0.0;
    for (;;) {
        sumsnr_(n, d, x, &f, iv, v, rc, w);
        if (rc[0] == 0) return;
        fn(n, x, &rc[1], &f, p1, p2, p3);
    }
}

// The sign of k tells what the incoming fx is for: 0 begins a gradient, i completes a forward
// difference in component i, and -i is one of the two values of a central difference. w(4) holds f
// at the base point, w(5) the step and w(6) the untouched component, put back by copying so that
// no rounding error stays in x. At the end fx is the base value again and k is 0.
void sgrad2_(double *curv, const double *d, const double *eta, double *fx, double *g, int32_t *k,
             const int32_t *n, double *w, double *x) {
    int32_t i;
    if (*k == 0) {
        const int32_t three = 3;
        w[0] = rmdcon_(&three);
        w[1] = std::sqrt(w[0]);
        w[3] = *fx;
    } else if (*k > 0) {
        i = *k;
        g[i - 1] = (*fx - w[3]) / w[4];
        x[i - 1] = w[5];
    } else {
        i = -*k;
        // A central difference starts with a positive step in w(5). Storing it negated after the
        // first value is what shows, on the next call, that both values are in.
        const double h = -w[4];
        if (h > 0.0) {
            g[i - 1] = (w[2] - *fx) / (2.0 * h);
            x[i - 1] = w[5];
        } else {
            w[2] = *fx;
            x[i - 1] = w[5] + h;
            w[4] = h;
            return;
        }
    }
    i = std::abs(*k) + 1;
    if (i > *n) {
        *fx = w[3];
        *k = 0;
        return;
    }
    *k = i;
    const double big_f = std::fabs(w[3]);
    const double hmin = 50.0 * w[0];
    w[5] = x[i - 1];
    const double xa = std::fabs(x[i - 1]);
    const double xb = std::fmax(xa, 1.0 / d[i - 1]);
    const double gi = g[i - 1], gamma = std::fabs(gi);
    double eta_i = std::fabs(*eta);
    if (big_f > 0.0) eta_i = std::fmax(eta_i, gamma * xa * w[0] / big_f);
    double h;
    const double a = std::fabs(curv[i - 1]);
    if (curv[i - 1] == 0.0) {
        h = xb;
    } else if (gi == 0.0 || *fx == 0.0) {
        h = w[1] * xb;
    } else {
        const double e = big_f * eta_i;
        if (gi * gi <= e * a) {
            h = 2.0 * std::cbrt(e * gamma / (a * a));
            h = h * (1.0 - 2.0 * gamma / (3.0 * a * h + 4.0 * gamma));
        } else {
            // This step balances truncation, about a * h / 2, against the error 2 * e / h from the
            // values: e = 1e-16 and a = 1 give h = 2e-8.
            h = 2.0 * std::sqrt(e / a);
            h = h * (1.0 - a * h / (3.0 * a * h + 4.0 * gamma));
        }
        h = std::fmax(h, hmin * xb);
        // A forward difference is kept while its truncation error, a * h / 2, is at most a
        // thousandth of the gradient; otherwise a second value is paid for.
        if (a * h <= 0.002 * gamma) {
            if (h >= 0.02 * xb) h = w[1] * xb;
            if (curv[i - 1] * gi < 0.0) h = -h;
        } else {
            const double c = 2000.0 * e;
            // h is the positive root of gamma * h + a * h^2 / 2 = 1000 * e, so the modelled change
            // in f is a thousand times its error.
            h = c / (gamma + std::sqrt(gi * gi + a * c));
            h = std::fmax(h, hmin * xb);
            if (h >= 0.02 * xb) h = xb * std::pow(w[1], 2.0 / 3.0);
            *k = -i;
        }
    }
    x[i - 1] = w[5] + h;
    w[4] = h;
}

void sumsno_c_fvalue(const int32_t *n, double *x, int32_t *nf, double *f, void *p1, void *,
                     void *) {
    s_object *function = static_cast<s_object *>(p1);
    // The S function is given a copy, so x itself is not exposed to it.
    std::vector<double> point(x, x + *n);
    void *args[1] = {point.data()};
    char mode[] = "double";
    char *modes[1] = {mode};
    int32_t lengths[1] = {*n};
    void *results[2] = {nullptr, nullptr};
    s_object *value = call_S(function, 1, args, modes, lengths, nullptr, 2, results);
    auto integral = [](const s_object *e) { return e->mode == S_MODE_LGL || e->mode == S_MODE_INT; };
    bool ok = value->mode == S_MODE_LIST && value->length >= 2;
    if (ok) {
        const s_object *fv = value->value.tree[0], *flag = value->value.tree[1];
        ok = (fv->mode == S_MODE_DOUBLE || integral(fv)) && fv->length >= 1 && integral(flag) &&
             flag->length >= 1;
    }
    if (!ok) {
        cleanup_call_S(value);
        s_error_text("sumsno_c: the function must return a list of a number and a logical flag",
                     S_evaluator);
    }
    if (value->value.tree[0]->mode == S_MODE_DOUBLE)
        *f = *static_cast<double *>(results[0]);
    else
        *f = *static_cast<int32_t *>(results[0]);
    // A nonzero flag means f could not be computed; nf = 0 passes that on through rc(2).
    if (*static_cast<int32_t *>(results[1]) != 0) *nf = 0;
    cleanup_call_S(value);
}

void sumsno_c(s_object **fnlist, int32_t *n, double *d, double *x, int32_t *iv, double *v) {
    sumsno_(n, d, x, sumsno_c_fvalue, iv, v, fnlist[0], nullptr, nullptr);
}

}  // extern "C"
