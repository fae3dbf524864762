// The PORT vector kernels and the products and solves with packed
// triangles: the guarded dot product and scaled norm that never square an
// underflowing number, the relative distance of two points, and the
// triangular solves and products that may work in place.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/kernels.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace {


}  // namespace

namespace port {

// Once either factor exceeds 1 the product cannot be smaller than the other factor, so it is added
// without the tests below.
double guarded_dot(int32_t n, const double *x, const double *y, double t0) {
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        double t = std::max(std::fabs(x[i]), std::fabs(y[i]));
        if (t > 1.0) {
            sum += x[i] * y[i];
            continue;
        }
        if (t < t0) continue;
        // Dividing by t0 first keeps the test itself from underflowing. With t0 = 2^-511, x =
        // 2^-500 and y = 2^-530 give 2^11 * 2^-530 = 2^-519, below t0, so the product 2^-1030 is
        // skipped.
        if (std::fabs((x[i] / t0) * y[i]) < t0) continue;
        sum += x[i] * y[i];
    }
    return sum;
}

double scaled_norm(int32_t n, const double *x, double t0) {
    int32_t i = 0;
    while (i < n && x[i] == 0.0) ++i;  // a NaN counts as non-zero
    if (i >= n) return 0.0;
    double scale = std::fabs(x[i]);
    if (i == n - 1) return scale;
    // Throughout the loop the norm so far is scale * sqrt(sum). For (3, 4), scale 3 and sum 1
    // become scale 4 and sum 1 + 0.75^2 = 1.5625, giving 4 * 1.25 = 5.
    double sum = 1.0;
    for (int32_t j = i + 1; j < n; ++j) {
        double t = std::fabs(x[j]);
        if (t > scale) {
            double r = scale / t;
            if (r <= t0) r = 0.0;
            sum = 1.0 + sum * r * r;
            scale = t;
        } else {
            double r = t / scale;
            if (r > t0) sum += r * r;
        }
    }
    return scale * std::sqrt(sum);
}

}  // namespace port

extern "C" {

double dd7tpr_(const int32_t *p, const double *x, const double *y) {
    if (*p <= 0) return 0.0;
    return port::guarded_dot(*p, x, y, machine_constant(2));
}

double dv2nrm_(const int32_t *p, const double *x) {
    if (*p <= 0) return 0.0;
    return port::scaled_norm(*p, x, machine_constant(2));
}

double drldst_(const int32_t *p, const double *d, const double *x, const double *x0) {
    double a = 0.0, b = 0.0;
    for (int32_t i = 0; i < *p; ++i) {
        a = std::max(a, std::fabs(d[i] * (x[i] - x0[i])));
        b = std::max(b, d[i] * (std::fabs(x[i]) + std::fabs(x0[i])));
    }
    // Two points at the origin give b = 0 and a distance of 0 instead of 0/0.
    return b > 0.0 ? a / b : 0.0;
}

void dv2axy_(const int32_t *p, double *w, const double *a, const double *x, const double *y) {
    for (int32_t i = 0; i < *p; ++i) w[i] = *a * x[i] + y[i];
}

void dv7cpy_(const int32_t *p, double *y, const double *x) {
    for (int32_t i = 0; i < *p; ++i) y[i] = x[i];
}

void dv7scp_(const int32_t *p, double *y, const double *s) {
    for (int32_t i = 0; i < *p; ++i) y[i] = *s;
}

void dv7scl_(const int32_t *n, double *x, const double *a, const double *y) {
    for (int32_t i = 0; i < *n; ++i) x[i] = *a * y[i];
}

void dv7swp_(const int32_t *n, double *x, double *y) {
    for (int32_t i = 0; i < *n; ++i) std::swap(x[i], y[i]);
}

void dv7vmp_(const int32_t *n, double *x, const double *y, const double *z, const int32_t *k) {
    // Only the sign of k counts: the minimisers pass -1 to divide by the scale d and 1 to multiply
    // by it.
    if (*k >= 0)
        for (int32_t i = 0; i < *n; ++i) x[i] = y[i] * z[i];
    else
        for (int32_t i = 0; i < *n; ++i) x[i] = y[i] / z[i];
}

// Solves L x = y forwards. Leading zeros of y stay zeros in x, and y[i - 1] is read before x[i -
// 1] is written, so x may be y.
void dl7ivm_(const int32_t *n, double *x, const double *l, const double *y) {
    const int32_t nn = *n;
    int32_t k = 1;
    for (; k <= nn; ++k) {
        if (y[k - 1] != 0.0) break;
        x[k - 1] = 0.0;
    }
    if (k > nn) return;
    x[k - 1] = y[k - 1] / l[packed(k, k) - 1];
    for (int32_t i = k + 1; i <= nn; ++i) {
        // The row starts at element (i, 1), so row[i - 1] is the diagonal: for i = 3 it starts at
        // l[3] and the diagonal is l[5].
        const double *row = l + packed(i, 1) - 1;
        int32_t im1 = i - 1;
        x[i - 1] = (y[i - 1] - dd7tpr_(&im1, row, x)) / row[i - 1];
    }
}

void dl7itv_(const int32_t *n, double *x, const double *l, const double *y) {
    const int32_t nn = *n;
    for (int32_t i = 0; i < nn; ++i) x[i] = y[i];
    // Solves L^T x = y backwards. Row i of L is column i of L^T, so each finished x(i) is
    // subtracted from all earlier entries at once.
    for (int32_t i = nn; i >= 1; --i) {
        const double *row = l + packed(i, 1) - 1;
        double xi = x[i - 1] / row[i - 1];
        x[i - 1] = xi;
        if (i > 1 && xi != 0.0)
            for (int32_t j = 1; j < i; ++j) x[j - 1] -= xi * row[j - 1];
    }
}

void dl7tvm_(const int32_t *n, double *x, const double *l, const double *y) {
    // Forms L^T y. Rows must go upwards for x to share y's storage: step i writes only the first i
    // entries, after saving y(i).
    for (int32_t i = 1; i <= *n; ++i) {
        const double *row = l + packed(i, 1) - 1;
        double yi = y[i - 1];
        x[i - 1] = 0.0;
        for (int32_t j = 1; j <= i; ++j) x[j - 1] += yi * row[j - 1];
    }
}

void dl7vml_(const int32_t *n, double *x, const double *l, const double *y) {
    // Forms L y, downwards because row i needs y(1) to y(i), which an upward pass in place would
    // have overwritten.
    for (int32_t i = *n; i >= 1; --i) {
        const double *row = l + packed(i, 1) - 1;
        double t = 0.0;
        for (int32_t j = 1; j <= i; ++j) t += row[j - 1] * y[j - 1];
        x[i - 1] = t;
    }
}

void ds7lvm_(const int32_t *p, double *y, const double *s, const double *x) {
    for (int32_t i = 1; i <= *p; ++i) y[i - 1] = dd7tpr_(&i, s + packed(i, 1) - 1, x);
    // The first pass covers the lower triangle with the diagonal; this one adds its mirror image.
    // It still reads x, so y must not overlap x.
    for (int32_t i = 2; i <= *p; ++i) {
        const double *row = s + packed(i, 1) - 1;
        for (int32_t j = 1; j < i; ++j) y[j - 1] += row[j - 1] * x[i - 1];
    }
}

void ds7cpr_(const double *, const int32_t *, const int32_t *, const int32_t *) {}

}  // extern "C"
