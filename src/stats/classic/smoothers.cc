// Interpolation and the lowess smoother.  approx8_ visits the requested
// abscissae in ascending order so that one forward scan of x serves them
// all; lowess8_ fits at a subset of the points (those more than delta past
// the last fit) and interpolates between them.
#include "stats/classic/smoothers.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi.h"

namespace {

constexpr int32_t double_mode = 4;

// The straight line through (x0, y0) and (x1, y1) at v.
long double line_at(long double v, double x0, double y0, double x1, double y1) {
    return y0 + (v - x0) * (static_cast<long double>(y1) - y0) / (static_cast<long double>(x1) - x0);
}

}  // namespace

void approx8_(const double *x, const double *y, const int32_t *n, const double *xout,
              const int32_t *m, const int32_t *rule, const double *f, double *yout, int32_t *ord) {
    // yout first serves as the scratch copy that is sorted to get ord; the results then overwrite
    // it, which is why v is read from xout.
    rcopy8_(xout, yout, m);
    sortl8_(yout, m, ord);
    const long nn = *n;
    long i = 0;  // from 0 here
    for (int32_t k = 0; k < *m; k++) {
        const long j = ord[k] - 1;
        const double v = xout[j];
        while (i < nn - 1 && x[i] < v) i++;
        // i stops at the first x not below v, so among equal abscissae the first one supplies y.
        if (v == x[i]) {
            yout[j] = y[i];
        } else if (i == 0) {
            // Left of the data, rule 1 gives NA, rule 2 the end value, and other rules extend the
            // line through the first two points, which needs n of at least 2. The right end below
            // mirrors this.
            if (*rule == 1)
                setna2_(&yout[j], &double_mode);
            else if (*rule == 2)
                yout[j] = y[0];
            else
                yout[j] = static_cast<double>(line_at(v, x[0], y[0], x[1], y[1]));
        } else if (i < nn - 1 || v < x[nn - 1]) {
            // A negative f asks for linear interpolation. Otherwise f is a fixed weight that makes
            // steps: 0 takes the left y, 1 the right y.
            const long double t =
                *f < 0 ? (v - static_cast<long double>(x[i - 1])) / (static_cast<long double>(x[i]) - x[i - 1])
                       : static_cast<long double>(*f);
            yout[j] = static_cast<double>((1 - t) * y[i - 1] + t * y[i]);
        } else {
            if (*rule == 1)
                setna2_(&yout[j], &double_mode);
            else if (*rule == 2)
                yout[j] = y[nn - 1];
            else
                yout[j] = static_cast<double>(line_at(v, x[nn - 1], y[nn - 1], x[nn - 2], y[nn - 2]));
        }
    }
}

void lowest8_(const double *x, const double *y, const int32_t *n, const double *xs, double *ys,
              const int32_t *nleft, const int32_t *nright, double *w, const int32_t *userw,
              const double *rw, int32_t *ok) {
    // Fortran-style indices: x[j - 1] is x(j).
    const double range = x[*n - 1] - x[0];
    // The half-width is the distance to the farther end of the window.
    const double h = std::max(*xs - x[*nleft - 1], x[*nright - 1] - *xs);
    // 0.999 and 0.001 as single-precision constants, widened.
    const double h9 = static_cast<double>(0.999f) * h, h1 = static_cast<double>(0.001f) * h;
    double a = 0;
    int32_t j = *nleft;
    // The loop may run past nright, so points tied with the window's edge are considered too; it
    // stops at the first point right of xs that is beyond h9.
    for (; j <= *n; j++) {
        w[j - 1] = 0;
        const double r = std::fabs(x[j - 1] - *xs);
        if (r <= h9) {
            if (r <= h1) {
                w[j - 1] = 1;
            } else {
                // Tricube weight: at half the width, q = 1 - 0.125 = 0.875 and the weight is about
                // 0.67.
                const double q = 1 - (r / h) * (r / h) * (r / h);
                w[j - 1] = q * q * q;
            }
            if (*userw & 1) w[j - 1] *= rw[j - 1];
            a += w[j - 1];
        } else if (x[j - 1] > *xs) {
            break;
        }
    }
    const int32_t nrt = j - 1;
    // With no weight at all ys is left untouched, and ok tells the caller to supply a value.
    if (a <= 0) {
        *ok = 0;
        return;
    }
    *ok = -1;
    for (j = *nleft; j <= nrt; j++) w[j - 1] /= a;
    if (h > 0) {
        a = 0;
        for (j = *nleft; j <= nrt; j++) a += w[j - 1] * x[j - 1];
        double b = *xs - a, c = 0;
        for (j = *nleft; j <= nrt; j++) c += w[j - 1] * (x[j - 1] - a) * (x[j - 1] - a);
        // When the points hardly spread compared with the whole range, a slope would be unstable,
        // so the fit stays a weighted mean.
        if (std::sqrt(c) > 0.001 * range) {
            b /= c;
            // The slope is folded into the weights, so that the plain weighted sum of y below
            // equals the fitted line at xs.
            for (j = *nleft; j <= nrt; j++) w[j - 1] *= b * (x[j - 1] - a) + 1;
        }
    }
    double s = 0;
    for (j = *nleft; j <= nrt; j++) s += w[j - 1] * y[j - 1];
    *ys = s;
}

