// The unit eigenvectors that the eigen function returns for a real general
// matrix, from the columns rg_ leaves: each column scaled to length one,
// and a complex pair's two columns made into the vector and its conjugate.
// Every element goes through the operations of the S arithmetic on it
// (length by the sum of squared moduli in the order of the rows, a complex
// element divided by a real one as the complex division does it), so the
// results are those of the same steps written in S.
#include <cmath>
#include <vector>

#include "numerical/linear_algebra/eigen.h"

namespace {

// The length of the column as the eigen function takes it.
double column_length(const double *re, const double *im, long n) {
    double sum = 0.0;
    for (long i = 0; i < n; ++i) {
        const double m = im ? std::hypot(re[i], im[i]) : std::fabs(re[i]);
        sum = sum + m * m;
    }
    return std::sqrt(sum);
}

}  // namespace

extern "C" {

void eigen_unit_real_(const int *np, double *v) {
    const long n = *np;
    for (long j = 0; j < n; ++j) {
        double *c = v + j * n;
        const double len = column_length(c, nullptr, n);
        if (len > 0)
            for (long i = 0; i < n; ++i) c[i] /= len;
    }
}

void eigen_unit_complex_(const int *np, const double *wi, const double *v, s_complex *cv) {
    const long n = *np;
    std::vector<double> re(n), im(n);
    // As v[, j] + v[, j + 1] * 1i and its conjugate, the real number a taken
    // as a + 0i.
    auto pair = [&](long j, s_complex *c, s_complex *conj) {
        const double *a = v + j * n, *b = v + (j + 1) * n;
        for (long i = 0; i < n; ++i) {
            const s_complex t{b[i] * 0.0 - 0.0 * 1.0, 0.0 * 0.0 + b[i] * 1.0};
            c[i] = {a[i] + t.re, 0.0 + t.im};
            conj[i] = {c[i].re, -c[i].im};
        }
    };
    for (long j = 0; j < n;) {
        s_complex *c = cv + j * n;
        if (wi[j] > 0 && j + 1 < n) {
            pair(j, c, c + n);
            j += 2;
        } else {
            const double *a = v + j * n;
            for (long i = 0; i < n; ++i) c[i] = {a[i], 0.0};
            j += 1;
        }
    }
    for (long j = 0; j < n; ++j) {
        s_complex *c = cv + j * n;
        for (long i = 0; i < n; ++i) {
            re[i] = c[i].re;
            im[i] = c[i].im;
        }
        const double len = column_length(re.data(), im.data(), n);
        if (!(len > 0)) continue;
        // z / (len + 0i), as the complex division takes it.
        const double t = 0.0 / len;
        for (long i = 0; i < n; ++i) c[i] = {(c[i].re + c[i].im * t) / (len + 0.0 * t), c[i].im / len};
    }
}

}  // extern "C"
