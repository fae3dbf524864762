// The smoothing routines against independent references (golden/
// make_smooth.py: the super smoother and running lines from their
// definitions, Tukey's smoothers on integer sequences, the bandwidth
// criteria over all pairs), with the edge cases and the error lines users see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "stats/smooth/ace.h"
#include "stats/smooth/avas.h"
#include "stats/smooth/bandwidth.h"
#include "stats/smooth/ppreg.h"
#include "stats/smooth/running_lines.h"
#include "stats/smooth/running_median.h"
#include "stats/smooth/supsmu.h"

namespace {

using kelb_test::error_of;
using dvec = std::vector<double>;

struct supsmu_case {
    const char *what;
    int32_t iper;
    double span, bass;
    dvec x, y, w, want, residuals;
};
struct lines_case {
    double span;
    int32_t cross;
    dvec x, y, w, smo;
    double s0, rss, dof;
};
struct rlsmo_case {
    dvec x, y, w;
    double span;
    dvec smo;
    double rss, dof;
};
struct tukey_case {
    dvec x, compound, twice, four, three_r, split, split_repeated, hanning;
};
struct criteria_case {
    double h, ucv, bcv, phi4, phi6;
};

#include "golden/smooth_golden.inc"

class Smooth : public kelb_test::LayerTest {};

void expect_close(const dvec &got, const dvec &want, double tol, const std::string &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " [" << i << "]";
}

std::vector<float> single(const dvec &v) { return std::vector<float>(v.begin(), v.end()); }
dvec widen(const std::vector<float> &v) { return dvec(v.begin(), v.end()); }

dvec supsmu(const dvec &x, const dvec &y, const dvec &w, int32_t iper, double span, double bass,
            dvec *first_column = nullptr) {
    const int32_t n = static_cast<int32_t>(x.size());
    dvec smo(n), sc(7 * static_cast<size_t>(n));
    supsupsmu8_(&n, x.data(), y.data(), w.data(), &iper, &span, &bass, smo.data(), sc.data());
    if (first_column) first_column->assign(sc.begin(), sc.begin() + n);
    return smo;
}

// ---- the super smoother ------------------------------------------------------

TEST_F(Smooth, SuperSmootherAgainstReference) {
    for (const auto &c : supsmu_cases) {
        dvec res;
        const dvec got = supsmu(c.x, c.y, c.w, c.iper, c.span, c.bass, &res);
        expect_close(got, c.want, 1e-12, c.what);
        // A fixed span is one pass: its residuals land in the first column.
        if (!c.residuals.empty()) {
            expect_close(res, c.residuals, 1e-12, std::string(c.what) + " residuals");
        }
    }
}

// The single-precision builds are the same method: with positive weights
// they agree with the double one to single precision.
TEST_F(Smooth, SinglePrecisionBuildsAgree) {
    using build = void (*)(const int32_t *, const float *, const float *, const float *,
                           const int32_t *, const float *, const float *, float *, float *);
    const std::pair<const char *, build> builds[] = {
        {"pp", ppsupsmu_}, {"ace", acesupsmu_}, {"avas", avassupsmu_}};
    for (const auto &c : supsmu_cases) {
        if (c.bass != 0) continue;  // AVAS's bass step differs by design
        const int32_t n = static_cast<int32_t>(c.x.size());
        const auto x = single(c.x), y = single(c.y), w = single(c.w);
        const float span = static_cast<float>(c.span), bass = 0;
        for (const auto &[name, fn] : builds) {
            std::vector<float> smo(n), sc(7 * static_cast<size_t>(n));
            fn(&n, x.data(), y.data(), w.data(), &c.iper, &span, &bass, smo.data(), sc.data());
            expect_close(widen(smo), c.want, 2e-4, std::string(name) + " " + c.what);
        }
    }
}

TEST_F(Smooth, SuperSmootherEdgeCases) {
    // All x equal: the weighted mean everywhere, 0 when the weights sum to 0.
    EXPECT_EQ(supsmu({2, 2, 2}, {1, 2, 6}, {1, 1, 2}, 1, 0, 0), dvec(3, 3.75));
    EXPECT_EQ(supsmu({2, 2}, {1, 2}, {0, 0}, 1, 0, 0), dvec(2, 0));
    // A straight line is reproduced by every span, tied runs included.
    dvec x, y;
    for (int i = 0; i < 30; i++) {
        x.push_back(i / 3);
        y.push_back(2.0 * (i / 3) + 1);
    }
    expect_close(supsmu(x, y, dvec(30, 1), 1, 0, 0), y, 1e-12, "line");
    // Tied x end with one common value: the weighted mean of their fits.
    const dvec tx = {0, 1, 1, 1, 2, 3, 4, 5, 6, 7}, ty = {0, 5, 1, 0, 2, 9, 4, 1, 6, 3};
    const dvec tw = {1, 1, 2, 3, 1, 1, 1, 1, 1, 1};
    const dvec fit = supsmu(tx, ty, tw, 1, 0.3, 0);
    EXPECT_EQ(fit[1], fit[2]);
    EXPECT_EQ(fit[2], fit[3]);
    // Periodic mode sees the two ends as neighbours: a smooth of a cosine
    // over one period has nearly equal ends.
    dvec px, py;
    for (int i = 0; i < 40; i++) {
        px.push_back((i + 0.5) / 40);
        py.push_back(std::cos(2 * M_PI * px.back()) + (i % 2 ? 0.1 : -0.1));
    }
    const dvec per = supsmu(px, py, dvec(40, 1), 2, 0.3, 0);
    EXPECT_NEAR(per.front(), per.back(), 0.02);
}

// The half-window is the truncation of 0.5·span·n + 0.5, at least 2: a spike
// reaches 2·hw + 1 fitted values.
TEST_F(Smooth, HalfWindowRule) {
    for (const auto &[n, width] : {std::pair{20, 5}, std::pair{100, 7}}) {
        dvec x(n), y(n, 0), w(n, 1), smo(n), res(n);
        for (int j = 0; j < n; j++) x[j] = j;
        y[n / 2] = 1;
        const double span = double(0.05f), floor = 0;
        const int32_t code = 1;
        supsmooth8_(&n, x.data(), y.data(), w.data(), &span, &code, &floor, smo.data(), res.data());
        EXPECT_EQ(std::count_if(smo.begin(), smo.end(), [](double v) { return std::fabs(v) > 1e-12; }), width)
            << "n " << n;
    }
}

TEST_F(Smooth, RunningLinesErrors) {
    rtl_test::captured_output cap;
    const dvec x = {1, 2, 3, 4}, y = {1, 2, 3, 4}, w(4, 1);
    // Four points cannot hold the smallest window of five.
    EXPECT_EQ(error_of(ev, [&] { supsmu(x, y, w, 1, 0.1, 0); }), "supsmu: span too large for the number of points");
    EXPECT_EQ(cap.take_err(), "");
    const dvec x9 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(error_of(ev, [&] { supsmu(x9, x9, dvec(9, 1), 2, 1.2, 0); }), "supsmu: span too large for the number of points");
    EXPECT_EQ(cap.take_err(), "");
}

// ---- the running-line smoother ---------------------------------------------------

TEST_F(Smooth, RunningLinesAgainstReference) {
    for (const auto &c : lines_cases) {
        const int32_t n = static_cast<int32_t>(c.x.size());
        const auto x = single(c.x), y = single(c.y), w = single(c.w);
        std::vector<float> smo(n), scratch(n);
        float s0, rss, dof;
        const float span = static_cast<float>(c.span);
        smth_(x.data(), y.data(), w.data(), &span, &dof, &n, &c.cross, smo.data(), &s0, &rss,
              scratch.data());
        const std::string what = "span " + std::to_string(c.span) + " cross " + std::to_string(c.cross);
        // Three-point windows lose a few more digits in single precision.
        expect_close(widen(smo), c.smo, 1e-4, what);
        EXPECT_NEAR(s0, c.s0, 1e-6) << what;
        EXPECT_NEAR(rss, c.rss, 1e-4 * c.rss) << what;
        if (c.cross == 0) {
            EXPECT_NEAR(dof, c.dof, 1e-4 * c.dof) << what;
        }
    }
    const auto &r = rlsmo_reference;
    const int32_t n = static_cast<int32_t>(r.x.size());
    const auto x = single(r.x), y = single(r.y), w = single(r.w);
    std::vector<float> smo(n), scratch(n);
    float span = 0, dof, rss;
    rlsmo_(x.data(), y.data(), w.data(), &span, &dof, &n, smo.data(), &rss, scratch.data());
    EXPECT_EQ(span, static_cast<float>(r.span));
    expect_close(widen(smo), r.smo, 2e-5, "rlsmo");
    EXPECT_NEAR(rss, r.rss, 2e-5 * r.rss);
    EXPECT_NEAR(dof, r.dof, 1e-4 * r.dof);
}

TEST_F(Smooth, RunningLinesEdgeCases) {
    // All x equal: the tie step gives every point the weighted mean.
    const std::vector<float> x(6, 3.0f), y = {1, 2, 3, 4, 5, 9}, w = {1, 1, 1, 1, 1, 3};
    const int32_t n = 6;
    std::vector<float> smo(n), scratch(n);
    float span = 0.5f, dof, rss;
    rlsmo_(x.data(), y.data(), w.data(), &span, &dof, &n, smo.data(), &rss, scratch.data());
    for (float v : smo) EXPECT_FLOAT_EQ(v, 5.25f);
    // A zero weight on the first point divides nothing: the fit is finite.
    const std::vector<float> lx = {1, 2, 3, 4, 5, 6}, ly = {2, 4, 6, 8, 10, 12}, lw = {0, 1, 1, 1, 1, 1};
    span = 0;
    rlsmo_(lx.data(), ly.data(), lw.data(), &span, &dof, &n, smo.data(), &rss, scratch.data());
    for (int i = 0; i < n; i++) EXPECT_NEAR(smo[i], ly[i], 1e-5) << i;
}

// ---- the running-median smoothers --------------------------------------------------

TEST_F(Smooth, TukeySmoothersAgainstReference) {
    for (const auto &c : tukey_cases) {
        const int32_t n = static_cast<int32_t>(c.x.size());
        const std::string what = "n " + std::to_string(n) + " starting " + std::to_string(c.x[0]);
        dvec y(n), w1(n), w2(n);
        std::vector<int32_t> flags(n);
        x43s2h8_(c.x.data(), y.data(), &n);
        EXPECT_EQ(y, c.compound) << what;
        x43tw8_(c.x.data(), y.data(), &n);
        EXPECT_EQ(y, c.twice) << what;
        dvec four(n - 1);
        x48_(c.x.data(), four.data(), &n);
        EXPECT_EQ(four, c.four) << what;
        dvec v = c.x;
        x3r8_(v.data(), w1.data(), &n);
        EXPECT_EQ(v, c.three_r) << what;
        v = c.x;
        split8_(v.data(), w1.data(), flags.data(), &n);
        EXPECT_EQ(v, c.split) << what;
        v = c.x;
        splitr8_(v.data(), w1.data(), w2.data(), flags.data(), &n);
        EXPECT_EQ(v, c.split_repeated) << what;
        v = c.x;
        han8_(v.data(), w1.data(), &n);
        EXPECT_EQ(v, c.hanning) << what;
    }
    const double a = 3, b = 1, c = 2, d = 7;
    EXPECT_EQ(xmed38_(&a, &b, &c), 2);
    EXPECT_EQ(xmed48_(&a, &b, &c, &d), 2.5);
    const dvec x = {1, 4, 2};
    dvec y(2);
    const int32_t three = 3;
    x28_(x.data(), y.data(), &three);
    EXPECT_EQ(y, (dvec{2.5, 3}));
}

TEST_F(Smooth, SplittingTwoPointPeaks) {
    // A two-point peak is split; a three-point plateau stays.
    const std::pair<dvec, dvec> cases[] = {{{1, 1, 5, 5, 1, 1}, {1, 1, 1, 1, 1, 1}},
                                           {{1, 5, 5, 5, 1, 2}, {1, 5, 5, 5, 1, 2}}};
    for (auto [x, want] : cases) {
        const int32_t n = static_cast<int32_t>(x.size());
        dvec w(n);
        std::vector<int32_t> flags(n);
        split8_(x.data(), w.data(), flags.data(), &n);
        EXPECT_EQ(x, want);
    }
}

TEST_F(Smooth, TukeySmoothersTooFewPoints) {
    rtl_test::captured_output cap;
    dvec x(4, 1), y(4), w(4);
    std::vector<int32_t> flags(4);
    const int32_t four = 4, two = 2, zero = 0, bad = 9;
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { x43s2h8_(x.data(), y.data(), &four); }, "x43s2h: too few points"},
        {[&] { x43tw8_(x.data(), y.data(), &four); }, "x43s2h: too few points"},
        {[&] { x43tw8_(x.data(), y.data(), &zero); }, "twice: too few points"},
        {[&] { twice8_(x.data(), y.data(), &four, &bad); }, "twice: unknown smoother code"},
        {[&] { x48_(x.data(), y.data(), &four); }, "x4: too few points"},
        {[&] { x3r8_(x.data(), w.data(), &two); }, "x3r: too few points"},
        {[&] { split8_(x.data(), w.data(), flags.data(), &two); }, "split: too few points"},
        {[&] { han8_(x.data(), w.data(), &two); }, "han: too few points"},
    };
    for (const auto &[call, message] : cases) {
        EXPECT_EQ(error_of(ev, call), message);
        EXPECT_EQ(cap.take_err(), "");
    }
}

