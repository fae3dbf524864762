// The backfitting routines where S cannot reach them alone: the summaries
// over distinct values with observations left out (match ndist + 1) and
// zero weights, the entry's checks of its match numbers and columns, one
// parametric fit without smooth terms, zero-weight rows from X beta, and
// a term whose spline cannot be fitted keeping its smooth with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "stats/smooth/backfitting.h"
#include "stats/smooth/loess_terms.h"

namespace {

using dvec = std::vector<double>;
using ivec = std::vector<int32_t>;
using kelb_test::error_of;

class Backfitting : public kelb_test::LayerTest {};

TEST_F(Backfitting, SummariesOverDistinctValues) {
    // Five observations on three distinct values; the last takes no part.
    const int32_t n = 5, nd = 3;
    const ivec match{2, 1, 2, 3, 4};
    const dvec x{0.5, 0.1, 0.5, 0.9, 7}, y{1, 2, 3, 4, 100}, w{1, 2, 3, 0, 1};
    dvec sums(nd + 1);
    pack_(&n, &nd, match.data(), w.data(), sums.data());
    EXPECT_EQ(sums, (dvec{2, 4, 0, 1}));
    dvec xs(nd + 1), ys(nd + 1), ws(nd + 1);
    suff_(&n, &nd, match.data(), x.data(), y.data(), w.data(), xs.data(), ys.data(), ws.data(), nullptr);
    EXPECT_DOUBLE_EQ(xs[1], 0.5);
    EXPECT_DOUBLE_EQ(ys[1], (1 * 1 + 3 * 3) / 4.0);
    EXPECT_EQ(ys[2], 0);  // no weight: mean 0
    dvec values{10, 20, 30, 99}, out(n);
    unpack_(&n, &nd, match.data(), values.data(), out.data());
    EXPECT_EQ(out, (dvec{20, 10, 20, 30, 0}));  // the left-out observation gets 0
    const dvec zero(n, 0.0);
    EXPECT_EQ(wmean_(&n, y.data(), zero.data()), 0);
    EXPECT_EQ(dwrss_(&n, y.data(), x.data(), zero.data()), 0);
    EXPECT_DOUBLE_EQ(wmean_(&n, y.data(), w.data()), (1 + 4 + 9 + 100) / 7.0);
    const ivec bad{1, 5, 1, 1, 1};
    EXPECT_EQ(error_of(ev, [&] { pack_(&n, &nd, bad.data(), w.data(), sums.data()); }),
              "match number 5 of observation 2 is outside 1..4");
}

// A model y = b0 + b1 x (+ one smooth term in x when q is 1), column-major.
struct model {
    int32_t n, p = 2, q;
    dvec x, z, w, spar, df, pfit, smooths, eta, beta, var, qr, qraux, work;
    ivec ctl, which{2}, match, nef, pivot;
    double tol = 1e-9;

