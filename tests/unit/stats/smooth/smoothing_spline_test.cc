// The smoothing spline's knot placement (the knot counts the curve gives
// at and around its joins, the chosen values, the degenerate sizes) and its
// penalty and cross-product bands against scipy (golden/make_smoothing_spline.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/smoothing_spline.h"

namespace {

using dvec = std::vector<double>;

class SmoothingSpline : public kelb_test::LayerTest {};

int32_t knot_count(int32_t n, dvec *knots = nullptr) {
    dvec x(n), t(n + 6);
    for (int32_t i = 0; i < n; i++) x[i] = i * 0.5;
    int32_t count = -1;
    sknotl_(x.data(), &n, t.data(), &count);
    if (knots) *knots = dvec(t.begin(), t.begin() + count);
    return count;
}

TEST_F(SmoothingSpline, KnotCountsFollowTheCurve) {
    // Inner knots by the number of distinct values: all of them below 50,
    // then the log-linear pieces (truncated) and the fifth root.
    const struct { int32_t n, inner; } table[] = {{1, 1}, {10, 10}, {49, 49}, {50, 49}, {100, 62}, {200, 100},
                                                  {500, 118}, {800, 140}, {3200, 200}, {3233, 202}, {10000, 205}};
    for (const auto &c : table) EXPECT_EQ(knot_count(c.n), c.inner + 6) << c.n;
}

TEST_F(SmoothingSpline, KnotsAreEvenlySpreadValues) {
    dvec t;
    ASSERT_EQ(knot_count(10, &t), 16);
    EXPECT_EQ(t, (dvec{0, 0, 0, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 4.5, 4.5, 4.5}));
    // 100 values, 62 inner knots: x(1 + floor((j-1) 99 / 61)).
    ASSERT_EQ(knot_count(100, &t), 68);
    for (int j = 1; j <= 62; j++) EXPECT_EQ(t[2 + j], ((j - 1) * 99 / 61) * 0.5) << j;
    EXPECT_EQ(t[64], 49.5);
    // One value is its own knot seven times; no values give no knots.
    ASSERT_EQ(knot_count(1, &t), 7);
    EXPECT_EQ(t, dvec(7, 0));
    EXPECT_EQ(knot_count(0), 0);
}

}  // namespace

