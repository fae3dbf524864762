// The least-squares callback drivers on Misra1a: with the caller's
// Jacobian, with forward differences and by blocks of rows, the call order
// of the first evaluations, the diagnostics' place, and a failing residual
// routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerical/optimisation/nl2sol/nl2sol.h"
#include "numerical/optimisation/port/port.h"

namespace {

// Row i of the data is the pair xs[i], ys[i] with i from 0 to 13. The block callbacks receive row
// numbers from 1, so they index with i - 1.
const double ys[14] = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                       44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};
const double xs[14] = {77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                       378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
// The full residual sum of squares at the solution. The drivers keep half of it in v(10), so
// run_result holds 2 * v(10) for the comparison.
constexpr double certified_rss = 1.2455138894E-01;

// One callback request; nf is the driver's evaluation count as it stood on entry.
struct log_entry {
    char kind;
    int32_t nf;
};
std::vector<log_entry> calls;
bool fail_far = false;  // residuals not computable once b1 exceeds 1000

// Fills r with model minus data for b1 (1 - exp(-b2 x)). Setting *nf to 0 is the signal that the
// point could not be evaluated, and r is then left untouched. The log entry is made first, so it
// holds the count the driver sent and not the 0.
void residuals(const int32_t *n, const int32_t *, const double *b, int32_t *nf, double *r, int32_t *,
               double *, void *) {
    calls.push_back({'r', *nf});
    if (fail_far && b[0] > 1000) {
        *nf = 0;
        return;
    }
    for (int i = 0; i < *n; ++i) r[i] = b[0] * (1 - std::exp(-b[1] * xs[i])) - ys[i];
}

// The matrix is stored by columns with n rows: j[0..13] is the derivative by b1 and j[14..27] the
// derivative by b2. The signs follow from residuals being model minus data.
void jacobian(const int32_t *n, const int32_t *, const double *b, int32_t *nf, double *j, int32_t *,
              double *, void *) {
    calls.push_back({'j', *nf});
    for (int i = 0; i < *n; ++i) {
        double e = std::exp(-b[1] * xs[i]);
        j[i] = 1 - e;
        j[i + *n] = b[0] * xs[i] * e;
    }
}

// rdiag stays empty when the run produced no diagnostics, so its size tells the tests whether they
// exist.
struct run_result {
    int32_t code;
    double rss;
    std::vector<double> b, rdiag;
};

// Runs dn2g_ or dn2f_ from start, which is a by-value copy that the driver overwrites with the
// solution. For n = 14 and p = 2 the workspaces come to liv = 84 and lv = 105 + 40 + 56 + 2 = 203.
run_result fit(bool analytic, std::vector<double> start, int32_t covariance) {
    const int32_t n = 14, p = 2;
    int32_t liv = 82 + p, lv = 105 + p * (2 * p + 16) + n * (p + 2) + p;
    std::vector<int32_t> iv(liv, 0);
    std::vector<double> v(lv, 0.0);
    iv[0] = 12;
    int32_t one = 1;
    divset_(&one, iv.data(), &liv, &lv, v.data());
    // This has to follow divset_, which fills iv with defaults and would replace the request.
    iv[57 - 1] = covariance;
    calls.clear();
    if (analytic)
        dn2g_(&n, &p, start.data(), residuals, jacobian, iv.data(), &liv, &lv, v.data(), nullptr,
              nullptr, nullptr);
    else
        dn2f_(&n, &p, start.data(), residuals, iv.data(), &liv, &lv, v.data(), nullptr, nullptr,
              nullptr);
    run_result out{iv[0], 2 * v[10 - 1], start, {}};
    // iv(67) is a position in v counted from 1, so the copy starts at index iv(67) - 1 and takes
    // 14 values, one for each row. Without diagnostics it is not positive and must not be used as
    // an offset.
    if (iv[67 - 1] > 0) out.rdiag.assign(v.begin() + iv[67 - 1] - 1, v.begin() + iv[67 - 1] + 13);
    return out;
}

TEST(LeastSquaresCallbacks, AnalyticAndDifferenceJacobians) {
    for (bool analytic : {true, false}) {
        run_result r = fit(analytic, {500, 1e-4}, 3);
        EXPECT_GE(r.code, 3) << analytic;
        EXPECT_LE(r.code, 6) << analytic;
        EXPECT_NEAR(r.rss, certified_rss, 1e-8 * certified_rss) << analytic;
        EXPECT_NEAR(r.b[0], 2.3894212918E+02, 1e-5 * 239) << analytic;
        // An assertion, because the loop over rdiag below would pass on an empty vector.
        ASSERT_EQ(r.rdiag.size(), 14u) << analytic;
        for (double e : r.rdiag) EXPECT_GE(e, 0.0);
    }
}

TEST(LeastSquaresCallbacks, FirstCallsAreResidualsThenJacobianAtTheStart) {
    fit(true, {250, 5e-4}, 0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 'r');
    EXPECT_EQ(calls[0].nf, 1);
    EXPECT_EQ(calls[1].kind, 'j');
    // The Jacobian request carries the count of the residual call at the same point, so it is 1
    // again and not 2.
    EXPECT_EQ(calls[1].nf, 1);
}

TEST(LeastSquaresCallbacks, FailingResidualsAtTheStartStop) {
    fail_far = true;
    // b1 = 2000 is over the limit of 1000, so the very first evaluation fails and there is no
    // earlier point to fall back to.
    run_result r = fit(true, {2000, 1e-4}, 0);
    // The flag is shared by the whole file, so it is cleared before the check and later fits see
    // computable residuals.
    fail_far = false;
    EXPECT_EQ(r.code, 63);
}

struct block_call {
    char kind;
    int32_t first, last;
};
std::vector<block_call> block_calls;

// Rows first to last are counted from 1 and inclusive, while r starts at the block: in block 5-8,
// row 5 reads xs[4] and writes r[0].
void block_residuals(const int32_t *, const int32_t *, const int32_t *first, const int32_t *last,
                     const int32_t *, const double *b, int32_t *, double *r, int32_t *, double *,
                     void *) {
    block_calls.push_back({'r', *first, *last});
    for (int i = *first; i <= *last; ++i)
        r[i - *first] = b[0] * (1 - std::exp(-b[1] * xs[i - 1])) - ys[i - 1];
}

// The second column starts at *nb, the row capacity of a block, even when the block is shorter.
// With blocks of 4, rows 13-14 fill j[0], j[1] and j[4], j[5].
void block_jacobian(const int32_t *, const int32_t *nb, const int32_t *first, const int32_t *last,
                    const int32_t *, const double *b, int32_t *, double *j, int32_t *, double *,
                    void *) {
    block_calls.push_back({'j', *first, *last});
    for (int i = *first; i <= *last; ++i) {
        double e = std::exp(-b[1] * xs[i - 1]);
        j[i - *first] = 1 - e;
        j[i - *first + *nb] = b[0] * xs[i - 1] * e;
    }
}

// The storage is sized by nb, the rows a block can really hold, but the driver is given maxrows
// unchanged, so 20 is a valid request for 14 rows. rdiag_words returns the distance between the
// positions in iv(82) and iv(70), which is 14 when diagnostics are kept and 0 when they are not.
run_result fit_blocks(int32_t maxrows, int32_t covariance, int32_t *rdiag_words) {
    const int32_t n = 14, p = 2, nb = std::min(n, maxrows);
    int32_t liv = 82 + p, lv = 105 + p * (2 * p + 16) + (p + 1) * nb + p + n;
    std::vector<int32_t> iv(liv, 0);
    std::vector<double> v(lv, 0.0);
    int32_t one = 1;
    iv[0] = 12;
    divset_(&one, iv.data(), &liv, &lv, v.data());
    iv[57 - 1] = covariance;
    std::vector<double> b{500, 1e-4};
    block_calls.clear();
    dn2p_(&n, &maxrows, &p, b.data(), block_residuals, block_jacobian, iv.data(), &liv, &lv,
          v.data(), nullptr, nullptr, nullptr);
    *rdiag_words = iv[70 - 1] - iv[82 - 1];
    run_result out{iv[0], 2 * v[10 - 1], b, {}};
    if (iv[67 - 1] > 0) out.rdiag.assign(v.begin() + iv[67 - 1] - 1, v.begin() + iv[67 - 1] + 13);
    return out;
}

// Whole and in blocks of 4 (rows 1-4, 5-8, 9-12, 13-14) the fit and its
// diagnostics agree with the one-block driver.
TEST(LeastSquaresCallbacks, BlocksOfRowsReachTheSameFit) {
    run_result whole = fit(true, {500, 1e-4}, 3);
    // Four blocks with a short last one, exactly one block, and a limit above the number of rows.
    for (int32_t maxrows : {4, 14, 20}) {
        int32_t words = 0;
        run_result r = fit_blocks(maxrows, 3, &words);
        EXPECT_GE(r.code, 3) << maxrows;
        EXPECT_LE(r.code, 6) << maxrows;
        EXPECT_EQ(words, 14) << maxrows;
        EXPECT_NEAR(r.rss, certified_rss, 1e-8 * certified_rss) << maxrows;
        EXPECT_NEAR(r.b[1], 5.5015643181E-04, 1e-6 * 5.5e-4) << maxrows;
        ASSERT_EQ(r.rdiag.size(), whole.rdiag.size()) << maxrows;
        for (size_t i = 0; i < r.rdiag.size(); ++i)
            EXPECT_NEAR(r.rdiag[i], whole.rdiag[i], 1e-6 * (1 + whole.rdiag[i])) << maxrows;
    }
}

TEST(LeastSquaresCallbacks, BlockRequestsCoverTheRowsInOrder) {
    int32_t words = -1;
    fit_blocks(4, 1, &words);
    EXPECT_EQ(words, 0);  // no diagnostics, blocks: no rdiag storage
    ASSERT_GE(block_calls.size(), 8u);
    const block_call first[] = {{'r', 1, 4},  {'j', 1, 4},   {'r', 5, 8},  {'j', 5, 8},
                                {'r', 9, 12}, {'j', 9, 12}, {'r', 13, 14}, {'j', 13, 14}};
    // Residuals and Jacobian alternate block by block at the start, rather than all residuals
    // coming first.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(block_calls[i].kind, first[i].kind) << i;
        EXPECT_EQ(block_calls[i].first, first[i].first) << i;
        EXPECT_EQ(block_calls[i].last, first[i].last) << i;
    }
    // liv = 100 and lv = 400 exceed what the fits above need, so code 66 comes from the zero block
    // size and not from short storage.
    int32_t n = 14, p = 2, zero = 0, liv = 100, lv = 400;
    std::vector<int32_t> iv(liv, 0);
    std::vector<double> v(lv, 0.0), b{500, 1e-4};
    dn2p_(&n, &zero, &p, b.data(), block_residuals, block_jacobian, iv.data(), &liv, &lv, v.data(),
          nullptr, nullptr, nullptr);
    EXPECT_EQ(iv[0], 66);
}

}  // namespace