// ---- the bandwidth criteria -----------------------------------------------------------

struct binned {
    int32_t n, nb;
    double d;
    std::vector<int32_t> cnt;
};

binned bin(const double *x, int32_t n, int32_t nb) {
    binned b{n, nb, 0, std::vector<int32_t>(nb)};
    S_zu_den_bin8(&b.n, &b.nb, &b.d, x, b.cnt.data());
    return b;
}

TEST_F(Smooth, BinnedCriteriaAgainstAllPairs) {
    const int32_t n = static_cast<int32_t>(std::size(bandwidth_sample));
    const binned b = bin(bandwidth_sample, n, 1000);
    long long pairs = 0;
    for (int32_t c : b.cnt) pairs += c;
    EXPECT_EQ(pairs, static_cast<long long>(n) * (n - 1) / 2);
    for (const auto &c : criteria_cases) {
        double u;
        const double pilot = c.h / 4;
        S_zu_ucv_bin8(&b.n, &b.nb, &b.d, b.cnt.data(), &c.h, &u);
        EXPECT_NEAR(u, c.ucv, 1e-3 * std::fabs(c.ucv)) << "ucv " << c.h;
        S_zu_bcv_bin8(&b.n, &b.nb, &b.d, b.cnt.data(), &c.h, &u);
        EXPECT_NEAR(u, c.bcv, 1e-3 * std::fabs(c.bcv)) << "bcv " << c.h;
        S_zu_phi4_bin8(&b.n, &b.nb, &b.d, b.cnt.data(), &pilot, &u);
        // The functionals' kernels bend more within a bin: 5e-3.
        EXPECT_NEAR(u, c.phi4, 5e-3 * std::fabs(c.phi4)) << "phi4 " << c.h;
        S_zu_phi6_bin8(&b.n, &b.nb, &b.d, b.cnt.data(), &pilot, &u);
        EXPECT_NEAR(u, c.phi6, 5e-3 * std::fabs(c.phi6)) << "phi6 " << c.h;
    }
}

