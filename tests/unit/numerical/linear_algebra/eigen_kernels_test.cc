// The eigenvalue iterations' column kernels give the bits of the one-by-one
// loops they replaced, for every length round the four-lane blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "numerical/linear_algebra/eigen_kernels.h"

namespace {

std::vector<double> noise(size_t n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> d;
    std::vector<double> v(n);
    for (auto &x : v) x = d(gen) * 1e3;
    return v;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TEST(EigenKernels, EqualToTheElementLoopsBitForBit) {
    const double c = 0.6, s = -0.8, f = 1.0 / 3, g = -2.0 / 7;
    for (long n = 0; n <= 11; ++n) {
        auto x = noise(n, 1), y = noise(n, 2), w = noise(n, 3), x2 = x, y2 = y, w2 = w;
        eigen_kernels::rotate(x.data(), y.data(), n, c, s);
        for (long k = 0; k < n; ++k) {
            double h = y2[k];
            y2[k] = s * x2[k] + c * h;
            x2[k] = c * x2[k] - s * h;
        }
        EXPECT_TRUE(same_bits(x, x2) && same_bits(y, y2)) << "rotate, n " << n;

        for (bool three : {false, true}) {
            auto a = noise(n, 4), b = noise(n, 5), z = noise(n, 6), a2 = a, b2 = b, z2 = z;
            const double px = 0.3, py = -1.7, pz = 0.9, q = 0.25, r = -0.125;
            eigen_kernels::reflect(a.data(), b.data(), three ? z.data() : nullptr, n, px, py, pz, q, r);
            for (long k = 0; k < n; ++k) {
                double p = px * a2[k] + py * b2[k];
                if (three) {
                    p += pz * z2[k];
                    z2[k] -= p * r;
                }
                a2[k] -= p;
                b2[k] -= p * q;
            }
            EXPECT_TRUE(same_bits(a, a2) && same_bits(b, b2) && same_bits(z, z2)) << "reflect, n " << n;
        }

        eigen_kernels::subtract_scaled(w.data(), x.data(), n, f);
        eigen_kernels::add_scaled(w.data(), y.data(), n, g);
        eigen_kernels::rank_two(w.data(), x.data(), y.data(), n, f, g);
        const double a4[4] = {f, g, c, s};
        eigen_kernels::add_scaled4(w.data(), x.data(), y.data(), x2.data(), y2.data(), n, a4);
        for (long k = 0; k < n; ++k) {
            w2[k] -= f * x[k];
            w2[k] += y[k] * g;
            w2[k] = w2[k] - f * x[k] - g * y[k];
            for (int t = 0; t < 4; ++t) w2[k] += (t == 0 ? x : t == 1 ? y : t == 2 ? x2 : y2)[k] * a4[t];
        }
        EXPECT_TRUE(same_bits(w, w2)) << "scaled and rank two, n " << n;
    }
}

TEST(EigenKernels, CombineWritesOverOneOfItsColumns) {
    // out is the last column read, as in the back transformation: each row
    // must read its own element before it is written.
    for (long n = 1; n <= 9; ++n) {
        const long ld = n + 2, kn = 5;
        auto z = noise(static_cast<size_t>(ld * kn), 7), h = noise(kn, 8), expect = z;
        for (long i = 0; i < n; ++i) {
            double acc = 0.0;
            for (long k = 0; k < kn; ++k) acc += expect[i + k * ld] * h[k];
            expect[i + (kn - 1) * ld] = acc;
        }
        eigen_kernels::combine(z.data(), ld, h.data(), kn, z.data() + (kn - 1) * ld, n);
        EXPECT_TRUE(same_bits(z, expect)) << "n " << n;
    }
}

}  // namespace
