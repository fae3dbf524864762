// The super smoother and its running-lines smoother, written once over the
// array type and the accumulator type; the four builds are instances that
// differ only in the fields of their super_build record.
#include "stats/smooth/supsmu.h"

#include <cmath>

#include "ffi/ffi.h"

namespace {

// What tells one build from another.  Constants are the single-precision
// numbers nearest to the decimals, widened where the arrays are double.
template <typename Real>
struct super_build {
    Real spans[3];           // small, middle, large
    Real big;                // start of the minimum search
    Real ratio_floor;        // floor of the residual ratio of the bass step
    Real var_fraction;       // relative variance floor
    bool bass_needs_residual; // bass acts only where the chosen residual is > 0
};

template <typename Real>
constexpr super_build<Real> standard_build{
    {Real(0.05f), Real(0.2f), Real(0.5f)}, Real(1.0e20f), Real(1.0e-7f), Real(1.0e-3f), true};
// AVAS: its ratio floor is coarser and its bass step does not test rmin > 0.
constexpr super_build<float> avas_build{
    {0.05f, 0.2f, 0.5f}, 1.0e20f, 1.0e-4f, 1.0e-3f, false};

// Weighted running statistics of the current window.  Points of zero
// total weight leave the means alone, so no division by zero happens.
template <typename Acc>
struct window {
    // var and cvar are weighted sums of squares and cross-products about the current means, not
    // divided by W; only their ratio, the slope, and the variance floor use them.
    Acc W = 0, xm = 0, ym = 0, var = 0, cvar = 0;