TEST_F(Smooth, BinnedCriteriaEdgeCases) {
    // Bins are offsets from the smallest value: moving the sample does not
    // change them, whichever side of 0 it lies, however far from it.
    const double x[] = {-0.9, 0.9, 0.5, -0.3}, moved[] = {1e12 - 0.9, 1e12 + 0.9, 1e12 + 0.5, 1e12 - 0.3};
    const binned b = bin(x, 4, 100), bm = bin(moved, 4, 100);
    EXPECT_DOUBLE_EQ(b.d, 1.8 * 1.01 / 100);
    EXPECT_EQ(b.cnt[0], 0);  // -0.9 and 0.9 are 99 bins apart, not 0
    EXPECT_EQ(b.cnt[99], 1);
    EXPECT_EQ(bm.cnt, b.cnt);
    // A small bandwidth stops at the first bin: only the diagonal term.
    double u;
    const double tiny = 1e-6;
    S_zu_ucv_bin8(&b.n, &b.nb, &b.d, b.cnt.data(), &tiny, &u);
    EXPECT_DOUBLE_EQ(u, 1 / (2 * 4 * (tiny / 4) * std::sqrt(M_PI)));
    // n = 50 000: n² in 32 bits would wrap.
    const int32_t big = 50000, nb = 1;
    const int32_t cnt[] = {0};
    const double d = 1, h = 4;
    S_zu_ucv_bin8(&big, &nb, &d, cnt, &h, &u);
    EXPECT_DOUBLE_EQ(u, 1 / (2.0 * big * std::sqrt(M_PI)));
    rtl_test::captured_output cap;
    const int32_t one = 1;
    EXPECT_EQ(error_of(ev, [&] { S_zu_phi4_bin8(&one, &nb, &d, cnt, &h, &u); }), "phi4: fewer than two values");
    EXPECT_EQ(cap.take_err(), "");
    EXPECT_EQ(error_of(ev, [&] { S_zu_phi6_bin8(&one, &nb, &d, cnt, &h, &u); }), "phi6: fewer than two values");
    EXPECT_EQ(cap.take_err(), "");
}

