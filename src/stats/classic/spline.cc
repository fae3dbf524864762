// The interpolating spline.  The second derivatives sigma_i are not
// stored: the backward sweep carries the current and the next one and
// evaluates each interval as soon as both ends are known, so the curve
// comes out from the right end to the left (the command reverses it).
// End conditions: sigma_0 = q sigma_1 and sigma_{m-1} = q sigma_{m-2} (q = 0
// is the natural spline); periodic data have sigma_0 = sigma_{m-1} and a
// continuous slope across the ends.
#include "stats/classic/classic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ffi/ffi.h"
#include "stats/classic/classic_state.h"

namespace {

// The points of the curve, stored from the right end while room lasts.
struct curve_out {
    float *x, *y;
    // The caller must allow at least one point, because store writes before it compares the count
    // with the capacity.
    long capacity, count = 0;
    // Set as soon as the last slot is used, even if no further point was due; both loops of the
    // backward sweep stop on it.
    bool full = false;
    void store(float xv, float yv) {
        x[count] = xv;
        y[count] = yv;
        if (++count >= capacity) {
            std::fputs("Warning: ran out of space, returning partial result\n", stderr);
            full = true;
        }
    }
};

}  // namespace

// The last time is copied from end rather than computed, so rounding in the division cannot move
// it: start 1, frequency 4 and n 3 give 1, 1.25 and then end itself.
void tsvecz_(float *t, const float *start, const float *end, const float *frequency, const int32_t *n) {
    for (long i = 0; i < *n; i++) t[i] = static_cast<float>(*start + i / static_cast<double>(*frequency));
    if (*n >= 1) t[*n - 1] = *end;
}