    model(int32_t rows, int32_t terms) : n(rows), q(terms) {
        x.assign(2 * n, 1.0);
        for (int32_t i = 0; i < n; i++) {
            x[n + i] = i * 0.25;
            z.push_back(1 + 0.5 * x[n + i] + std::sin(3 * x[n + i]));
            match.push_back(i + 1);
        }
        w.assign(n, 1.0);
        spar.assign(1, 1e-4);
        df.assign(1, 0.0);
        nef.assign(1, n);
        pfit.assign(n, 0);
        smooths.assign(n, 0);
        eta.assign(n, 0);
        beta.assign(p, 0);
        var.assign(n, 0);
        qr.assign(n * p, 0);
        qraux.assign(p, 0);
        pivot.assign(p, 0);
        work.assign(1 + 29 * n + 2 * p + 49, 0);
        ctl = {n, p, q, 1, 0, 50, 0};
    }
    void run() {
        const int32_t off = 0;
        bakfit_(&off, x.data(), ctl.data(), z.data(), w.data(), which.data(), spar.data(), df.data(), match.data(),
                nef.data(), pfit.data(), smooths.data(), eta.data(), beta.data(), var.data(), &tol, qr.data(),
                qraux.data(), pivot.data(), work.data());
    }
};

TEST_F(Backfitting, WithoutTermsOneWeightedFitAndZeroWeightRowsFromTheLine) {
    model m(12, 0);
    m.w[4] = 0;
    m.z[4] = 1e6;  // not seen: its weight is 0
    m.run();
    EXPECT_EQ(m.ctl[4], 1);  // one iteration whatever the maximum
    EXPECT_EQ(m.ctl[6], 2);
    for (int32_t i = 0; i < m.n; i++) EXPECT_NEAR(m.eta[i], m.beta[0] + m.beta[1] * m.x[m.n + i], 1e-12);
    EXPECT_LT(std::fabs(m.beta[1]), 5);
}

TEST_F(Backfitting, ASmoothTermCarriesNoConstantNorTrend) {
    model m(30, 1);
    m.run();
    EXPECT_GT(m.ctl[4], 0);
    double s0 = 0, s1 = 0;
    for (int32_t i = 0; i < m.n; i++) s0 += m.smooths[i], s1 += m.smooths[i] * m.x[m.n + i];
    EXPECT_NEAR(s0, 0, 1e-9);
    EXPECT_NEAR(s1, 0, 1e-9);
    EXPECT_GT(m.df[0], 2);
    EXPECT_EQ(m.spar[0], 1e-4);  // a given penalty is kept
}

TEST_F(Backfitting, ASplineThatCannotBeFittedKeepsItsSmoothAndWarns) {
    // A negative penalty makes the band system indefinite.
    model m(30, 1);
    m.spar[0] = -1e3;
    for (int32_t i = 0; i < m.n; i++) m.smooths[i] = 0.01 * i;
    model again = m;
    const dvec before = m.smooths;
    EXPECT_EQ(error_of(ev, [&] { m.run(); }), "(no error)");
    EXPECT_EQ(m.smooths, before);
    EXPECT_NE(kelb_test::warning_of(ev, [&] { again.run(); }).find("term 1 could not be fitted"),
              std::string::npos);
}

TEST_F(Backfitting, EntryRefusesTermsOutsideItsArrays) {
    model m(10, 1);
    m.which[0] = 3;
    EXPECT_EQ(error_of(ev, [&] { m.run(); }), "the column 3 of smooth term 1 is not among the 2 columns");
    model few(10, 1);
    few.nef[0] = 3;
    few.match.assign(10, 1);
    EXPECT_EQ(error_of(ev, [&] { few.run(); }), "a smooth term needs at least 4 distinct values, not 3");
}

// One backfit by reference, with the work pieces handed in one by one,
// is the entry's fit without the callback.
TEST_F(Backfitting, OneBackfitByReferenceIsTheEntrysFit) {
    model whole(30, 1), parts(30, 1);
    whole.run();
    const int32_t n = parts.n, ivar = 1, maxit = 50;
    int32_t iter = 0, rank = 0;
    dvec piece(4 * n), shared(25 * n + 2 * parts.p + 49);
    backf1_(parts.x.data(), &n, &parts.p, parts.z.data(), parts.w.data(), &parts.q, parts.which.data(),
            parts.spar.data(), parts.df.data(), parts.match.data(), parts.nef.data(), parts.pfit.data(),
            parts.smooths.data(), parts.eta.data(), parts.beta.data(), parts.var.data(), &ivar, &parts.tol,
            &iter, &maxit, parts.qr.data(), parts.qraux.data(), &rank, parts.pivot.data(), piece.data(),
            piece.data() + n, piece.data() + 2 * n, piece.data() + 3 * n, shared.data());
    EXPECT_EQ(iter, whole.ctl[4]);
    EXPECT_EQ(rank, whole.ctl[6]);
    EXPECT_EQ(parts.smooths, whole.smooths);
    EXPECT_EQ(parts.eta, whole.eta);
    EXPECT_EQ(parts.beta, whole.beta);
    EXPECT_EQ(parts.var, whole.var);
    EXPECT_EQ(parts.df, whole.df);
}

// With one sweep, a loess term of the backfit smooths z less the
// parametric fit: lo0_ on that partial residual gives the same smooth,
// variance factors and degrees of freedom.
TEST_F(Backfitting, ALoessTermsFirstSweepIsTheTermOnItsOwn) {
    model m(30, 1);
    const int32_t n = m.n, first = 2, d = 1, nvar = 1, degree = 2, liv = 5000, lv = 10000,
                  nvmax = 200, maxit = 1;
    const double span = 0.5;
    int32_t iter = 0, rank = 0;
    ivec iv(liv);
    dvec v(lv), piece(4 * n), shared(9 * n + 2 * m.p), df(1);
    baklo0_(m.x.data(), &n, &m.p, &m.q, m.z.data(), m.w.data(), &first, &d, &nvar, &degree, &n, &liv,
            &lv, &nvmax, &span, &m.tol, m.match.data(), m.pfit.data(), m.smooths.data(), m.eta.data(),
            m.beta.data(), m.var.data(), df.data(), &maxit, &iter, m.qr.data(), m.qraux.data(), &rank,
            m.pivot.data(), iv.data(), v.data(), piece.data(), piece.data() + n, piece.data() + 2 * n,
            piece.data() + 3 * n, shared.data());
    EXPECT_EQ(iter, 1);
    EXPECT_EQ(rank, 2);
    dvec partial(n), smooth(n), var(n), coef(nvar + 1), work(n * (d + nvar + 8) + 4 * nvar + 8);
    for (int32_t i = 0; i < n; i++) partial[i] = m.z[i] - m.pfit[i];
    double alone = 0;
    ivec iv0(liv);
    dvec v0(lv);
    lo0_(m.x.data() + n, partial.data(), m.w.data(), &n, &d, &nvar, &nvmax, &span, &degree,
         m.match.data(), &n, &alone, smooth.data(), var.data(), coef.data(), iv0.data(), &liv, &lv,
         v0.data(), work.data());
    for (int32_t i = 0; i < n; i++) {
        EXPECT_NEAR(m.smooths[i], smooth[i], 1e-12) << i;
        EXPECT_NEAR(m.var[i], var[i], 1e-12) << i;
    }
    EXPECT_NEAR(df[0], alone, 1e-10);
    EXPECT_GT(alone, 0.5);
}

}  // namespace