// ---- ACE ---------------------------------------------------------------------------

TEST_F(Smooth, MonotoneRegressionPoolsViolators) {
    const std::pair<std::vector<float>, std::vector<float>> cases[] = {
        {{1, 3, 2, 4}, {1, 2.5f, 2.5f, 4}},
        {{3, 2, 1}, {2, 2, 2}},
        {{1, 2, 2, 1}, {1, 5 / 3.0f, 5 / 3.0f, 5 / 3.0f}},  // a block of equal values pools whole
        {{4, 5, 1, 6}, {10 / 3.0f, 10 / 3.0f, 10 / 3.0f, 6}},  // pooling backwards
        {{1, 2, 3}, {1, 2, 3}},
    };
    for (auto [v, want] : cases) {
        const int32_t n = static_cast<int32_t>(v.size());
        acemontne_(v.data(), &n);
        for (int32_t i = 0; i < n; i++) EXPECT_FLOAT_EQ(v[i], want[i]) << i;
    }
}

// One ACE fit on p predictors of n observations, K solutions.
struct ace_fit {
    int32_t p, n, K, ierr = -1;
    std::vector<float> x, y, w, tx, ty, rsq, z;
    std::vector<int32_t> l, m, counts;
    ace_fit(int32_t p_, int32_t n_, int32_t K_) : p(p_), n(n_), K(K_) {
        x.resize(static_cast<size_t>(p) * n);
        y.resize(n);
        w.assign(n, 1);
        tx.resize(static_cast<size_t>(n) * p * K);
        ty.resize(static_cast<size_t>(n) * K);
        rsq.resize(K);
        z.resize(12 * static_cast<size_t>(n));
        l.assign(p + 1, 1);
        m.resize(static_cast<size_t>(n) * (p + 1));
        counts.resize(K);
    }
    void run(float delrsq = 0.01f) {
        acemace_(&p, &n, x.data(), y.data(), w.data(), l.data(), &delrsq, &K, tx.data(), ty.data(),
                 rsq.data(), &ierr, m.data(), z.data(), counts.data());
    }
};