    void add(Acc x, Acc y, Acc w) {
        const Acc w0 = W;
        W += w;
        if (W > 0) {
            xm = (w0 * xm + w * x) / W;
            ym = (w0 * ym + w * y) / W;
        }
        // The means are already updated here, so x - xm is the old deviation times w0 / W, and the
        // factor W / w0 makes up for that. Adding x = 2 to a window holding x = 0, both of weight
        // 1, gives xm = 1, t = 2 and var = 2. The first weighted point adds nothing.
        const Acc t = w0 > 0 ? W * w * (x - xm) / w0 : Acc(0);
        var += t * (x - xm);
        cvar += t * (y - ym);
    }
    void remove(Acc x, Acc y, Acc w) {
        const Acc w0 = W;
        W -= w;
        // The exact reverse of add, so the sums must be reduced while xm and ym still include the
        // leaving point; the means follow afterwards.
        const Acc t = W > 0 ? w0 * w * (x - xm) / W : Acc(0);
        var -= t * (x - xm);
        cvar -= t * (y - ym);
        if (W > 0) {
            xm = (w0 * xm - w * x) / W;
            ym = (w0 * ym - w * y) / W;
        }
    }
};

// One running-lines pass (1-based in the comments, 0-based in the code).
// acvr may be null when iper <= 0.
template <typename Real, typename Acc>
void running_lines(long n, const Real *x, const Real *y, const Real *w, Real span, int32_t iper,
                   Real vsmlsq, Real *smo, Real *acvr) {
    const int32_t jper = iper < 0 ? -iper : iper;
    // Half width in points, rounded to nearest: n = 100 and span 0.2 give 10, a window of 21
    // points. The minimum of 2 means that fewer than 5 points cannot pass the size check below.
    long hw = static_cast<long>(Real(0.5) * span * Real(n) + Real(0.5));
    if (hw < 2) hw = 2;
    if (2 * hw + 1 > n) rtl_abort("Error: supsmu: span too large for the number of points");
    window<Acc> win;
    // Point k of the periodic extension (k may be below 1 or above n).
    auto point = [&](long k, bool adding) {
        // The period is 1: a point taken from the far end is moved by one whole period so that x
        // stays ascending across the seam. One wrap is enough because the window never exceeds n
        // points.
        Acc shift = 0;
        if (k < 1) {
            k += n;
            shift = -1;
        } else if (k > n) {
            k -= n;
            shift = 1;
        }
        const Acc xk = Acc(x[k - 1]) + shift;
        if (adding) win.add(xk, y[k - 1], w[k - 1]);
        else win.remove(xk, y[k - 1], w[k - 1]);
    };
    // The periodic window starts centred on point 0, since the loop below moves it one point
    // before each fit. The other starts as the first 2 hw + 1 points and stays there until the
    // centre passes hw + 1; it likewise stops at the last 2 hw + 1 points, so the fits near an end
    // share one window.
    if (jper == 2)
        for (long k = -hw; k <= hw; k++) point(k, true);
    else
        for (long k = 1; k <= 2 * hw + 1; k++) point(k, true);
    for (long j = 1; j <= n; j++) {
        const long out = j - hw - 1, in = j + hw;
        if (jper == 2) {
            point(out, false);
            point(in, true);
        } else if (out >= 1 && in <= n) {
            // Inside the data: no wrapping, the cheap path of every pass.
            win.remove(Acc(x[out - 1]), y[out - 1], w[out - 1]);
            win.add(Acc(x[in - 1]), y[in - 1], w[in - 1]);
        }
        const Acc dx = Acc(x[j - 1]) - win.xm;
        // With x nearly constant in the window the slope is unreliable, so the fit falls back to
        // the weighted mean ym.
        const bool sloped = win.var > Acc(vsmlsq);
        const Acc a = sloped ? win.cvar / win.var : Acc(0);
        smo[j - 1] = Real(a * dx + win.ym);
        if (iper <= 0) continue;
        // Times the point's weight, h is its leverage in the local line. Dividing the residual by
        // 1 - w h gives the residual of a fit that leaves the point out: a residual of 0.4 at
        // leverage 0.2 becomes 0.5. Where that divisor is not positive the previous point's value
        // is carried on.
        Acc h = win.W > 0 ? Acc(1) / win.W : Acc(0);
        if (sloped) h += dx * dx / win.var;
        const Acc d = Acc(1) - Acc(w[j - 1]) * h;
        if (d > 0) acvr[j - 1] = Real(std::fabs(Acc(y[j - 1]) - Acc(smo[j - 1])) / d);
        else acvr[j - 1] = j > 1 ? acvr[j - 2] : Real(0);
    }
    // Tied x share the weighted mean of their fits.
    for (long j = 0; j < n;) {
        const long j0 = j;
        Acc sy = Acc(smo[j]) * w[j], fbw = w[j];
        while (j + 1 < n && x[j + 1] <= x[j]) {
            j++;
            sy += Acc(w[j]) * smo[j];
            fbw += w[j];
        }
        if (j > j0) {
            const Real a = fbw > 0 ? Real(sy / fbw) : Real(0);
            for (long i = j0; i <= j; i++) smo[i] = a;
        }
        j++;
    }
}

// A positive span needs one pass, which leaves its residuals in the first n places of sc.
// Otherwise three fixed-span smooths are made, a span is picked for each point from their smoothed
// residuals, the picks are smoothed, and the result is interpolated between the three fits.
template <typename Real, typename Acc>
void super_smoother(const super_build<Real> &b, long n, const Real *x, const Real *y,
                    const Real *w, int32_t iper, Real span, Real bass, Real *smo, Real *sc) {
    if (n < 1) return;
    // With x all equal there is no line to fit, and quarter_spread would never find a positive
    // spread to end its loop.
    if (x[n - 1] <= x[0]) {
        Acc sy = 0, sw = 0;
        for (long j = 0; j < n; j++) {
            sy += Acc(w[j]) * y[j];
            sw += w[j];
        }
        const Real a = sw > 0 ? Real(sy / sw) : Real(0);
        for (long j = 0; j < n; j++) smo[j] = a;
        return;
    }
    const Real scale = quarter_spread(x, n);
    const Real vsmlsq = (b.var_fraction * scale) * (b.var_fraction * scale);
    int32_t jper = iper;
    // Wrapping assumes a period of 1, so x outside [0, 1] is smoothed as non-periodic data.
    if (jper == 2 && (x[0] < 0 || x[n - 1] > 1)) jper = 1;
    if (jper < 1 || jper > 2) jper = 1;
    if (span > 0) {
        running_lines<Real, Acc>(n, x, y, w, span, jper, vsmlsq, smo, sc);
        return;
    }
    // Columns 1, 3, 5 hold the small, middle and large span fits and 2, 4, 6 their smoothed
    // residuals. Column 7 holds raw residuals first and the chosen spans later.
    auto col = [&](int c) { return sc + (c - 1) * n; };
    for (int p = 0; p < 3; p++) {
        running_lines<Real, Acc>(n, x, y, w, b.spans[p], jper, vsmlsq, col(2 * p + 1), col(7));
        // The negated code keeps the periodicity but asks for no residuals, which is why acvr may
        // be null.
        running_lines<Real, Acc>(n, x, col(7), w, b.spans[1], -jper, vsmlsq, col(2 * p + 2),
                                 nullptr);
    }
    const bool bassed = bass > 0 && bass <= 10;
    for (long j = 0; j < n; j++) {
        // The strict comparison below gives equal residuals to the smaller span.
        Real rmin = b.big;
        for (int p = 0; p < 3; p++)
            if (col(2 * p + 2)[j] < rmin) {
                rmin = col(2 * p + 2)[j];
                col(7)[j] = b.spans[p];
            }
        const Real large = col(6)[j];
        if ((rmin > 0 || !b.bass_needs_residual) && bassed && rmin < large) {
            // The smaller r is, the less the span moves towards the largest. With r = 0.5 and bass
            // 5 the factor is 0.5^5, about 0.03, while bass 10 makes the exponent 0 and always
            // moves it all the way.
            const Real q = rmin / large, r = q > b.ratio_floor ? q : b.ratio_floor;
            col(7)[j] += (b.spans[2] - col(7)[j]) * std::pow(r, Real(10) - bass);
        }
    }
    // Column 2 can be overwritten because the span choice above was the last reader of the
    // residuals, and column 4 is reused below for the same reason.
    running_lines<Real, Acc>(n, x, col(7), w, b.spans[1], -jper, vsmlsq, col(2), nullptr);
    for (long j = 0; j < n; j++) {
        Real s = col(2)[j];
        // A running line can overshoot the values it smooths, so the span is brought back into the
        // range the interpolation covers.
        if (s <= b.spans[0]) s = b.spans[0];
        if (s >= b.spans[2]) s = b.spans[2];
        // Linear interpolation in the span from the middle fit to its neighbour: s = 0.35 gives f
        // = 0.15 / 0.3 = 0.5, half middle and half large.
        Real f = s - b.spans[1];
        if (f < 0) {
            f = -f / (b.spans[1] - b.spans[0]);
            col(4)[j] = (Real(1) - f) * col(3)[j] + f * col(1)[j];
        } else {
            f = f / (b.spans[2] - b.spans[1]);
            col(4)[j] = (Real(1) - f) * col(3)[j] + f * col(5)[j];
        }
    }
    // A last pass at the small span evens out the jumps left by switching between fits.
    running_lines<Real, Acc>(n, x, col(4), w, b.spans[0], -jper, vsmlsq, smo, nullptr);
}

// first and last are 1-based and inclusive: 3 and 7 sort five elements starting at v + 2. Segments
// of fewer than two elements are left as they are.
void sort_segment(float *v, int32_t *a, int32_t first, int32_t last) {
    if (first < 1 || last <= first) return;
    const int32_t count = last - first + 1;
    sortp_(v + first - 1, &count, a + first - 1);
}

} // namespace

