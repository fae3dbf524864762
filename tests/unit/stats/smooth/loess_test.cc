// The loess engine called directly: its numbered errors where the local
// fit, the setup and the order of the entry operations raise them, the
// warnings that come before them, and the limits of the interpolation (how
// far outside its cell a point may lie, how deep the tree may be).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/loess.h"

namespace {

using kelb_test::error_of;
using dvec = std::vector<double>;

class Loess : public kelb_test::LayerTest {};

// One-predictor work arrays set up for span f and a degree.
struct engine {
    std::vector<int32_t> iv = std::vector<int32_t>(4000);
    dvec v = dvec(4000);
    int32_t liv = 4000, lv = 4000;
    void setup(int32_t n, double f, int32_t degree, int32_t version = 106) {
        const int32_t d = 1, nvmax = 200, setLf = 0;
        lowesd_(&version, iv.data(), &liv, &lv, v.data(), &d, &n, &f, &degree, &nvmax, &setLf);
    }
    // Direct fits at z (ihat 0 or 1).
    dvec direct(const dvec &x, const dvec &y, const dvec &z, int32_t ihat = 0) {
        const dvec w(x.size(), 1.0);
        const int32_t m = static_cast<int32_t>(z.size());
        dvec s(z.size()), L(z.size());
        lowesf_(x.data(), y.data(), w.data(), iv.data(), &liv, &lv, v.data(), &m, z.data(), L.data(),
                &ihat, s.data());
        return s;
    }
};

const dvec ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

struct error_case {
    const char *what;
    std::function<void()> run;
    const char *message;
    const char *warning;  // the first warning that comes before the error
};

TEST_F(Loess, NumberedErrorsWithTheirWarnings) {
    const error_case cases[] = {
        {"version", [] { engine().setup(10, 0.5, 1, 105); },
         "wrong version number in lowesd.  Probably typo in caller.", ""},
        {"liv", [] {
             engine e;
             e.liv = 60;
             e.setup(10, 0.5, 1);
         },
         "liv too small.   (Discovered by lowesd)", ""},
        {"lv", [] {
             engine e;
             e.lv = 60;
             e.setup(10, 0.5, 1);
         },
         "lv too small.    (Discovered by lowesd)", ""},
        {"cubic", [] { engine().setup(10, 0.5, 3); },
         "only constant, linear, or quadratic local models allowed", ""},
        {"span 0", [] { engine().setup(10, 0, 1); }, "zero-width neighborhood. make span bigger", ""},
        // Two neighbours cannot carry a local line.
        {"span small", [] {
             engine e;
             e.setup(10, 0.2, 1);
             e.direct(ten, ten, {3});
         },
         "span too small.  fewer data values than degrees of freedom.", ""},
        // The four nearest observations of 1 all lie at 1.
        {"zero width", [] {
             engine e;
             e.setup(10, 0.4, 1);
             e.direct({1, 1, 1, 1, 1, 2, 3, 4, 5, 6}, ten, {1});
         },
         "zero-width neighborhood. make span bigger", ""},
        // The six nearest of 0 all lie at distance 1: the tricube gives each 0.
        {"boundary", [] {
             engine e;
             e.setup(10, 0.6, 1);
             e.direct({-1, -1, -1, 1, 1, 1, 5, 6, 7, 8}, ten, {0});
         },
         "all data on boundary of neighborhood. make span bigger",
         "at  0\n"},
        {"diagonal", [] {
             engine e;
             e.setup(10, 0.5, 1);
             e.direct(ten, ten, {1, 2}, 1);
         },
         "ihat=1 (diag L) in l2fit only makes sense if z=x (eval=data).", ""},
        {"no setup, build", [] {
             engine e;
             const dvec w(10, 1.0);
             const int32_t infl = 0;
             lowesb_(ten.data(), ten.data(), w.data(), nullptr, &infl, e.iv.data(), &e.liv, &e.lv,
                     e.v.data());
         },
         "lowesd must be called first.", ""},
        {"no setup, direct", [] { engine().direct(ten, ten, {3}); }, "lowesd must be called first.", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(error_of(ev, c.run), c.message) << c.what;
        if (*c.warning) {
            EXPECT_EQ(kelb_test::warning_of(ev, c.run), c.warning) << c.what;
        }
    }
}

// A saved one-predictor surface over [0, 1] whose cells form a chain: the
// root is cut at 1/2, its high child at 3/4, and so on, `splits` times.
// Every vertex t carries the value 2 + 3t and the slope 3, which the cubic
// Hermite pieces reproduce exactly: the surface is 2 + 3x.
struct chain {
    std::vector<int32_t> parameter, a;
    dvec xi, box = {0, 1}, vertex;
    explicit chain(int splits) {
        const int32_t nc = 2 * splits + 1, nv = 2 + splits;
        parameter = {1, 10, 2, nc, nv, 50 + 5 * nc, 50 + 3 * nv + nc};
        a.assign(nc, 0);
        xi.assign(nc, 0.0);
        std::vector<double> at = {0, 1};
        double cut = 0.5, step = 0.25;
        for (int k = 0; k < splits; k++) {
            a[2 * k] = 1;
            xi[2 * k] = cut;
            at.push_back(cut);
            cut += step;
            step /= 2;
        }
        for (double t : at) {
            vertex.push_back(2 + 3 * t);
            vertex.push_back(3);
        }
    }
    dvec at(const dvec &z) const {
        const int32_t m = static_cast<int32_t>(z.size());
        dvec fit(z.size());
        loess_ifit(parameter.data(), a.data(), xi.data(), box.data(), vertex.data(), &m, z.data(),
                   fit.data());
        return fit;
    }
};

TEST_F(Loess, TreeDepthLimit) {
    // 18 cuts below the root: the leaf at the top end is the 19th cell of
    // its path and is reached; one cut more makes a path of 20 cells.
    const chain deep(18), deeper(19);
    const dvec z = {0.1, 0.6, 0.9999999};
    const dvec got = deep.at(z);
    for (size_t i = 0; i < z.size(); i++) EXPECT_NEAR(got[i], 2 + 3 * z[i], 1e-12) << z[i];
    EXPECT_NEAR(deeper.at({0.2})[0], 2.6, 1e-12);  // a short path in the deep tree
    EXPECT_EQ(error_of(ev, [&] { deeper.at({0.9999999}); }), "nt>20 in eval.");
}

TEST_F(Loess, ExtrapolationEdges) {
    // One cell [0, 1]: a point within 0.1% of its width outside it is
    // extrapolated along the cubic; beyond that the point and the limit it
    // broke are warned of and the evaluation stops.
    const chain cell(0);
    struct edge {
        double z;
        const char *warning;  // the first of the two
    };
    const dvec inside = cell.at({-0.0005, 1.0005, 0.0, 1.0});
    const dvec want = {2 - 0.0015, 5 + 0.0015, 2, 5};
    for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(inside[i], want[i], 1e-12) << i;
    for (const edge &e : {edge{-0.002, "eval  -0.002\n"}, edge{1.002, "eval  1.002\n"}}) {
        EXPECT_EQ(error_of(ev, [&] { cell.at({e.z}); }), "extrapolation not allowed") << e.z;
        EXPECT_EQ(kelb_test::warning_of(ev, [&] { cell.at({e.z}); }), e.warning) << e.z;
    }
}

}  // namespace