TEST_F(Smooth, AceErrorCodes) {
    auto fit = [](auto change) {
        ace_fit f(2, 30, 1);
        for (int j = 0; j < 30; j++) {
            f.x[2 * j] = float(j);
            f.x[2 * j + 1] = float((j * 7) % 30);
            f.y[j] = float(j + (j % 3));
        }
        change(f);
        f.run();
        return f.ierr;
    };
    EXPECT_EQ(fit([](ace_fit &) {}), 0);
    EXPECT_EQ(fit([](ace_fit &f) { std::fill(f.w.begin(), f.w.end(), 0.0f); }), 1);
    EXPECT_EQ(fit([](ace_fit &f) { std::fill(f.y.begin(), f.y.end(), 2.0f); }), 2);
    // A given constant response transformation (code -1).
    EXPECT_EQ(fit([](ace_fit &f) {
                  f.l[2] = -1;
                  std::fill(f.ty.begin(), f.ty.end(), 1.0f);
              }),
              3);
    EXPECT_EQ(fit([](ace_fit &f) { f.l[2] = 0; }), 4);
    EXPECT_EQ(fit([](ace_fit &f) { f.l[0] = f.l[1] = 0; }), 5);
    EXPECT_EQ(fit([](ace_fit &f) { f.l[1] = 6; }), 6);
    EXPECT_EQ(fit([](ace_fit &f) { f.l[0] = -6; }), 6);
}

TEST_F(Smooth, AceSecondSolutionIsOrthogonal) {
    ace_fit f(2, 60, 2);
    for (int j = 0; j < 60; j++) {
        const float a = float(j % 10) / 10, b = float((j * 7) % 60) / 60;
        f.x[2 * j] = a;
        f.x[2 * j + 1] = b;
        f.y[j] = a + b * b + 0.01f * float(j % 4);
        f.w[j] = 1 + float(j % 3);
    }
    f.run();
    ASSERT_EQ(f.ierr, 0);
    double cross = 0, sw = 0;
    for (int j = 0; j < 60; j++) {
        cross += double(f.w[j]) * f.ty[j] * f.ty[60 + j];
        sw += f.w[j];
    }
    EXPECT_NEAR(cross / sw, 0, 1e-5);
    // The window of three R² values makes at least three outer iterations;
    // twenty is the most.
    for (int32_t c : f.counts) {
        EXPECT_GE(c, 3);
        EXPECT_LE(c, 20);
    }
}

TEST_F(Smooth, AceSmootherByCode) {
    // Categorical: runs of equal x share their weighted mean; linear: the
    // weighted line through the (centred) values; the missing group last.
    const std::vector<float> x = {1, 1, 2, 2, 2, 3, 1e20f}, y = {1, 3, 2, 2, 8, 5, 7};
    const std::vector<float> w = {1, 1, 1, 1, 2, 1, 1};
    const int32_t n = 7, categorical = 5, linear = 4;
    std::vector<float> smo(n), scr(7 * n);
    acesmothr_(&categorical, &n, x.data(), y.data(), w.data(), smo.data(), scr.data());
    EXPECT_EQ(smo, (std::vector<float>{2, 2, 5, 5, 5, 5, 7}));
    // Zero weights divide nothing: the group gets 0.
    const std::vector<float> zero(n, 0.0f);
    acesmothr_(&categorical, &n, x.data(), y.data(), zero.data(), smo.data(), scr.data());
    EXPECT_EQ(smo, std::vector<float>(n, 0.0f));
    acesmothr_(&linear, &n, x.data(), y.data(), zero.data(), smo.data(), scr.data());
    EXPECT_EQ(smo, std::vector<float>(n, 0.0f));
    const std::vector<float> lx = {-1, 0, 1}, ly = {-2, 0, 2}, lw = {1, 1, 1};
    const int32_t three = 3;
    acesmothr_(&linear, &three, lx.data(), ly.data(), lw.data(), smo.data(), scr.data());
    EXPECT_FLOAT_EQ(smo[0], -2);
    EXPECT_FLOAT_EQ(smo[2], 2);
}

// ---- AVAS ----------------------------------------------------------------------------

