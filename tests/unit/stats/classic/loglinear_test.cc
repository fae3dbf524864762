// Iterative proportional fitting: the walk behind collapse and adjustment
// (margin order, subtraction, zero margins), the stopping rule, and the
// routine's checks in the order it makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../ffi/rtl_support.h"
#include "layer_fixture.h"
#include "stats/classic/loglinear.h"

namespace {

using kelb_test::error_of;

// The tests follow proportional fitting from its parts to the whole: collap8_ sums a table into a
// margin, adjust8_ scales a fit to match one, and loglin8_ and logli18_ repeat this until the
// largest deviation is small enough. Tables are stored with the first variable fastest. Margins
// are lists of variable numbers counted from 1 and filled up with zeros. The fit is both input and
// output, so it has to be reset before a new run.
class LogLinear : public kelb_test::LayerTest {};

TEST_F(LogLinear, CollapseFollowsTheConfigurationOrder) {
    // A 2 x 3 table, cell (i, j) = 10 i + j from 1, first variable fastest.
    double x[] = {11, 21, 12, 22, 13, 23}, y[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The last argument of collap8_ picks its mode: set writes the margin's sums into y, and clear
    // takes the margin already in y away from x.
    const int32_t nvar = 2, dim[] = {2, 3}, one = 1, two = 2, six = 6, eight = 8, set = -1, clear = 0;
    const int32_t by_cols[] = {2, 1}, by_rows[] = {1, 0};
    collap8_(&nvar, x, y, &one, &two, &six, &eight, dim, by_cols, &set);
    // Variable 2 fastest: (j, i) = (1,1) (2,1) (3,1) (1,2) ...
    const std::vector<double> want = {-1, 11, 12, 13, 21, 22, 23, -1};
    // The location argument 2 puts the margin in y[1] to y[6]. The -1 at both ends proves that
    // nothing is written outside it.
    EXPECT_EQ(std::vector<double>(y, y + 8), want);
    collap8_(&nvar, x, y, &one, &one, &six, &eight, dim, by_rows, &set);
    // The margin of variable 1 alone starts at y[0] this time: 11 + 12 + 13 = 36 and 21 + 22 + 23
    // = 66. The -1 and 11 left by the previous call are overwritten, not added to.
    EXPECT_EQ(y[0], 36);
    EXPECT_EQ(y[1], 66);
    // This call relies on the margin that the call before left in y; each cell of x loses the sum
    // of its own row.
    collap8_(&nvar, x, y, &one, &one, &six, &eight, dim, by_rows, &clear);
    EXPECT_EQ(x[0], 11 - 36);
    EXPECT_EQ(x[5], 23 - 66);
}

TEST_F(LogLinear, AdjustmentScalesAndZeroesEmptyMargins) {
    double fit[] = {1, 1, 1, 1}, d = 0.5;
    const double fitted[] = {2, 0}, observed[] = {5, 3};
    const int32_t nvar = 2, dim[] = {2, 2}, one = 1, four = 4, two = 2, rows[] = {1, 0};
    adjust8_(&nvar, fit, fitted, observed, &one, &one, &one, &four, &two, &two, dim, rows, &d);
    EXPECT_EQ(d, 3);  // the largest |observed - fitted|, kept when larger
    // Row 1 is scaled by 5 / 2 = 2.5, which are offsets 0 and 2. Row 2 has a fitted margin of 0,
    // so its cells become 0 instead of 1 * 3 / 0.
    EXPECT_EQ(fit[0], 2.5);
    EXPECT_EQ(fit[1], 0);
    EXPECT_EQ(fit[2], 2.5);
    EXPECT_EQ(fit[3], 0);
}

TEST_F(LogLinear, StoppingRule) {
    const double table[] = {1, 2, 3, 6};
    const int32_t nvar = 2, dim[] = {2, 2}, whole[] = {1, 2, 0, 0};
    // A first value of -1 asks loglin8_ for its own start, and the other entries are then ignored.
    // The zeros in fit3 below show it: scaling could not lift a zero, yet fit3[3] ends at 6.
    double fit[4] = {-1, 99, 99, 99}, lastdev = -1;
    int32_t nlast = 0;
    const double zero = 0, tenth = 0.1;
    const int32_t three = 3;
    // The saturated model: exact after one iteration, deviation 0 in the
    // second, which a tolerance of 0 never accepts (the test is strict).
    loglin8_(table, &nvar, dim, whole, fit, &zero, &three, &lastdev, &nlast);
    // Running out of iterations without meeting the tolerance is reported as the limit plus one,
    // here 3 + 1.
    EXPECT_EQ(nlast, 4);
    EXPECT_EQ(lastdev, 0);
    EXPECT_EQ(std::vector<double>(fit, fit + 4), std::vector<double>(table, table + 4));
    // The previous run left the finished fit here, so the marker is put back to start over.
    fit[0] = -1;
    loglin8_(table, &nvar, dim, whole, fit, &tenth, &three, &lastdev, &nlast);
    EXPECT_EQ(nlast, 2);
    // 1 2 0 3 0 0 on a 2 x 1 x 2 table: margins {1, 2} and {3}, one
    // iteration of independence between them is exact.
    const int32_t nv3 = 3, dim3[] = {2, 1, 2}, two_margins[] = {1, 2, 0, 3, 0, 0};
    double fit3[4] = {-1, 0, 0, 0};
    loglin8_(table, &nv3, dim3, two_margins, fit3, &tenth, &three, &lastdev, &nlast);
    EXPECT_EQ(nlast, 2);
    // The {1, 2} margin is 1 + 3 = 4 and 2 + 6 = 8, the {3} margin is 1 + 2 = 3 and 3 + 6 = 9, and
    // the total is 12. Each cell is the product of its margins over 12, giving 1 and 6.
    EXPECT_DOUBLE_EQ(fit3[0], 4.0 * 3 / 12);
    EXPECT_DOUBLE_EQ(fit3[3], 8.0 * 9 / 12);
}

TEST_F(LogLinear, ChecksInOrder) {
    const int32_t two = 2, dims[] = {2, 2}, bad_dims[] = {2, 0}, one = 1, four = 4, sixteen = 16, zero = 0;
    const int32_t cfg[] = {1, 2}, cfg_out[] = {3, 0}, cfg_dup[] = {1, 1};
    const double table[] = {1, 2, 3, 4}, negative[] = {1, -2, 3, 4}, tol = 0.1;
    double fit[4], marg[16], u[16], dev[4];
    int32_t locmar[1], nlast;
    auto run = [&](const int32_t *nvar, const int32_t *dim, const int32_t *config, const int32_t *ntab,
                   const double *tab, double start, const int32_t *nu, const int32_t *nmar, const int32_t *maxit) {
        // The routine changes fit, so each case refills it; a start of 0 is what provokes the
        // complaint about zero fit values.
        std::fill(fit, fit + 4, start);
        logli18_(nvar, dim, &one, config, ntab, tab, fit, locmar, nmar, marg, nu, u, &tol, maxit, dev, &nlast);
    };
    // The dimension array has just two entries, so a count of 16 variables must be refused before
    // the dimensions are read.
    const int32_t sixteen_vars = 16;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { run(&zero, dims, cfg, &four, table, 1, &four, &sixteen, &four); }, "Bad nvar or maxit"},
        {[&] { run(&sixteen_vars, dims, cfg, &four, table, 1, &four, &sixteen, &four); }, "Bad nvar or maxit"},
        {[&] { run(&two, dims, cfg, &four, table, 1, &four, &sixteen, &zero); }, "Bad nvar or maxit"},
        {[&] { run(&two, bad_dims, cfg, &four, table, 1, &four, &sixteen, &four); }, "Non-positive dimension"},
        {[&] { run(&two, dims, cfg, &two, table, 1, &four, &sixteen, &four); }, "Table size too small"},
        {[&] { run(&two, dims, cfg, &four, negative, 1, &four, &sixteen, &four); }, "Table or Fit negative"},
        {[&] { run(&two, dims, cfg, &four, table, 0, &four, &sixteen, &four); }, "All fit values zero"},
        {[&] { run(&two, dims, cfg_out, &four, table, 1, &four, &sixteen, &four); }, "Margin specification bad"},
        {[&] { run(&two, dims, cfg_dup, &four, table, 1, &four, &sixteen, &four); }, "Margin contains duplicates"},
        {[&] { run(&two, dims, cfg, &four, table, 1, &two, &sixteen, &four); }, "Table U too small"},
        {[&] { run(&two, dims, cfg, &four, table, 1, &four, &two, &four); }, "Too little space for marginal tables"},
        {[&] {
             // The list has no end marker, so loglin8_ must give up by itself instead of searching
             // past the array.
             const std::vector<int32_t> list(500, 1);  // never closed by two zeros
             double f[4] = {-1};
             double last;
             loglin8_(table, &two, dims, list.data(), f, &tol, &four, &last, &nlast);
         },
         "Margin specification bad"},
    };
    rtl_test::captured_output cap;
    for (const auto &[call, message] : cases) {
        EXPECT_EQ(error_of(ev, call), "logli1: " + message);
        EXPECT_EQ(cap.take_err(), "");
    }
    // The margin checks come after the rescaling of the start.
    EXPECT_EQ(fit[0], 2.5);
}

}  // namespace
