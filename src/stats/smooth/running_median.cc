// The running-median smoothers and their building blocks, 1-based in the
// comments.  Work vectors of the compound smoothers come from the storage
// stack of compiled code and go back to it before the routine returns.
#include "stats/smooth/running_median.h"

#include <algorithm>

#include "ffi/ffi.h"

namespace {

// The middle value is found without sorting: 5, 1, 3 gives max(1, min(5, 3)) = 3.
double med3(double a, double b, double c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Sorts a local copy and averages the two middle values: 1, 9, 3, 5 gives (3 + 5) / 2 = 4.
double med4(double a, double b, double c, double d) {
    double v[4] = {a, b, c, d};
    std::sort(v, v + 4);
    return (v[1] + v[2]) / 2;
}

void need(long n, long least, const char *line) {
    if (n < least) rtl_abort(line);
}

// 4 of x(1..n) into y(1..n-1); n >= 5.
void median4(const double *x, double *y, long n) {
    for (long i = 2; i <= n - 2; i++) y[i - 1] = med4(x[i - 2], x[i - 1], x[i], x[i + 1]);
    // The ends follow the loop because they read its medians; 3y(2) - 2y(3) carries their line two
    // steps outwards. With four points y(3) would still be unset.
    y[0] = med4(x[0], x[1], y[1], 3 * y[1] - 2 * y[2]);
    y[n - 2] = med4(x[n - 1], x[n - 2], y[n - 3], 3 * y[n - 3] - 2 * y[n - 4]);
}

// 3R in place with the end-point rule; n >= 3.
void median3r(double *x, double *w, long n) {
    // Medians collect in w first, so a pass reads only the previous pass's values. The bound of n
    // passes ends the loop even if a NaN, unequal to itself, keeps reporting a change.
    for (long pass = 0; pass < n; pass++) {
        bool changed = false;
        for (long i = 2; i <= n - 1; i++) {
            w[i - 1] = med3(x[i - 2], x[i - 1], x[i]);
            changed = changed || w[i - 1] != x[i - 1];
        }
        if (!changed) break;
        std::copy(w + 1, w + n - 1, x + 1);
    }
    // The ends stay fixed during the passes and are settled once, from the finished interior.
    x[0] = med3(3 * x[1] - 2 * x[2], x[0], x[1]);
    x[n - 1] = med3(3 * x[n - 2] - 2 * x[n - 3], x[n - 1], x[n - 2]);
}

// One splitting pass; n >= 4 (the end rules read five points and are left
// out below that).
void split_pass(double *x, double *w, int32_t *flag, long n) {
    auto f = [&](long i) -> int32_t & { return flag[i - 1]; };
    auto v = [&](long i) { return x[i - 1]; };
    for (long i = 1; i < n; i++) f(i) = v(i) < v(i + 1) ? -1 : v(i) > v(i + 1) ? 1 : 0;
    f(n) = 2;
    for (long k = 2; k <= n - 2; k++) {
        // A zero flag survives only between opposite slopes: 1, 3, 3, 2 gives -1, 0, 1. Longer
        // ties are cleared as a whole run; in 3, 1, 1, 1, 2 clearing just the first would leave 1,
        // 0, -1 and split the run.
        if (f(k) != 0 || f(k - 1) * f(k + 1) < 0) continue;
        // Not a peak or a valley: the plateau stays whole.
        for (; k <= n - 2 && f(k) == 0; k++) f(k) = 1;
    }
    for (long i = 3; i <= n - 3; i++)
        if (f(i) == 0) {
            // Each half is judged against the line from its own side: after 2, 1 a peak of 5, 5
            // gets med3(-1, 5, 1) = 1 on its left. Results wait in w because a neighbouring
            // plateau may read these points.
            w[i - 1] = med3(3 * v(i - 1) - 2 * v(i - 2), v(i), v(i - 1));
            w[i] = med3(3 * v(i + 2) - 2 * v(i + 3), v(i + 1), v(i + 2));
        }
    if (n >= 5) {
        // A plateau at points 2 and 3 has one point before it, too few for a line, so only x(3) is
        // judged, from the right. The far end mirrors this.
        if (f(2) == 0) x[2] = med3(3 * v(4) - 2 * v(5), v(3), v(4));
        if (f(n - 2) == 0) x[n - 3] = med3(3 * v(n - 3) - 2 * v(n - 4), v(n - 2), v(n - 3));
    }
    for (long i = 3; i <= n - 3; i++)
        if (f(i) == 0) {
            x[i - 1] = w[i - 1];
            x[i] = w[i];
        }
}

// w1 keeps the values from before the round, and w2 serves both steps as scratch; a round that
// changes nothing ends the loop.
void split_repeated(double *x, double *w1, double *w2, int32_t *flag, long n) {
    for (long pass = 0; pass < n; pass++) {
        std::copy(x, x + n, w1);
        split_pass(x, w2, flag, n);
        median3r(x, w2, n);
        if (std::equal(x, x + n, w1)) break;
    }
}

// The pair sums are taken before x changes, so 4, 0, 8 puts (4 + 8) / 4 = 3 in the middle. Both
// ends keep their values.
void hanning(double *x, double *w, long n) {
    for (long i = 1; i < n; i++) w[i - 1] = x[i - 1] + x[i];
    for (long i = 2; i <= n - 1; i++) x[i - 1] = (w[i - 2] + w[i - 1]) / 4;
}

// 4(3RSR)2H of x into y; n >= 5.  w1, w2 and flag hold n elements.
void compound(const double *x, double *y, long n, double *w1, double *w2, int32_t *flag) {
    // Medians of 4 lie between the points, hence one fewer; n >= 5 leaves the four that splitting
    // needs.
    const long m = n - 1;
    median4(x, y, n);
    median3r(y, w1, m);
    split_repeated(y, w1, w2, flag, m);
    std::copy(y, y + m, w1);
    for (long i = 1; i <= m - 1; i++) y[i] = (w1[i - 1] + w1[i]) / 2;
    // Averages w1(1), half a step inside, with the line through y(2) and y(3) carried half a step
    // outside. Straight data 1, 2, 3 keeps its end: (5 + 1.5 - 4.5) / 2 = 1.
    y[0] = (2.5 * y[1] + w1[0] - 1.5 * y[2]) / 2;
    y[n - 1] = (2.5 * y[n - 2] + w1[m - 1] - 1.5 * y[n - 3]) / 2;
    hanning(y, w1, n);
    y[0] = (y[0] - y[2]) / 2 + y[1];
    y[n - 1] = (y[n - 1] - y[n - 3]) / 2 + y[n - 2];
}

// Storage-stack vectors, released in reverse order by the caller.
double *stack_doubles(int32_t n) {
    const int32_t mode = 4;
    return double_address(jstkgt_(&n, &mode));
}

void compound_on_stack(const double *x, double *y, int32_t n) {
    need(n, 5, "Error: x43s2h: too few points");
    const int32_t integer_mode = 2, three = 3;
    double *w1 = stack_doubles(n), *w2 = stack_doubles(n);
    int32_t *flag = item_address(jstkgt_(&n, &integer_mode));
    compound(x, y, n, w1, w2, flag);
    // The count must match the three vectors taken above.
    jstkrl_(&three);
}

} // namespace

extern "C" {

void x43s2h8_(const double *x, double *y, const int32_t *n) { compound_on_stack(x, y, *n); }

void twice8_(const double *x, double *y, const int32_t *n, const int32_t *smoother) {
    need(*n, 1, "Error: twice: too few points");
    if (*smoother != TWICE_COMPOUND) rtl_abort("Error: twice: unknown smoother code");
    const int32_t two = 2;
    double *w1 = stack_doubles(*n), *w2 = stack_doubles(*n);
    std::copy(x, x + *n, w1);
    compound_on_stack(w1, y, *n);
    // x is read again after y is filled, so the two must not overlap.
    for (long i = 0; i < *n; i++) w1[i] = x[i] - y[i];
    compound_on_stack(w1, w2, *n);
    for (long i = 0; i < *n; i++) y[i] += w2[i];
    jstkrl_(&two);
}

void x43tw8_(const double *x, double *y, const int32_t *n) {
    const int32_t code = TWICE_COMPOUND;
    twice8_(x, y, n, &code);
}

void x48_(const double *x, double *y, const int32_t *n) {
    need(*n, 5, "Error: x4: too few points");
    median4(x, y, *n);
}

void x3r8_(double *x, double *w, const int32_t *n) {
    need(*n, 3, "Error: x3r: too few points");
    median3r(x, w, *n);
}

void splitr8_(double *x, double *w1, double *w2, int32_t *flags, const int32_t *n) {
    need(*n, 4, "Error: splitr: too few points");
    split_repeated(x, w1, w2, flags, *n);
}

void split8_(double *x, double *w, int32_t *flags, const int32_t *n) {
    need(*n, 4, "Error: split: too few points");
    split_pass(x, w, flags, *n);
}

// Writes n - 1 means, and nothing when n is below 2.
void x28_(const double *x, double *y, const int32_t *n) {
    for (long i = 0; i + 1 < *n; i++) y[i] = (x[i] + x[i + 1]) / 2;
}

void han8_(double *x, double *w, const int32_t *n) {
    need(*n, 3, "Error: han: too few points");
    hanning(x, w, *n);
}

double xmed48_(const double *a, const double *b, const double *c, const double *d) {
    return med4(*a, *b, *c, *d);
}

double xmed38_(const double *a, const double *b, const double *c) { return med3(*a, *b, *c); }
}