namespace {

using kelb_test::error_of;

struct band_case {
    const char *what;
    dvec x, y, w, knots, penalty, cross, r;  // bands: P0..P3, H0..H3 one after another
};

struct fit_case {
    double lambda;
    dvec fitted, lev, crit;  // crit: GCV, CV, df matching against 5
};

// 45 points, knots at every value; each search's bracket (lower, upper)
// around the dense minimum, its s and criterion and the fit there.
struct search_case {
    dvec x, y, w, knots;
    double ratio;
    double gcv_lower, gcv_upper, gcv_s, gcv_crit;
    dvec gcv_fitted;
    double cv_lower, cv_upper, cv_s, cv_crit;
    dvec cv_fitted;
    double lambda5;  // the lambda of trace 5
    dvec fitted5, lev5;
};

struct inverse_case {
    int32_t m;
    dvec abd, inverse;  // the factor in bands (leading dimension 5), the whole inverse, column-major
};

#include "golden/smoothing_spline_golden.inc"

void expect_bands(const std::vector<dvec> &got, const dvec &want, int32_t m) {
    for (int k = 0; k < 4; k++)
        for (int32_t j = 0; j < m; j++) {
            const double v = want[k * m + j];
            EXPECT_NEAR(got[k][j], v, 1e-12 * std::max(1.0, std::fabs(v))) << "band " << k << " row " << j;
        }
}

TEST_F(SmoothingSpline, PenaltyAndCrossProductBandsAgreeWithTheReference) {
    for (const band_case &c : band_cases) {
        SCOPED_TRACE(c.what);
        const int32_t n = static_cast<int32_t>(c.x.size()), m = static_cast<int32_t>(c.knots.size()) - 4;
        std::vector<dvec> p(4, dvec(m, 9)), h(4, dvec(m, 9));
        dvec r(m, 9);
        sgram_(p[0].data(), p[1].data(), p[2].data(), p[3].data(), c.knots.data(), &m);
        expect_bands(p, c.penalty, m);
        stxwx_(c.x.data(), c.y.data(), c.w.data(), &n, c.knots.data(), &m, r.data(), h[0].data(), h[1].data(),
               h[2].data(), h[3].data());
        expect_bands(h, c.cross, m);
        for (int32_t j = 0; j < m; j++) EXPECT_NEAR(r[j], c.r[j], 1e-13 * std::max(1.0, std::fabs(c.r[j])));
    }
}

TEST_F(SmoothingSpline, CrossProductsRefusePointsOutsideTheKnots) {
    const band_case &c = band_cases[0];
    const int32_t m = static_cast<int32_t>(c.knots.size()) - 4, one = 1;
    dvec r(m), h0(m), h1(m), h2(m), h3(m);
    const double w = 1, y = 1;
    const auto run = [&](double x) {
        return error_of(ev, [&] {
            stxwx_(&x, &y, &w, &one, c.knots.data(), &m, r.data(), h0.data(), h1.data(), h2.data(), h3.data());
        });
    };
    const double last = c.knots.back(), first = c.knots.front();
    EXPECT_EQ(run(last + 5e-11), "(no error)");  // within 1e-10: the last interval
    EXPECT_NEAR(h0[m - 1], 1, 1e-9);
    EXPECT_EQ(run(4.5), "a point (4.5) lies beyond the last knot (3.999)");
    EXPECT_EQ(run(first - 1), "a point (-0.428) lies before the first inner knot");
}

TEST_F(SmoothingSpline, InverseBandsFromTheFactor) {
    for (const inverse_case *c : {&inverse_9, &inverse_4}) {
        SCOPED_TRACE(c->m);
        const int32_t m = c->m, ld = 5, full = 1, bands_only = 0;
        dvec bands(ld * m, 7), whole(m * m, 7), untouched(m * m, 7);
        sinerp_(c->abd.data(), &ld, &m, bands.data(), whole.data(), &m, &full);
        for (int32_t i = 0; i < m; i++)
            for (int32_t j = i; j < m; j++) {
                const double want = c->inverse[i + j * m];
                if (j - i <= 3) {
                    EXPECT_NEAR(bands[(3 - (j - i)) + i * ld], want, 1e-14) << i << "," << j;
                }
                EXPECT_NEAR(whole[i + j * m], want, 1e-14) << i << "," << j;
            }
        sinerp_(c->abd.data(), &ld, &m, bands.data(), untouched.data(), &m, &bands_only);
        EXPECT_EQ(untouched, dvec(m * m, 7));
    }
}

// The bands of one case and the fit at lambda with criterion code icrit.
struct spline_fit {
    int32_t info = -1;
    double crit = -1;
    dvec coef, sz, lev;
};

spline_fit fit_one(const band_case &c, double lambda, int32_t icrit, double dofoff = 0) {
    const int32_t n = static_cast<int32_t>(c.x.size()), m = static_cast<int32_t>(c.knots.size()) - 4, ld = 4;
    std::vector<dvec> p(4, dvec(m)), h(4, dvec(m));
    dvec r(m), abd(ld * m), inv(ld * m);
    sgram_(p[0].data(), p[1].data(), p[2].data(), p[3].data(), c.knots.data(), &m);
    stxwx_(c.x.data(), c.y.data(), c.w.data(), &n, c.knots.data(), &m, r.data(), h[0].data(), h[1].data(),
           h[2].data(), h[3].data());
    spline_fit f{-1, -1, dvec(m), dvec(n, -1), dvec(n, -1)};
    const double one = 1;
    sslvrg_(&one, &dofoff, c.x.data(), c.y.data(), c.w.data(), &n, c.knots.data(), &m, f.coef.data(), f.sz.data(),
            f.lev.data(), &f.crit, &icrit, &lambda, r.data(), h[0].data(), h[1].data(), h[2].data(), h[3].data(),
            p[0].data(), p[1].data(), p[2].data(), p[3].data(), abd.data(), inv.data(), nullptr, &ld, &m, &f.info);
    return f;
}

TEST_F(SmoothingSpline, FitAtOneLambdaIsThePenalisedLeastSquaresSolution) {
    for (size_t k = 0; k < std::size(band_cases); k++) {
        const band_case &c = band_cases[k];
        const fit_case &want = fit_cases[k];
        SCOPED_TRACE(c.what);
        for (int32_t icrit = 1; icrit <= 3; icrit++) {
            const spline_fit f = fit_one(c, want.lambda, icrit, icrit == 3 ? 5 : 0);
            ASSERT_EQ(f.info, 0);
            for (size_t i = 0; i < c.x.size(); i++) {
                EXPECT_NEAR(f.sz[i], want.fitted[i], 1e-10) << i;
                EXPECT_NEAR(f.lev[i], want.lev[i], 1e-9) << i;  // the last point is read 1e-11 inside
            }
            EXPECT_NEAR(f.crit, want.crit[icrit - 1], 1e-10 * std::max(1.0, want.crit[icrit - 1])) << icrit;
        }
        // Code 0 fits only: leverages and criterion stay as they were.
        const spline_fit only = fit_one(c, want.lambda, 0);
        EXPECT_EQ(only.lev, dvec(c.x.size(), -1));
        EXPECT_EQ(only.crit, -1);
    }
    // df matching at the achieved df gives 3, not 0.
    const spline_fit f = fit_one(band_cases[0], fit_cases[0].lambda, 3);
    double df = 0;
    for (double l : f.lev) df += l;
    EXPECT_NEAR(fit_one(band_cases[0], fit_cases[0].lambda, 3, df).crit, 3, 1e-12);
    // A lambda that leaves the system indefinite: the factorisation's code,
    // and r in the coefficients.
    const spline_fit bad = fit_one(band_cases[0], -1e6, 1);
    EXPECT_NE(bad.info, 0);
    EXPECT_EQ(bad.sz, dvec(band_cases[0].x.size(), -1));
}

// One run of the entry over the search case, its work area kept so that a
// later run may skip the set-up.
struct entry_run {
    const search_case &c;
    int32_t n = static_cast<int32_t>(c.x.size()), m = static_cast<int32_t>(c.knots.size()) - 4, ld4 = 4, ldnk = 1;
    dvec w = c.w, coef = dvec(m), sz = dvec(n), lev = dvec(n), work = dvec((9 + 2 * ld4 + ldnk) * m);
    dvec parms = {0, 0, 1e-10, 0};  // lower, upper, tolerance, trace ratio
    double crit = -1, spar = 0;
    int32_t setup = 0, info = -1;