TEST_F(Smooth, TrapezoidIntegration) {
    // v(u) = 1 + u on u = 0, 1, 3: the integral from 0 to y is y + y²/2
    // inside, with the end slopes 1 and 4 outside.
    const std::vector<float> u = {0, 1, 3}, v = {1, 2, 4}, y = {-1, 0, 0.5f, 1, 2, 3, 4};
    const int32_t n = 3;
    std::vector<float> ty(y.size());
    // The routine maps n values of y: each is given three times.
    for (size_t j = 0; j < y.size(); j++) {
        const float y3[] = {y[j], y[j], y[j]};
        float ty3[3];
        ctsub_(&n, u.data(), v.data(), y3, ty3);
        ty[j] = ty3[0];
    }
    const std::vector<float> want = {-1, 0, 0.625f, 1.5f, 4, 7.5f, 11.5f};
    for (size_t j = 0; j < y.size(); j++) EXPECT_FLOAT_EQ(ty[j], want[j]) << y[j];
}

// One AVAS fit on p predictors of n observations.
struct avas_fit {
    int32_t p, n, ierr = -1, iter = 0;
    float rsq = 0, span = 0;
    std::vector<float> x, y, w, tx, ty, z, iters;
    std::vector<int32_t> l, m;
    avas_fit(int32_t p_, int32_t n_) : p(p_), n(n_) {
        x.resize(static_cast<size_t>(n) * p);
        y.resize(n);
        w.assign(n, 1);
        tx.resize(static_cast<size_t>(n) * p);
        ty.resize(n);
        z.resize(17 * static_cast<size_t>(n));
        iters.resize(200);
        l.assign(p + 1, 1);
        m.resize(static_cast<size_t>(n) * (p + 2));
    }
    void run(float delrsq = 0.01f) {
        avas_(&p, &n, x.data(), y.data(), w.data(), l.data(), &delrsq, tx.data(), ty.data(), &rsq,
              &ierr, m.data(), z.data(), &span, &iter, iters.data());
    }
};

TEST_F(Smooth, AvasCases) {
    auto make = [] {
        avas_fit f(2, 40);
        for (int j = 0; j < 40; j++) {
            f.x[j] = float(j) / 40;
            f.x[40 + j] = float((j * 7) % 40) / 40;
            f.y[j] = std::exp(f.x[j] + f.x[40 + j]) * (1 + 0.1f * float((j * 13) % 5 - 2));
        }
        return f;
    };
    avas_fit f = make();
    f.run();
    EXPECT_EQ(f.ierr, 0);
    EXPECT_GE(f.iter, 3);  // the window of three R² values
    EXPECT_LE(f.iter, 20);
    for (int k = 0; k < f.iter; k++) EXPECT_EQ(f.iters[k], float(k + 1));
    EXPECT_EQ(f.iters[100 + f.iter - 1], f.rsq);
    EXPECT_GT(f.span, 0);  // the variance span chosen comes back
    // A linear response: one iteration, no variance step.
    avas_fit lin = make();
    lin.l[2] = 4;
    lin.run();
    EXPECT_EQ(lin.iter, 1);
    EXPECT_EQ(lin.span, 0);
    // A predictor with code 0 keeps its starting transformation.
    avas_fit off = make();
    off.l[1] = 0;
    std::fill(off.tx.begin() + 40, off.tx.end(), 7.0f);
    off.run();
    EXPECT_EQ(off.ierr, 0);
    EXPECT_EQ(std::vector<float>(off.tx.begin() + 40, off.tx.end()), std::vector<float>(40, 7.0f));
    // No weight and a constant response are reported, not divided by.
    avas_fit nw = make();
    std::fill(nw.w.begin(), nw.w.end(), 0.0f);
    nw.run();
    EXPECT_EQ(nw.ierr, AVAS_NO_WEIGHT);
    avas_fit flat = make();
    std::fill(flat.y.begin(), flat.y.end(), 3.0f);
    flat.run();
    EXPECT_EQ(flat.ierr, AVAS_CONSTANT_RESPONSE);
}

TEST_F(Smooth, AvasMonotoneSmoothRisesThroughFlatRuns) {
    // The monotone fit of a step is made strictly rising by the flat-run
    // pass; tied x share one value.
    std::vector<float> x, y;
    for (int j = 0; j < 30; j++) {
        x.push_back(float(j / 2));
        y.push_back(j < 15 ? 0.0f : 1.0f);
    }
    const int32_t n = 30, monotone = 3;
    std::vector<float> smo(n), scr(7 * n);
    smothr_(&monotone, &n, x.data(), y.data(), std::vector<float>(n, 1.0f).data(), smo.data(),
            scr.data());
    for (int j = 0; j + 2 < n; j += 2) {
        EXPECT_EQ(smo[j], smo[j + 1]) << j;
        EXPECT_LE(smo[j], smo[j + 2]) << j;
    }
    EXPECT_LT(smo.front(), smo.back());
}

