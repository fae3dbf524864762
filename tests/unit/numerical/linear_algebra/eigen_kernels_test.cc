// The eigenvalue iterations' column kernels give the bits of the one-by-one
// loops they replaced, for every length round the blocks of four and of
// eight lanes (the build for the processor at hand is the one tested).
#include <gtest/gtest.h>

#include <algorithm>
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
    for (long n = 0; n <= 21; ++n) {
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

// Runs of reflections against the same reflections one at a time, as a
// sweep applies them, over the block edges of both directions and runs
// longer than one piece.
TEST(EigenKernels, RunsOfReflectionsEqualOneAtATime) {
    std::mt19937_64 gen(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (long cnt : {1L, 2L, 7L, 32L, 33L, 70L}) {
        std::vector<eigen_kernels::Reflection> run(cnt);
        for (auto &f : run) f = {u(gen), u(gen), u(gen), u(gen), u(gen)};
        for (bool last_three : {false, true}) {
            const long rows = cnt + 1 + last_three;
            for (long other : {0L, 1L, 3L, 4L, 5L, 11L, 12L, 13L, 15L, 16L, 17L, 29L, 31L, 32L, 33L, 37L, 45L}) {
                // The row part: rows of the run by `other` columns.
                const long ld = rows + 3;
                auto h = noise(static_cast<size_t>(ld * std::max(other, 1L)), 10), want = h;
                eigen_kernels::reflect_rows(h.data(), ld, other, run.data(), cnt, last_three);
                for (long t = 0; t < cnt; ++t) {
                    const auto &f = run[t];
                    const bool three = t + 1 < cnt || last_three;
                    for (long j = 0; j < other; ++j) {
                        double *c = want.data() + j * ld;
                        double p = c[t] + f.q * c[t + 1];
                        if (three) {
                            p += f.r * c[t + 2];
                            c[t + 2] -= p * f.zz;
                        }
                        c[t] -= p * f.x;
                        c[t + 1] -= p * f.y;
                    }
                }
                EXPECT_TRUE(same_bits(h, want)) << "rows, run " << cnt << ", columns " << other;

                // The column part: `other` rows of the run's columns.
                const long ldc = other + 2;
                auto z = noise(static_cast<size_t>(ldc * rows), 11), zwant = z;
                eigen_kernels::reflect_columns(z.data(), ldc, other, run.data(), cnt, last_three);
                for (long t = 0; t < cnt; ++t) {
                    const auto &f = run[t];
                    const bool three = t + 1 < cnt || last_three;
                    double *a = zwant.data() + t * ldc;
                    eigen_kernels::reflect(a, a + ldc, three ? a + 2 * ldc : nullptr, other, f.x, f.y, f.zz, f.q,
                                           f.r);
                }
                EXPECT_TRUE(same_bits(z, zwant)) << "columns, run " << cnt << ", rows " << other;
            }
        }
    }
}

TEST(EigenKernels, RunsOfRotationsEqualOneAtATime) {
    // Runs round the pieces of sixteen, rows round the groups of four, eight,
    // sixteen and thirty-two, each against rotate applied from the last
    // rotation down.
    for (long cnt : {1L, 2L, 7L, 8L, 9L, 15L, 16L, 17L, 30L, 33L})
        for (long n : {0L, 1L, 3L, 4L, 5L, 8L, 12L, 15L, 16L, 17L, 21L, 31L, 32L, 33L, 35L, 45L}) {
            const long ld = n + 3;
            auto z = noise(static_cast<size_t>(ld * (cnt + 1)), 15), want = z, c = noise(cnt, 16),
                 s = noise(cnt, 17);
            for (long t = cnt - 1; t >= 0; --t)
                eigen_kernels::rotate(want.data() + t * ld, want.data() + (t + 1) * ld, n, c[t], s[t]);
            eigen_kernels::rotate_run(z.data(), ld, n, c.data(), s.data(), cnt);
            EXPECT_TRUE(same_bits(z, want)) << "rotations " << cnt << ", rows " << n;
        }
}

TEST(EigenKernels, DotsOfManyColumnsTakeTheirRowsInOrder) {
    // Column counts round the groups of four and eight, row counts round the
    // blocks of four; each sum starts from the value already in g.
    for (long nc : {1L, 3L, 4L, 5L, 8L, 9L, 13L, 16L, 17L})
        for (long n : {0L, 1L, 3L, 4L, 5L, 8L, 11L}) {
            const long ld = n + 1;
            auto z = noise(static_cast<size_t>(ld * nc), 12), u = noise(n, 13), g = noise(nc, 14), want = g;
            for (long j = 0; j < nc; ++j)
                for (long k = 0; k < n; ++k) want[j] += u[k] * z[k + j * ld];
            eigen_kernels::dots(u.data(), z.data(), ld, n, nc, g.data());
            EXPECT_TRUE(same_bits(g, want)) << "columns " << nc << ", rows " << n;
        }
}

TEST(EigenKernels, CombineWritesOverOneOfItsColumns) {
    // out is the last column read, as in the back transformation: each row
    // must read its own element before it is written.
    for (long n : {1L, 2L, 3L, 4L, 5L, 8L, 9L, 12L, 15L, 16L, 17L, 21L, 31L, 32L, 33L, 35L, 45L}) {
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