    void run(int32_t icrit, int32_t given, double dofoff = 0) {
        const int32_t iparms[2] = {icrit, given};
        const double penalty = 1;
        qsbart_(&penalty, &dofoff, c.x.data(), c.y.data(), w.data(), &n, c.knots.data(), &m, coef.data(), sz.data(),
                lev.data(), &crit, iparms, &spar, parms.data(), &setup, work.data(), &ld4, &ldnk, &info);
    }
    double lambda_of(double s) const { return c.ratio * std::pow(256.0, 3 * s - 1); }
};

void expect_near_all(const dvec &got, const dvec &want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], tol) << i;
}

TEST_F(SmoothingSpline, GcvAndCvSearchesReachTheDenseMinimum) {
    const search_case &c = searched;
    struct {
        int32_t icrit;
        double lower, upper, s, crit;
        const dvec &fitted;
    } const searches[] = {{1, c.gcv_lower, c.gcv_upper, c.gcv_s, c.gcv_crit, c.gcv_fitted},
                          {2, c.cv_lower, c.cv_upper, c.cv_s, c.cv_crit, c.cv_fitted}};
    for (const auto &want : searches) {
        SCOPED_TRACE(want.icrit);
        entry_run e{c};
        e.parms[0] = want.lower, e.parms[1] = want.upper;
        e.run(want.icrit, 0);
        ASSERT_EQ(e.info, 0);
        EXPECT_EQ(e.setup, 1);
        EXPECT_NEAR(e.parms[3], c.ratio, 1e-12 * c.ratio);
        EXPECT_NEAR(std::log(e.spar / c.ratio) / std::log(256.0), 3 * want.s - 1, 1e-5);
        EXPECT_NEAR(e.crit, want.crit, 1e-9 * want.crit);
        expect_near_all(e.sz, want.fitted, 1e-5);
        // The fit left behind is the returned lambda's: a refit there, on
        // the kept bands and ratio, gives the same numbers.
        const dvec sz = e.sz, lev = e.lev;
        const double crit = e.crit;
        e.run(want.icrit, 1);
        EXPECT_EQ(e.sz, sz);
        EXPECT_EQ(e.lev, lev);
        EXPECT_EQ(e.crit, crit);
        // The caller's weights stay as given; a second run from a fresh
        // set-up with the same vector gives the same fit.
        EXPECT_EQ(e.w, c.w);
        entry_run again{c};
        again.parms = {want.lower, want.upper, 1e-10, 0};
        again.run(want.icrit, 0);
        EXPECT_EQ(again.sz, sz);
    }
}