extern "C" {

void supsupsmu8_(const int32_t *n, const double *x, const double *y, const double *w,
                 const int32_t *iper, const double *span, const double *bass, double *smo,
                 double *sc) {
    super_smoother<double, double>(standard_build<double>, *n, x, y, w, *iper, *span, *bass,
                                   smo, sc);
}

void supsmooth8_(const int32_t *n, const double *x, const double *y, const double *w,
                 const double *span, const int32_t *iper, const double *vsmlsq, double *smo,
                 double *acvr) {
    // A code of 0 or less leaves acvr untouched; only a magnitude of 2 wraps the window.
    if (*n >= 1) running_lines<double, double>(*n, x, y, w, *span, *iper, *vsmlsq, smo, acvr);
}

void ppsupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
               const int32_t *iper, const float *span, const float *bass, float *smo, float *sc) {
    // Arrays are single precision, but the window sums run in double, which limits the drift of
    // repeated add and remove.
    super_smoother<float, double>(standard_build<float>, *n, x, y, w, *iper, *span, *bass, smo,
                                  sc);
}

void ppsmooth_(const int32_t *n, const float *x, const float *y, const float *w,
               const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
               float *acvr) {
    if (*n >= 1) running_lines<float, double>(*n, x, y, w, *span, *iper, *vsmlsq, smo, acvr);
}

void acesupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
                const int32_t *iper, const float *span, const float *bass, float *smo,
                float *sc) {
    super_smoother<float, double>(standard_build<float>, *n, x, y, w, *iper, *span, *bass, smo,
                                  sc);
}

void acesmooth_(const int32_t *n, const float *x, const float *y, const float *w,
                const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
                float *acvr) {
    if (*n >= 1) running_lines<float, double>(*n, x, y, w, *span, *iper, *vsmlsq, smo, acvr);
}

void avassupsmu_(const int32_t *n, const float *x, const float *y, const float *w,
                 const int32_t *iper, const float *span, const float *bass, float *smo,
                 float *sc) {
    // Here the window sums are single precision too, so results can differ from the other float
    // builds even where the constants agree.
    super_smoother<float, float>(avas_build, *n, x, y, w, *iper, *span, *bass, smo, sc);
}

void avassmooth_(const int32_t *n, const float *x, const float *y, const float *w,
                 const float *span, const int32_t *iper, const float *vsmlsq, float *smo,
                 float *acvr) {
    if (*n >= 1) running_lines<float, float>(*n, x, y, w, *span, *iper, *vsmlsq, smo, acvr);
}

void ppsort_(float *v, int32_t *a, const int32_t *first, const int32_t *last) {
    sort_segment(v, a, *first, *last);
}
void acesort_(float *v, int32_t *a, const int32_t *first, const int32_t *last) {
    sort_segment(v, a, *first, *last);
}
void avassort_(float *v, int32_t *a, const int32_t *first, const int32_t *last) {
    sort_segment(v, a, *first, *last);
}
}