void lowess8_(const double *x, const double *y, const int32_t *n, const double *f,
              const int32_t *nsteps, const double *delta, double *ys, double *rw, double *res) {
    const int32_t nn = *n;
    if (nn < 2) {
        ys[0] = y[0];
        return;
    }
    // The window holds at least 2 and at most n points; f = 0.67 with n = 10 gives 6.
    const int32_t ns = std::max(std::min(static_cast<int32_t>(*f * nn), nn), 2);
    // The first pass is unweighted; each of the nsteps further passes uses the robustness weights
    // made from the residuals of the one before.
    for (int32_t pass = 1; pass <= *nsteps + 1; pass++) {
        int32_t nleft = 1, nright = ns, last = 0, i = 1;
        const int32_t userw = pass > 1 ? -1 : 0;
        do {
            // Slide the window right while its left end is farther from x(i) than the next point
            // beyond its right end; x[nright] is x(nright + 1).
            while (nright < nn && x[i - 1] - x[nleft - 1] > x[nright] - x[i - 1]) {
                nleft++;
                nright++;
            }
            int32_t ok = 0;
            lowest8_(x, y, n, &x[i - 1], &ys[i - 1], &nleft, &nright, res, &userw, rw, &ok);
            if (!(ok & 1)) ys[i - 1] = y[i - 1];
            if (last < i - 1) {
                const double denom = x[i - 1] - x[last - 1];
                // Fill the points skipped since the last fit on the straight line between the two
                // fits.
                for (int32_t j = last + 1; j <= i - 1; j++) {
                    const double alpha = (x[j - 1] - x[last - 1]) / denom;
                    ys[j - 1] = alpha * ys[i - 1] + (1 - alpha) * ys[last - 1];
                }
            }
            last = i;
            const double cut = x[last - 1] + *delta;
            // Points tied with the last fit copy its value and move last forward, which also keeps
            // denom above from being zero.
            for (i = last + 1; i <= nn && x[i - 1] <= cut; i++) {
                if (x[i - 1] == x[last - 1]) {
                    ys[i - 1] = ys[last - 1];
                    last = i;
                }
            }
            // The next fit is at the farthest point within delta, or at the next point if none is.
            // For x = 1, 2, 3, 4 and delta = 2.5, the fit after x = 1 is at 3, and 2 is
            // interpolated.
            i = std::max(last + 1, i - 1);
        } while (last < nn);
        // Until here res was the weight scratch of lowest8_.
        for (int32_t k = 0; k < nn; k++) res[k] = y[k] - ys[k];
        if (pass > *nsteps) break;
        for (int32_t k = 0; k < nn; k++) rw[k] = std::fabs(res[k]);
        sortr8_(rw, n);
        // The two middle ranks, 3 and 2 for n = 4 and both 3 for n = 5, so cmad is six times the
        // median absolute residual.
        const int32_t m1 = nn / 2 + 1, m2 = nn - m1 + 1;
        const double cmad = 3 * (rw[m1 - 1] + rw[m2 - 1]);
        const double c9 = 0.999 * cmad, c1 = 0.001 * cmad;
        for (int32_t k = 0; k < nn; k++) {
            const double r = std::fabs(res[k]);
            // Testing this first matters when cmad is 0: zero residuals get weight 1, the others
            // 0, and the division below is not reached.
            if (r <= c1) {
                rw[k] = 1;
            } else if (r > c9) {
                rw[k] = 0;
            } else {
                const double q = 1 - (r / cmad) * (r / cmad);
                rw[k] = q * q;
            }
        }
    }
}