TEST_F(SmoothingSpline, DegreesOfFreedomMatchingFindsTheTrace) {
    const search_case &c = searched;
    entry_run e{c};
    e.parms[0] = -0.5, e.parms[1] = 1.5;
    e.run(3, 0, 5);
    ASSERT_EQ(e.info, 0);
    double df = 0;
    for (double l : e.lev) df += l;
    EXPECT_NEAR(df, 5, 1e-5);
    EXPECT_NEAR(e.crit, 3, 1e-9);  // 3 + (5 - df)^2 at its least
    EXPECT_NEAR(e.spar, c.lambda5, 1e-4 * c.lambda5);
    expect_near_all(e.sz, c.fitted5, 1e-5);
    // At the dense lambda itself: fitted values and leverages to 1e-8.
    e.spar = c.lambda5;
    e.run(3, 1, 5);
    expect_near_all(e.sz, c.fitted5, 1e-8);
    expect_near_all(e.lev, c.lev5, 1e-8);
}

TEST_F(SmoothingSpline, EachFitKeepsItsOwnTraceRatio) {
    // A fit that skips the set-up reads the ratio of its own parameter
    // vector, whatever set-ups ran for other data in between.
    const search_case &c = searched;
    entry_run first{c};
    first.parms[0] = c.gcv_lower, first.parms[1] = c.gcv_upper;
    first.run(1, 0);
    const dvec sz = first.sz;
    search_case scaled = c;
    for (double &wi : scaled.w) wi *= 50;  // another ratio
    entry_run third{scaled};
    third.parms[0] = -0.5, third.parms[1] = 1.5;
    third.run(1, 0);
    EXPECT_NE(third.parms[3], first.parms[3]);
    first.run(1, 0);  // setup flag 1: the kept bands and ratio
    EXPECT_EQ(first.sz, sz);
}

TEST_F(SmoothingSpline, EntryRefusesUnusableSizes) {
    const search_case &c = searched;
    entry_run e{c};
    e.parms[2] = 0;
    EXPECT_EQ(error_of(ev, [&] { e.run(1, 0); }), "the search needs a positive tolerance and lower <= upper");
    entry_run few{c};
    few.m = 5;
    EXPECT_EQ(error_of(ev, [&] { few.run(1, 0); }),
              "a smoothing spline needs points, at least 6 coefficients and band arrays of 4 rows");
    entry_run narrow{c};
    narrow.ld4 = 3;
    EXPECT_EQ(error_of(ev, [&] { narrow.run(1, 0); }),
              "a smoothing spline needs points, at least 6 coefficients and band arrays of 4 rows");
}

}  // namespace
