// Zero finding by bisection safeguarding secant and inverse quadratic
// interpolation: zero_find calls an S function itself, root1d_ asks its
// caller for each value.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "numerical/optimisation/oned/oned.h"
#include "numerical/optimisation/optimisation_state.h"

namespace {

void rebracket(zero_bracket &s) {
    s.c = s.a;
    s.fc = s.fa;
    s.d = s.e = s.b - s.a;
}

// One iteration up to the next evaluation point (left in b); true when b is
// already the zero.  zero_find and root1d_ differ in the tolerance and in
// whether |fa| = |fb| still allows interpolation.
bool advance(zero_bracket &s, bool search_root1d) {
    if (std::fabs(s.fc) < std::fabs(s.fb)) {
        s.a = s.b;
        s.b = s.c;
        s.c = s.a;
        s.fa = s.fb;
        s.fb = s.fc;
        s.fc = s.fa;
    }
    double tol1 =
        search_root1d ? 2.0 * s.eps * std::fabs(s.b) + 0.5 * s.tol : 2e-17 * std::fabs(s.b) + s.tol;
    double xm = 0.5 * (s.c - s.b);
    if (std::fabs(xm) <= tol1 || s.fb == 0.0) return true;
    bool interpolate =
        std::fabs(s.e) >= tol1 &&
        (search_root1d ? std::fabs(s.fa) > std::fabs(s.fb) : std::fabs(s.fa) >= std::fabs(s.fb));
    if (interpolate) {
        double p, q, r, sr = s.fb / s.fa;
        if (s.a == s.c) {
            p = 2.0 * xm * sr;
            q = 1.0 - sr;
        } else {
            q = s.fa / s.fc;
            r = s.fb / s.fc;
            p = sr * (2.0 * xm * q * (q - r) - (s.b - s.a) * (r - 1.0));
            q = (q - 1.0) * (r - 1.0) * (sr - 1.0);
        }
        if (p > 0.0)
            q = -q;
        else
            p = -p;
        double e0 = s.e;
        s.e = s.d;
        if (2.0 * p < 3.0 * xm * q - std::fabs(tol1 * q) && p < std::fabs(0.5 * e0 * q))
            s.d = p / q;
        else
            s.d = s.e = xm;
    } else {
        s.d = s.e = xm;
    }
    s.a = s.b;
    s.fa = s.fb;
    if (std::fabs(s.d) > tol1)
        s.b += s.d;
    else
        s.b += xm > 0.0 ? tol1 : -tol1;
    return false;
}

// After fb := f(b): true when b is the zero; otherwise the bracket is set
// up for the next iteration.
bool take_value(zero_bracket &s) {
    if (s.fb == 0.0) return true;
    if ((s.fb > 0.0) == (s.fc > 0.0)) rebracket(s);
    return false;
}

double value_at(s_object *function, double x) {
    void *args[1] = {&x};
    char mode[] = "double";
    char *modes[1] = {mode};
    int32_t lengths[1] = {1};
    void *results[1] = {nullptr};
    s_object *value = call_S(function, 1, args, modes, lengths, nullptr, 1, results);
    double fx = 0.0;
    bool numeric = results[0] != nullptr && value->length >= 1;
    if (numeric && value->mode == S_MODE_DOUBLE)
        fx = *static_cast<double *>(results[0]);
    else if (numeric && (value->mode == S_MODE_INT || value->mode == S_MODE_LGL))
        fx = *static_cast<int32_t *>(results[0]);
    else
        numeric = false;
    if (!numeric) {
        cleanup_call_S(value);
        s_error_text("zero - the function must return a numeric value", S_evaluator);
    }
    cleanup_call_S(value);
    return fx;
}

}  // namespace

void zero_find(s_object **f, double *x, double *tol) {
    s_object *function = f[0];  // on this call's stack: nested searches do not mix
    zero_bracket s{};
    s.tol = *tol > 0.0 ? *tol : 1e-15;
    s.a = x[0];
    s.b = x[1];
    s.fa = value_at(function, s.a);
    if (s.fa == 0.0) return;  // x(1) is already a
    s.fb = value_at(function, s.b);
    if (s.fb == 0.0) {
        x[0] = s.b;
        return;
    }
    if (s.fa * s.fb > 0.0)
        s_error_text("zero - (*f) (a) and (*f) (b) are not of opposite sign", S_evaluator);
    rebracket(s);
    while (!advance(s, false)) {
        s.fb = value_at(function, s.b);
        if (take_value(s)) break;
    }
    x[0] = s.b;
}

void root1d_(double *w, int32_t *flag) {
    zero_bracket &s = optimisation_st().root1d;
    bool done;
    if (*flag <= 0) {
        s = zero_bracket{};
        s.a = w[0];
        s.fa = w[1];
        s.b = w[2];
        s.fb = w[3];
        s.tol = w[4];
        s.eps = w[5];
        rebracket(s);
        done = advance(s, true);
    } else {
        s.fb = w[1];
        done = take_value(s) || advance(s, true);
    }
    w[0] = s.b;
    if (done) {
        w[1] = s.fb;
        *flag = 0;
    } else {
        *flag = 1;
    }
}

namespace kelb::optim {
void copy_state(double *cell, int32_t size, double *s, int32_t *n, const int32_t *dir) {
    if (*n < size) {
        *n = -size;
        return;
    }
    if (*dir == 0)
        std::memcpy(s, cell, sizeof(double) * size);
    else
        std::memcpy(cell, s, sizeof(double) * size);
    *n = size;
}
}  // namespace kelb::optim

void root1d_state_(double *s, int32_t *n, const int32_t *dir) {
    static_assert(sizeof(zero_bracket) == 10 * sizeof(double));
    kelb::optim::copy_state(reinterpret_cast<double *>(&optimisation_st().root1d), 10, s, n, dir);
}