// ---- projection pursuit ------------------------------------------------------------

TEST_F(Smooth, PoolingAndDerivative) {
    // Blocks closer than the width merge from their end points' weighted
    // values; a gap smaller on the right waits for its own merge.
    std::vector<float> x = {0, 1, 1.05f, 3, 5}, y = {0, 1, 3, 3, 5}, w = {1, 1, 1, 1, 1};
    const int32_t n = 5;
    const float width = 0.1f;
    pool_(&n, x.data(), y.data(), w.data(), &width);
    EXPECT_FLOAT_EQ(x[1], 1.025f);
    EXPECT_EQ(x[1], x[2]);
    EXPECT_FLOAT_EQ(y[1], 2);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[3], 3);
    // The derivative of a straight line is its slope everywhere: forward at
    // the first group, central inside, backward at the last.
    const std::vector<float> lx = {0, 1, 2, 3, 4, 5, 6, 7}, ls = {1, 3, 5, 7, 9, 11, 13, 15}, lw(8, 1.0f);
    std::vector<float> d(8), sc(24);
    const int32_t eight = 8;
    const float derwidth = 0.02f;
    ppder_(&eight, lx.data(), ls.data(), lw.data(), &derwidth, d.data(), sc.data());
    for (float v : d) EXPECT_FLOAT_EQ(v, 2);
    // All abscissae equal: no slope.
    const std::vector<float> same(8, 2.0f);
    ppder_(&eight, same.data(), ls.data(), lw.data(), &derwidth, d.data(), sc.data());
    EXPECT_EQ(d, std::vector<float>(8, 0.0f));
}

// A model vector with m = 1 term, p = 1, q = 1, n = 3: mean 10, scale 2,
// direction 1, loading 1, the table t = (0, 1, 2), f = (-1, 0, 3).
std::vector<float> small_model() {
    return {1, 1, 1, 3, 1, 10, 2, 1, 1, -1, 0, 3, 0, 1, 2, 0};
}

TEST_F(Smooth, PredictionFromTheModelVector) {
    const std::vector<float> smod = small_model();
    const int32_t length = static_cast<int32_t>(smod.size());
    const std::pair<float, float> cases[] = {
        {-5, 10 - 2}, {0, 10 - 2}, {1, 10}, {1.5f, 10 + 3}, {2, 16}, {7, 16}};
    for (const auto &[x, want] : cases) {
        float y;
        yhat_(&x, smod.data(), &y, &length);
        EXPECT_FLOAT_EQ(y, want) << x;
    }
    rtl_test::captured_output cap;
    for (auto damage : {std::pair{0, 40.0f}, std::pair{3, 30.0f}, std::pair{4, 2.0f}}) {
        std::vector<float> bad = smod;
        bad[damage.first] = damage.second;
        float x = 1, y;
        EXPECT_EQ(error_of(ev, [&] { yhat_(&x, bad.data(), &y, &length); }), "yhat: the model vector is damaged");
        EXPECT_EQ(cap.take_err(), "");
    }
}

