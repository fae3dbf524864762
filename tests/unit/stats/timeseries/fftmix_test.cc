// The spectrum code's transform on what S cannot hand it through .Fortran:
// interleaved pairs (b one element after a, |isn| = 2), long lengths beside
// the numerical library's own transform (a different algorithm), and the
// factor record a transform leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "layer_fixture.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "stats/timeseries/periodogram.h"

namespace {

class SpectrumTransform : public kelb_test::LayerTest {};

std::vector<double> sample(long n, double phase) {
    std::vector<double> v(n);
    for (long i = 0; i < n; ++i) v[i] = std::sin(0.37 * i + phase) + std::cos(0.011 * i * i);
    return v;
}

// Transforms re/im of length n with the spectrum code, factoring first.
void transform(std::vector<double> &re, std::vector<double> &im, int32_t isn) {
    fft_factors f;
    const auto n = static_cast<int32_t>(re.size());
    ASSERT_EQ(fft_factor(n, f), 0) << n;
    fftmix8_(re.data(), im.data(), &n, &n, &n, &isn, &f.m, &f.kt, f.nfac);
}

TEST_F(SpectrumTransform, InterleavedPairsMatchSeparateArrays) {
    for (int32_t n : {12, 30, 64, 105}) {
        std::vector<double> re = sample(n, 0.1), im = sample(n, 1.3), pairs(2 * n);
        for (int32_t k = 0; k < n; ++k) pairs[2 * k] = re[k], pairs[2 * k + 1] = im[k];
        transform(re, im, -1);
        fft_factors f;
        fft_factor(n, f);
        const int32_t isn = -2;
        fftmix8_(pairs.data(), pairs.data() + 1, &n, &n, &n, &isn, &f.m, &f.kt, f.nfac);
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_NEAR(pairs[2 * k], re[k], 1e-12) << n << " " << k;
            EXPECT_NEAR(pairs[2 * k + 1], im[k], 1e-12) << n << " " << k;
        }
    }
}

TEST_F(SpectrumTransform, LongLengthsAgreeWithTheLibraryTransform) {
    // Squares of every kind, the largest square-free part, primes up to 23.
    for (int32_t n : {4096, 6144, 44100, 65536, 11 * 19 * 16, 209 * 1024, 1 << 20}) {
        std::vector<double> re = sample(n, 0.2), im = sample(n, 2.1);
        std::vector<s_complex> z(n);
        for (int32_t k = 0; k < n; ++k) z[k] = {re[k], im[k]};
        transform(re, im, -1);
        // fft2's sign is that of isn.
        fft2(z.data(), n, n, n, -1, nullptr);
        double big = 0, err = 0;
        for (int32_t k = 0; k < n; ++k) {
            big = std::max({big, std::fabs(z[k].re), std::fabs(z[k].im)});
            err = std::max({err, std::fabs(z[k].re - re[k]), std::fabs(z[k].im - im[k])});
        }
        EXPECT_LT(err / big, 1e-6) << n;
    }
}

TEST_F(SpectrumTransform, RewrittenRecordMustBeMadeAfresh) {
    const int32_t n = 30, isn = -1;
    std::vector<double> re = sample(n, 0.5), im(n, 0.0);
    std::vector<double> re2 = re, im2 = im, want_re = re, want_im = im;
    transform(want_re, want_im, -1);
    fft_factors f;
    fft_factor(n, f);
    fftmix8_(re.data(), im.data(), &n, &n, &n, &isn, &f.m, &f.kt, f.nfac);
    EXPECT_EQ(f.kt, 1);
    EXPECT_EQ(std::vector<int32_t>(f.nfac, f.nfac + 4), (std::vector<int32_t>{30, 15, 5, 1}));
    // The stale record transforms wrongly; pgram8_ refactors before each series.
    fftmix8_(re2.data(), im2.data(), &n, &n, &n, &isn, &f.m, &f.kt, f.nfac);
    double diff = 0;
    for (int32_t k = 0; k < n; ++k) diff = std::max(diff, std::fabs(re2[k] - want_re[k]));
    EXPECT_GT(diff, 1e-3);
}

}  // namespace
