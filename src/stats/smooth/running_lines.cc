// Running weighted straight lines over a symmetric window of neighbours,
// and the leave-one-out choice among six spans.  A window whose weight is
// not positive changes no statistic: zero weights never divide.
#include "stats/smooth/running_lines.h"

namespace {

// W, x̄ and V in double; ȳ and C in single, as the fits are.  A window of
// one point has V = C = 0 exactly (the updates would leave rounding there,
// and a slope through one point).
struct line_window {
    double W = 0, xm = 0, var = 0;
    float ym = 0, cvar = 0;
    long count = 0;  // points in the window

    void add(float x, float y, float w) {
        count++;
        const double w1 = W + w;
        if (w1 <= 0) return;
        const double xm1 = (W * xm + double(w) * x) / w1;
        const float ym1 = float((W * ym + double(w) * y) / w1);
        if (W > 0) {
            const double r = w1 / W;
            cvar = float(cvar + double(w) * (x - xm1) * (y - ym1) * r);
            var += double(w) * (x - xm1) * (x - xm1) * r;
        }
        xm = xm1;
        ym = ym1;
        W = w1;
    }
    void remove(float x, float y, float w) {
        count--;
        const double w1 = W - w;
        if (w1 <= 0 || count <= 1) {
            // One point or no weight is left: no spread; an empty window
            // keeps its means.
            if (w1 > 0) {
                xm = (W * xm - double(w) * x) / w1;
                ym = float((W * ym - double(w) * y) / w1);
            }
            W = w1 < 0 ? 0 : w1;
            var = 0;
            cvar = 0;
            return;
        }
        const double r = W / w1;
        cvar = float(cvar - double(w) * (x - xm) * (y - ym) * r);
        var -= double(w) * (x - xm) * (x - xm) * r;
        xm = (W * xm - double(w) * x) / w1;
        ym = float((W * ym - double(w) * y) / w1);
        W = w1;
    }
};

// Each run of equal x gets the weighted mean of v over the run.
void tie_means(long n, const float *x, const float *w, float *v) {
    for (long j = 0; j < n;) {
        long e = j;
        double sv = double(w[j]) * v[j], sw = w[j];
        while (e + 1 < n && x[e + 1] == x[j]) {
            e++;
            sv += double(w[e]) * v[e];
            sw += w[e];
        }
        if (e > j && sw > 0)
            for (long i = j; i <= e; i++) v[i] = float(sv / sw);
        j = e + 1;
    }
}

void fit(const float *x, const float *y, const float *w, float span, float *dof, long n,
         bool cross, float *smo, float *s0, float *rss, float *scratch) {
    line_window win;
    if (span < 1) {
        *dof = -1;
        // The fit runs on a copy of y whose tie runs share their mean.
        const float *yy = y;
        if (!cross) {
            for (long j = 0; j < n; j++) scratch[j] = y[j];
            tie_means(n, x, w, scratch);
            yy = scratch;
        }
        long k = long(float(n) * span) / 2;
        if (k < 1) k = 1;
        long lo = 1, hi = 1;
        win.add(x[0], yy[0], w[0]);
        for (long j = 1; j <= n; j++) {
            for (; hi < j + k && hi < n; hi++) win.add(x[hi], yy[hi], w[hi]);
            for (; lo < j - k; lo++) win.remove(x[lo - 1], yy[lo - 1], w[lo - 1]);
            const float xj = x[j - 1], wj = w[j - 1];
            if (cross) win.remove(xj, yy[j - 1], wj);
            const double dx = xj - win.xm;
            double fj = win.ym, d = win.W > 0 ? wj / win.W : 0;
            if (win.var > 0) {
                fj += double(win.cvar) / win.var * dx;
                d += wj * dx * dx / win.var;
            }
            smo[j - 1] = float(fj);
            *dof = float(*dof + d);
            if (cross) win.add(xj, yy[j - 1], wj);
        }
        if (!cross) tie_means(n, x, w, smo);
        double sy = 0, sw = 0;
        for (long j = 0; j < n; j++) {
            sy += double(w[j]) * y[j];
            sw += w[j];
        }
        *s0 = sw > 0 ? float(sy / sw) : 0.0f;
        for (long j = 0; j < n; j++) smo[j] -= *s0;
    } else {
        for (long j = 0; j < n; j++) win.add(x[j], y[j], w[j]);
        for (long j = 0; j < n; j++) {
            if (cross) win.remove(x[j], y[j], w[j]);
            smo[j] = win.var > 0 ? float(double(win.cvar) / win.var * (x[j] - win.xm)) : 0.0f;
            if (cross) win.add(x[j], y[j], w[j]);
        }
        *s0 = win.ym;
        scratch[0] = win.var > 0 ? float(double(win.cvar) / win.var) : 0.0f;
        *dof = 1;
    }
    double ss = 0, sw = 0;
    for (long j = 0; j < n; j++) {
        const double r = double(y[j]) - *s0 - smo[j];
        ss += w[j] * r * r;
        sw += w[j];
    }
    *rss = sw > 0 ? float(ss / sw) : 0.0f;
}

} // namespace

extern "C" {

void smth_(const float *x, const float *y, const float *w, const float *span, float *dof,
           const int32_t *n, const int32_t *cross, float *smo, float *s0, float *rss,
           float *scratch) {
    if (*n < 1) return;
    fit(x, y, w, *span, dof, *n, *cross == 1, smo, s0, rss, scratch);
}

void rlsmo_(const float *x, const float *y, const float *w, float *span, float *dof,
            const int32_t *n, float *smo, float *rss, float *scratch) {
    if (*n < 1) return;
    static const float spans[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 1.0f};
    float s0 = 0;
    if (*span == 0) {
        float cv[6], cvmin = 1e15f;
        for (int i = 0; i < 6; i++) {
            fit(x, y, w, spans[i], dof, *n, true, smo, &s0, &cv[i], scratch);
            if (cv[i] <= cvmin) cvmin = cv[i];
        }
        for (int i = 5; i >= 0; i--)
            if (cv[i] <= 1.01f * cvmin) {
                *span = spans[i];
                break;
            }
    }
    fit(x, y, w, *span, dof, *n, false, smo, &s0, rss, scratch);
    for (long j = 0; j < *n; j++) smo[j] += s0;
}
}