TEST_F(Smooth, ModelAccessAndImportance) {
    const std::vector<float> smod = small_model();
    const int32_t length = static_cast<int32_t>(smod.size()), one = 1, two = 2;
    std::vector<float> f(3), t(3), a(1), b(1);
    EXPECT_EQ(gtfun_(&one, smod.data(), f.data(), t.data(), &length), 1.0f);
    EXPECT_EQ(f, (std::vector<float>{-1, 0, 3}));
    EXPECT_EQ(t, (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(gtfun_(&two, smod.data(), f.data(), t.data(), &length), 0.0f);
    EXPECT_EQ(gtprms_(&one, smod.data(), a.data(), b.data(), &length), 1.0f);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 1);
    int32_t lm = 0;
    EXPECT_EQ(gof_(smod.data(), &lm, &length), 0.0f);
    EXPECT_EQ(lm, 1);
    const int32_t short_length = length - 1;
    rtl_test::captured_output cap;
    EXPECT_EQ(error_of(ev, [&] { gof_(smod.data(), &lm, &short_length); }), "gof: the model vector is damaged");
    EXPECT_EQ(cap.take_err(), "");
    // One term along the first predictor: the second has no importance.
    const int32_t m = 1, mu = 1, p = 2, q = 1, n = 5;
    const float sw = 5, dir[] = {1, 0}, load[] = {1}, ridge[] = {0, 1, 4, 9, 16}, proj[] = {0, 1, 2, 3, 4};
    const std::vector<float> x = {0, 7, 1, 3, 2, 9, 3, 1, 4, 5}, w(5, 1.0f), ww(1, 1.0f);
    std::vector<float> sc(8 * n), imp(2 * p), grad(q * n);
    import_(&m, &mu, &p, &q, &n, w.data(), &sw, x.data(), ww.data(), dir, load, ridge, proj, sc.data(),
            imp.data(), grad.data());
    EXPECT_LT(imp[0], 0);
    EXPECT_EQ(imp[1], 0);
    EXPECT_EQ(long(imp[2]), 1);
    EXPECT_EQ(long(imp[3]), 2);
}

TEST_F(Smooth, RegressionEntryRefusesAndFits) {
    // y = (0.6 x1 + 0.8 x2)², 60 observations on a grid without noise.
    const int32_t m = 1, mu = 1, p = 2, q = 1, n = 60;
    std::vector<float> x(p * n), y(n), w(n, 1.0f), ww(1, 1.0f);
    for (int j = 0; j < n; j++) {
        x[2 * j] = float(j % 10) / 5 - 1;
        x[2 * j + 1] = float((j * 7) % 60) / 30 - 1;
        const float s = 0.6f * x[2 * j] + 0.8f * x[2 * j + 1];
        y[j] = s * s;
    }
    const int32_t nsmod = m * (p + q + 2 * n) + q + 7, nsp = (q + 15) * n + q + 3 * p,
                  ndp = p * (p + 1) / 2 + 6 * p;
    std::vector<float> smod(nsmod), sp(nsp), allalpha(m * p * m), allbeta(m * q * m), esq(m),
        esqrsp(q * m);
    std::vector<double> dp(ndp);
    auto fit = [&](int32_t optlevel, float span, float bass, const std::vector<float> &weights) {
        int32_t ierr = -1;
        ppregr_(&m, &mu, &p, &q, &n, weights.data(), x.data(), y.data(), ww.data(), smod.data(),
                &nsmod, sp.data(), &nsp, dp.data(), &ndp, allalpha.data(), &p, allbeta.data(),
                &q, esq.data(), esqrsp.data(), &optlevel, &span, &bass, &ierr);
        return ierr;
    };
    EXPECT_EQ(fit(4, 0, 0, w), PP_OPTLEVEL);
    EXPECT_EQ(fit(2, -1, 0, w), PP_SPAN);
    EXPECT_EQ(fit(2, 0, 11, w), PP_BASS);
    EXPECT_EQ(fit(2, 0, 0, std::vector<float>(n, 0.0f)), PP_WEIGHTS);
    EXPECT_EQ(smod[4], 0);  // nothing written
    ASSERT_EQ(fit(2, 0, 0, w), 0);
    EXPECT_EQ(smod[4], 1);
    const float a1 = smod[q + 6], a2 = smod[q + 7];
    EXPECT_GT(std::fabs(0.6f * a1 + 0.8f * a2), 0.99f);
    // The direct entry runs on the default settings, not on the last call's.
    std::vector<float> again(nsmod);
    smartr_(&m, &mu, &p, &q, &n, w.data(), x.data(), y.data(), ww.data(), again.data(), &nsmod,
            sp.data(), &nsp, dp.data(), &ndp, allalpha.data(), &p, allbeta.data(), &q, esq.data(),
            esqrsp.data());
    EXPECT_EQ(again, smod);
}

TEST_F(Smooth, ClassOfOneObservation) {
    // A model vector header for q = 2 with room for the class factors.
    std::vector<float> smod(1 * (1 + 2 + 2 * 3) + 2 + 7 + 2, 0.0f);
    smod[0] = 1, smod[1] = 1, smod[2] = 2, smod[3] = 3;
    smod[smod.size() - 2] = 1, smod[smod.size() - 1] = 3;  // class factors
    const int32_t length = static_cast<int32_t>(smod.size());
    const float none = 1e20f, priors[] = {0.5f, 0.5f}, costs[] = {0, 4, 1, 0};
    struct row {
        std::vector<float> prob;
        const float *pri, *cst;
        int32_t cls;
        float risk;
    };
    const row rows[] = {
        {{0.3f, 0.7f}, &none, &none, 2, 0.3f},
        {{0.5f, 0.5f}, &none, &none, 1, 0.5f},      // a tie: the lower class
        {{-1, 1}, &none, &none, 2, 0},              // shifted by the least value
        {{0, 0}, &none, &none, 1, 1e20f},           // nothing positive
        {{0.3f, 0.2f}, priors, &none, 2, 1 - 0.6f / 0.9f},  // factors 1 and 3
        {{0.7f, 0.3f}, &none, costs, 2, 0.7f},      // class 1 would cost 0.3·4
    };
    for (const auto &r : rows) {
        std::vector<float> prob = r.prob;
        int32_t cls = 0;
        float risk = 0;
        clsfy_(r.pri, r.cst, prob.data(), smod.data(), &length, &cls, &risk);
        EXPECT_EQ(cls, r.cls) << r.prob[0];
        EXPECT_FLOAT_EQ(risk, r.risk) << r.prob[0];
    }
}

}  // namespace