// Needs x strictly monotone and m at least 3. d and e are work arrays that receive the pivots and
// the reduced right-hand sides, up to index m - 1 for periodic data. nmax is the room on entry and
// the number of points on return; it is zeroed first, so that each early return reports an empty
// curve.
void spline_(const float *x, const float *y, const int32_t *m, float *d, float *e, const float *boundary,
             const int32_t *periodic, const float *xmin, const float *xmax, const int32_t *nint,
             float *xout, float *yout, int32_t *nmax) {
    curve_out out{xout, yout, *nmax};
    *nmax = 0;
    const long mm = *m;
    if (mm < 3) return;
    const bool cyclic = *periodic & 1;
    const double q = cyclic ? 0 : *boundary, lo = *xmin, hi = *xmax;
    // Periodic data have one more row, i = m - 1, in which the end point is treated as an interior
    // one whose right neighbour is x[1]. Otherwise the rows are 1 to m - 2.
    const long last = cyclic ? mm : mm - 1;  // M of the elimination
    auto h2_of = [&](long i) { return i == mm - 1 ? x[1] - x[0] : x[i + 1] - x[i]; };
    auto slope_right = [&](long i) {
        return i == mm - 1 ? (y[1] - y[0]) / static_cast<double>(x[1] - x[0])
                           : (y[i + 1] - y[i]) / static_cast<double>(x[i + 1] - x[i]);
    };
    // Forward elimination.
    e[0] = 0;
    // b is the previous pivot and c the coefficient of sigma_{m-1} in the current row, which
    // elimination spreads down the column. s and t collect what this column takes from the pivot
    // and right-hand side of the last periodic row. With c starting at 0, all three stay 0 for
    // data that are not periodic.
    double b = 1, c = cyclic ? -1 : 0, s = 0, t = 0;
    for (long i = 1; i <= last - 1; i++) {
        const double h1 = x[i] - x[i - 1], h2 = h2_of(i);
        // Steps of opposite sign, or a zero step, mean that x is not strictly monotone; leaving
        // here also keeps the slopes' divisors from being zero.
        if (h1 * h2 <= 0) return;
        if (i > 1) {
            s -= c * c / b;
            t -= c * e[i - 1] / b;
        }
        const double r = 6 * (slope_right(i) - (y[i] - y[i - 1]) / h1);
        e[i] = static_cast<float>(r - h1 * e[i - 1] / b);
        c = -h1 * c / b;
        double pivot = 2 * (h1 + h2);
        // The end conditions replace sigma_0 and sigma_{m-1} by q times their neighbour, so their
        // coefficients join the pivot. With m = 3 the single row gets both terms.
        if (i == 1) pivot += q * h1;
        if (i == mm - 2) pivot += q * h2;
        if (i > 1) pivot -= h1 * h1 / b;
        d[i] = static_cast<float>(pivot);
        b = pivot;
    }
    // Backward sweep, evaluating each interval once both ends are known.
    double next = 0, u = 0;
    // The sweep starts with sigma_{m-1} for periodic data and with sigma_{m-2} otherwise.
    for (long i = last - 1; i >= 0 && !out.full; i--) {
        const bool last_row = cyclic && i == mm - 1;
        const double h2 = h2_of(i);
        double sigma;
        if (i > 0) {
            const double L = last_row ? 1 : 0;
            // next is sigma_{i+1} and u is sigma_{m-1}, both 0 in the first row. In the last
            // periodic row sigma_{m-1} is itself the unknown, so its coupling enters the divisor
            // as 2c + s.
            sigma = (e[i] - next * h2 - u * c + L * t) / (L * (2 * c + s) + d[i]);
            if (last_row) u = sigma;
            // Undoes c = -h1 c / b of the forward pass, with d[i - 1] as that b, so the column of
            // coefficients need not be stored.
            if (i > 1) c = -c * d[i - 1] / (x[i] - x[i - 1]);
        } else {
            sigma = u;
        }
        double sigma_right = next;
        if (!cyclic) {
            if (i == 0) sigma = q * next;
            if (i == mm - 2) sigma_right = q * sigma;
        }
        // The last periodic row has no interval to its right; x[i + 1] would lie past the end.
        if (!last_row && x[i] <= hi && x[i + 1] >= lo) {
            const double h = x[i + 1] - x[i];
            // The sign of nint follows h, so pieces is positive for either direction of x. The
            // factor 1.001 keeps a quotient that falls just short of a whole number from losing a
            // piece: h = 1, a range of 3 and nint = 9 give 3.003, hence 3 pieces.
            const double pieces = h * (h > 0 ? *nint : -*nint) * 1.001 / (hi - lo);
            const long K = std::max(1L, static_cast<long>(pieces));
            const float step = static_cast<float>(h / K);
            // The left end belongs to the interval before it, as that one's k = K, so only the
            // first interval goes down to k = 0 and no knot is stored twice.
            for (long k = K; k >= (i == 0 ? 0 : 1) && !out.full; k--) {
                const float tau = static_cast<float>(k * step);
                const float xv = static_cast<float>(x[i] + tau);
                if (!(xv >= lo && xv <= hi)) continue;
                const float B = static_cast<float>(tau / h), A = static_cast<float>((K - k) * step / h);
                // The chord less a cubic correction that vanishes at both knots. With h = 2, y
                // values 0 and 4 and both sigmas 1, the midpoint is 2 - (0.375 + 0.375) * 4 / 6 =
                // 1.5.
                const double yv = B * static_cast<double>(y[i + 1]) + A * static_cast<double>(y[i]) -
                                  ((B - B * B * B) * sigma_right + (A - A * A * A) * sigma) * h * h / 6;
                out.store(xv, static_cast<float>(yv));
            }
        }
        next = sigma;
    }
    *nmax = static_cast<int32_t>(out.count);
}

