// Brent's one-dimensional minimiser: golden-section search with successive
// parabolic interpolation, asking its caller for each function value.
#include <cmath>

#include "numerical/optimisation/oned/oned.h"
#include "numerical/optimisation/optimisation_state.h"

namespace {

constexpr double golden = 0.3819660112501051;  // (3 - sqrt(5)) / 2


// Takes f(u) into the bracket and the three best points.
void take_value(fmin1d_search &s, double fu) {
    double u = s.u;
    if (fu >= s.fx) {
        if (u < s.x)
            s.a = u;
        else
            s.b = u;
    }
    if (fu <= s.fx) {
        if (u >= s.x)
            s.a = s.x;
        else
            s.b = s.x;
        s.v = s.w;
        s.fv = s.fw;
        s.w = s.x;
        s.fw = s.fx;
        s.x = u;
        s.fx = fu;
    } else if (fu <= s.fw || s.w == s.x) {
        s.v = s.w;
        s.fv = s.fw;
        s.w = u;
        s.fw = fu;
    } else if (s.v == s.w || fu <= s.fv || s.v == s.x) {
        s.v = u;
        s.fv = fu;
    }
}

// The next point to evaluate in s.u; false when x is the minimiser.
bool next_point(fmin1d_search &s) {
    double xm = 0.5 * (s.a + s.b);
    double tol1 = s.eps * std::fabs(s.x) + s.tol3;
    double t2 = 2.0 * tol1;
    if (std::fabs(s.x - xm) <= t2 - 0.5 * (s.b - s.a)) return false;
    double p = 0.0, q = 0.0, r = 0.0;
    if (std::fabs(s.e) > tol1) {
        r = (s.x - s.w) * (s.fx - s.fv);
        q = (s.x - s.v) * (s.fx - s.fw);
        p = (s.x - s.v) * q - (s.x - s.w) * r;
        q = 2.0 * (q - r);
        if (q > 0.0)
            p = -p;
        else
            q = -q;
        r = s.e;
        s.e = s.d;
    }
    if ((s.b - s.x) * q <= p || p <= (s.a - s.x) * q || std::fabs(0.5 * q * r) <= std::fabs(p)) {
        s.e = s.x >= xm ? s.a - s.x : s.b - s.x;
        s.d = golden * s.e;
    } else {
        s.d = p / q;
        double u = s.x + s.d;
        if (u - s.a < t2 || s.b - u < t2) s.d = xm > s.x ? tol1 : -tol1;
    }
    if (std::fabs(s.d) >= tol1)
        s.u = s.x + s.d;
    else
        s.u = s.d > 0.0 ? s.x + tol1 : s.x - tol1;
    return true;
}

}  // namespace

void fmin1d_(double *w, int32_t *flag) {
    fmin1d_search &s = optimisation_st().fmin1d;
    if (*flag <= 0) {
        s = fmin1d_search{};
        s.a = w[0];
        s.b = w[1];
        s.x = s.w = s.v = w[2];
        s.fx = s.fw = s.fv = w[3];
        s.tol = w[4];
        s.eps = w[5];
        s.tol3 = s.tol / 3.0;
    } else {
        take_value(s, w[1]);
    }
    if (next_point(s)) {
        w[0] = s.u;
        *flag = 1;
    } else {
        w[0] = s.x;
        w[1] = s.fx;
        *flag = 0;
    }
    w[2] = s.a;
    w[3] = s.b;
}

void fmin1d_state_(double *s, int32_t *n, const int32_t *dir) {
    static_assert(sizeof(fmin1d_search) == 14 * sizeof(double));
    kelb::optim::copy_state(reinterpret_cast<double *>(&optimisation_st().fmin1d), 14, s, n, dir);
}