int32_t zsplin_(int32_t *argdir) {
    command_call call;
    if (!call.open(argdir, classic_st().splin_name,
                   {"x", "y", "n", "periodic", "boundary", "xmin", "xmax"}))
        return 3;
    int32_t x = call.find(0);
    if (x == 0) return call.fail("missing argument x ");
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER, logical = OLD_S_LOGICAL, refuse = 0;
    const int32_t x_name = old_s_string("x"), y_name = old_s_string("y");
    int32_t y = 0;
    // An x that has a component x is taken as a structure and must supply y as well.
    if (int32_t xs = xtfrom_(&x, &x_name)) {
        y = xtfrom_(&x, &y_name);
        if (!y) return call.fail("Invalid x-y structure");
        x = xs;
        if (call.find(1)) return call.fail("too many arguments");  // y both ways
    } else if ((y = call.find(1)) == 0) {
        // One series: its values are y, spread over its times.
        int32_t data = 0, tsp = 0;
        coetss_(&x, &data, &tsp, &single, &refuse);
        y = data;
        const int32_t count = item_address(data)[2], zero = 0;
        x = alcvesr_(&single, &count, nullptr, &zero);
        const float *p = single_values(tsp);
        // p holds start, end and frequency, in that order.
        tsvecz_(single_values(x), &p[0], &p[1], &p[2], &count);
    }
    ssrclangcoeves_(&x, &x, &single, &refuse);
    ssrclangcoeves_(&y, &y, &single, &refuse);
    int32_t m = item_address(x)[2];
    if (m != item_address(y)[2]) return call.fail("Lengths of x and y do not match");
    if (m < 3) return call.fail("Cannot fit spline to fewer than 3 points");
    // Sort copies: the arguments' own values stay as they were.
    std::vector<float> xs(single_values(x), single_values(x) + m), ys(single_values(y), single_values(y) + m);
    // Sorting brings equal x values together for the test below and makes xs[0] and xs[m - 1] the
    // default limits.
    sortpr_(xs.data(), &m, ys.data());
    for (long i = 1; i < m; i++)
        if (xs[i] == xs[i - 1]) return call.fail("Duplicate x points not allowed");
    auto number = [&](int k, int32_t mode) {
        int32_t a = call.find(k);
        if (a) ssrclangcoeves_(&a, &a, &mode, &refuse);
        return a;
    };
    int32_t n_arg = number(2, integer), periodic_arg = number(3, logical), boundary_arg = number(4, single),
            xmin_arg = number(5, single), xmax_arg = number(6, single);
    int32_t n = n_arg ? integer_values(n_arg)[0] : 3 * m;
    const int32_t periodic = periodic_arg ? integer_values(periodic_arg)[0] : 0;
    const float boundary = boundary_arg ? single_values(boundary_arg)[0] : 0;
    const float xmin = xmin_arg ? single_values(xmin_arg)[0] : xs[0];
    const float xmax = xmax_arg ? single_values(xmax_arg)[0] : xs[m - 1];
    if (int32_t bad = call.check_leftovers()) return bad;
    if (periodic & 1) {
        const float f = ys[0] != 0 ? ys[0] : 1;
        // The tolerance is relative to the first y, or absolute when that is 0: 100 against
        // 100.005 passes, 100 against 100.02 does not.
        if (std::fabs((ys[0] - ys[m - 1]) / f) > 0.0001f)
            return call.fail("First y value must match last y value for periodic data");
    }
    // Twice the larger count is at least m + n, which leaves room for the intervals that get a
    // piece although their share of n is below one.
    int32_t nmax = 2 * std::max(m, n);
    std::vector<float> d(m + 1), e(m + 1);
    const int32_t zero = 0;
    int32_t xo = alcvesr_(&single, &nmax, nullptr, &zero), yo = alcvesr_(&single, &nmax, nullptr, &zero);
    spline_(xs.data(), ys.data(), &m, d.data(), e.data(), &boundary, &periodic, &xmin, &xmax, &n,
            single_values(xo), single_values(yo), &nmax);
    // Cuts the lengths to the points actually written; rever_ then turns just those to run from
    // left to right.
    item_address(xo)[2] = nmax;
    item_address(yo)[2] = nmax;
    rever_(single_values(xo), &nmax);
    rever_(single_values(yo), &nmax);
    const int32_t two = 2;
    int32_t result = alcdir_(&two, &call.name, &zero), count = 0;
    zzrtrn_(&result, &count, &xo, &x_name);
    zzrtrn_(&result, &count, &yo, &y_name);
    item_address(result)[DIR_COUNT] = count;
    return result;
}
