// The covariance sums under the missing-value codes, the pair counts,
// Mahalanobis distances and the M-estimate of location.  Reference numbers
// come from golden/make_covariance.py (numpy masked sums, statsmodels psi
// with scipy's brentq) or are worked by hand; errors are the lines users see.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "golden_tables.h"
#include "layer_fixture.h"
#include "ffi/ffi.h"
#include "stats/robust/covariance.h"
#include "stats/robust/location.h"
#include "storage/storage.h"

namespace {

using kelb_test::error_of;

class Robust : public kelb_test::LayerTest {};

double na_value() {
    double v;
    set_na3(&v, S_MODE_DOUBLE, 1, nullptr);
    return v;
}
int na_code(double v) { return kernel_na_code_double(&v); }

// golden/covariance.txt by key; NA and NaN read as themselves.  Empty
// (and the test failed, naming the file) when the table cannot be read.
std::map<std::string, std::vector<double>> golden() {
    const std::string path = kelb_test::golden_path("tests/unit/stats/robust/golden/covariance.txt");
    std::ifstream in(path);
    if (!in) ADD_FAILURE() << "golden table " << path << " cannot be read";
    std::map<std::string, std::vector<double>> table;
    std::string line, key, word;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields >> key;
        auto &v = table[key];
        while (fields >> word)
            v.push_back(word == "NA" ? na_value() : word == "NaN" ? dNaN : std::strtod(word.c_str(), nullptr));
    }
    return table;
}

struct var1_out {
    int32_t nacode;
    std::vector<int32_t> counts, pairs;
    std::vector<double> x, result;
};

var1_out var1(std::vector<double> x, int32_t n, int32_t p, int32_t code) {
    var1_out o{code, std::vector<int32_t>(p, -1), std::vector<int32_t>(p * p, -1), {}, std::vector<double>(p * p)};
    S_Var1_NA(&n, &p, x.data(), &o.nacode, o.counts.data(), o.pairs.data(), o.result.data());
    o.x = x;
    return o;
}

// ---- covariance sums ----------------------------------------------------------

TEST_F(Robust, AvailablePairsMatchMaskedSums) {
    auto g = golden();
    ASSERT_FALSE(g.empty());
    const std::vector<double> &data = g["data_300_4"], &want = g["avail_sums"], &pairs = g["avail_pairs"];
    ASSERT_EQ(data.size(), 1200u);
    var1_out o = var1(data, 300, 4, NA_TREAT_AVAILABLE);
    EXPECT_EQ(o.nacode, NA_TREAT_AVAILABLE);
    EXPECT_EQ(o.counts, (std::vector<int32_t>{300, 283, 291, 300}));
    for (int k = 0; k < 16; k++) {
        EXPECT_NEAR(o.result[k], want[k], 1e-13 * std::fabs(want[k]) + 1e-13) << k;
        EXPECT_EQ(o.pairs[k], pairs[k]) << k;
    }
    // The second matrix form gives the same sums between x's and y's columns.
    std::vector<double> x(data.begin(), data.begin() + 600), y(data.begin() + 600, data.end());
    int32_t n = 300, p = 2, q = 2, code = NA_TREAT_AVAILABLE;
    std::vector<int32_t> cx(2), cy(2), pr(4);
    std::vector<double> r(4);
    S_Var2_NA(&n, &p, x.data(), &q, y.data(), &code, cx.data(), cy.data(), pr.data(), r.data());
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            EXPECT_NEAR(r[i + 2 * j], want[i + 4 * (j + 2)], 1e-13 * std::fabs(want[i + 4 * (j + 2)]));
            EXPECT_EQ(pr[i + 2 * j], pairs[i + 4 * (j + 2)]);
        }
}

TEST_F(Robust, WholeBlocksSumLikeAPlainSum) {
    auto g = golden();
    ASSERT_FALSE(g.empty());
    for (int32_t n : {256, 512}) {
        const std::vector<double> &v = g["plain_" + std::to_string(n)];
        std::vector<double> x(v.begin(), v.begin() + 2 * n);
        var1_out o = var1(x, n, 2, NA_TREAT_FAIL);
        EXPECT_EQ(o.nacode, NA_TREAT_NONE);  // nothing missing: back as complete
        EXPECT_EQ(o.counts, (std::vector<int32_t>{n, n}));
        const double *want = v.data() + 2 * n;  // aa, ab, bb exactly (fsum)
        const int at[3] = {0, 1, 3};
        for (int k = 0; k < 3; k++) EXPECT_NEAR(o.result[at[k]], want[k], 1e-13 * std::fabs(want[k])) << n << " " << k;
        EXPECT_EQ(var1(x, n, 2, NA_TREAT_NONE).result, o.result);
        // The column total against a plain running sum: equal for one whole
        // block (the empty last block adds nothing), within an ulp a block for two.
        std::vector<double> col(v.begin(), v.begin() + n);
        col[0] = 0;
        double plain = 0;
        for (double e : col) plain += e;
        const int32_t one = 1;
        S_SweepMeans(&n, &one, col.data());
        const double total = -col[0] * n;
        if (n == 256) EXPECT_EQ(total, plain);
        else EXPECT_NEAR(total, plain, 2 * std::nextafter(std::fabs(plain), INFINITY) - 2 * std::fabs(plain));
    }
}

TEST_F(Robust, IncludeMarksNaOverNaN) {
    // column 0 complete, column 1 one NaN, column 2 one NA
    const double na = na_value();
    var1_out o = var1({1, 2, 3, 4, dNaN, 1, 2, 2, 5, 3, na, 1}, 4, 3, NA_TREAT_INCLUDE);
    EXPECT_EQ(o.nacode, NA_TREAT_INCLUDE);
    const int want[9] = {NA_CODE_NONE, NA_CODE_NAN, NA_CODE_NA, NA_CODE_NAN, NA_CODE_NAN,
                         NA_CODE_NA,   NA_CODE_NA,  NA_CODE_NA, NA_CODE_NA};
    for (int k = 0; k < 9; k++) EXPECT_EQ(na_code(o.result[k]), want[k]) << k;
    EXPECT_DOUBLE_EQ(o.result[0], 5);
    // Centred in place, missing values as +0, the column sums in front.
    EXPECT_EQ(o.x[4], 0.0);
    EXPECT_FALSE(std::signbit(o.x[4]));
    EXPECT_DOUBLE_EQ(o.x[5], 1 - 5.0 / 3);
    EXPECT_EQ(o.x[0], 0);    // the sum of column 0's deviations
    EXPECT_EQ(o.x[3], 1.5);  // column 0, row 3: not a sum slot
}

TEST_F(Robust, AColumnWithNothingPresent) {
    const double na = na_value();
    var1_out o = var1({1, 2, 4, na, na, na}, 3, 2, NA_TREAT_AVAILABLE);
    EXPECT_EQ(o.counts, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(o.pairs, (std::vector<int32_t>{3, 0, 0, 0}));
    EXPECT_NEAR(o.result[0], 14.0 / 3, 1e-15);
    for (int k : {1, 2, 3}) EXPECT_EQ(na_code(o.result[k]), NA_CODE_NA) << k;
    // n = 0: nothing missing, complete, all zero.
    var1_out e = var1({}, 0, 2, NA_TREAT_AVAILABLE);
    EXPECT_EQ(e.nacode, NA_TREAT_NONE);
    EXPECT_EQ(e.counts, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(e.result, (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(Robust, PairCountsAgreeWithCountingRows) {
    // Columns sharing missing rows take the shortcut; it must give what
    // counting gives.  Column 0 is complete; 1 and 3 miss rows 2 and 5; 2
    // and 4 miss other rows.
    const int32_t n = 7, p = 5;
    const double na = na_value();
    std::vector<double> x(n * p, 1.0);
    for (int r : {2, 5}) x[r + 1 * n] = x[r + 3 * n] = na;
    x[0 + 2 * n] = dNaN;
    x[2 + 2 * n] = na;
    x[2 + 4 * n] = x[6 + 4 * n] = na;
    std::vector<int32_t> counts(p), pairs(p * p);
    S_PairwiseNotmissing1_NA(&n, &p, x.data(), counts.data(), pairs.data());
    for (int i = 0; i < p; i++)
        for (int j = 0; j < p; j++) {
            int want = 0;
            for (int r = 0; r < n; r++) want += na_code(x[r + i * n]) == 0 && na_code(x[r + j * n]) == 0;
            EXPECT_EQ(pairs[i + j * p], want) << i << "," << j;
        }
}

TEST_F(Robust, CodesAndFailuresAreReported) {
    const double na = na_value();
    EXPECT_EQ(error_of(ev, [&] { var1({1, 2}, 2, 1, 4); }),
              "Value of nacode 4 is not one of legal values (0, 1, 2, 3)");
    EXPECT_EQ(error_of(ev, [&] { var1({1, 2}, 2, 1, -1); }),
              "Value of nacode -1 is not one of legal values (0, 1, 2, 3)");
    EXPECT_EQ(error_of(ev, [&] { var1({1, na, dNaN, 3}, 2, 2, NA_TREAT_FAIL); }),
              "There are 2 missing value(s) in x and/or y passed to cor or var with na.method=\"fail\".  "
              "See the help file for other options for handling missing values.");
    int32_t n = 2, p = 1, q = 1, code = NA_TREAT_FAIL, c1, c2, pr;
    double x[] = {1, 2}, y[] = {na, 3}, r;
    EXPECT_EQ(error_of(ev, [&] { S_Var2_NA(&n, &p, x, &q, y, &code, &c1, &c2, &pr, &r); }),
              "There are 1 missing value(s) in x and/or y passed to cor or var with na.method=\"fail\".  "
              "See the help file for other options for handling missing values.");
    // A short vector stops at the interface, before the routine runs.
    s_object *args[] = {
        alcvec(S_MODE_INT, 1, ev), alcvec(S_MODE_INT, 1, ev),   alcvec(S_MODE_DOUBLE, 5, ev),
        alcvec(S_MODE_INT, 1, ev), alcvec(S_MODE_INT, 2, ev),   alcvec(S_MODE_INT, 4, ev),
        alcvec(S_MODE_DOUBLE, 4, ev)};
    args[0]->value.Long[0] = 3;
    args[1]->value.Long[0] = 2;
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("S_Var1_NA", args, 7, ev); }),
              "subroutine S_Var1_NA: argument 3 (x) has 5 elements; n*p needs 6");
}

TEST_F(Robust, InnerProductsAndDistances) {
    const int32_t n = 3, p = 2;
    const double x[] = {1, 2, 3, 0, 1, -1};
    double r[4];
    S_cov_inner_prod(x, &n, &p, r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{14, -1, -1, 2}));
    // ainv = [[2, 1], [1, 1]]: d = z' A z with z = row - (1, 0); the upper
    // triangle holds a value that must not be read.
    const double ainv[] = {2, 1, 99, 1}, centre[] = {1, 0};
    const int32_t skip[] = {0, -1, 0};
    double z[2], d[3] = {-5, -5, -5};
    mahala_(x, centre, ainv, &n, &p, skip, z, d);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], -5);                    // skipped rows are not written
    EXPECT_EQ(d[2], 2 * 4 + 2 * 2 * -1 + 1);  // z = (2, -1)
}

// ---- location ------------------------------------------------------------------

struct loc_out {
    double t, fval, dt;
    int32_t iter[2];
};

loc_out location(const std::vector<double> &x, const std::vector<double> &w, int32_t psi, double c,
                 int32_t maxit = 100, double xtol = 1e-14) {
    loc_out o{};
    const int32_t n = static_cast<int32_t>(x.size());
    const double ftol = 0, eps = DBL_EPSILON;
    S_location_m(&n, x.data(), w.data(), &psi, &c, &ftol, &xtol, &maxit, &o.t, &o.fval, &o.dt, o.iter, &eps);
    return o;
}

TEST_F(Robust, PsiFunctions) {
    struct { double x, c, huber, bisq; } cases[] = {
        {0.5, 1, 0.5, 0.5 * 0.75 * 0.75},
        {-2, 1, -1, 0},
        {1.5, 1.5, 1.5, 0},  // |x| = c: the capped branch, which is x
        {1, 2, 1, 0.5 * 0.75 * 0.75},
        {1, 0, DBL_MAX, DBL_MAX},
        {1, -1, DBL_MAX, DBL_MAX},
        {1, dNaN, DBL_MAX, DBL_MAX},
        {1e300, 1e-10, 1e-10, DBL_MAX},  // x/c would overflow
    };
    for (auto &k : cases) {
        EXPECT_DOUBLE_EQ(S_huber_loc(&k.x, &k.c), k.huber) << k.x << " " << k.c;
        EXPECT_DOUBLE_EQ(S_bisq_loc(&k.x, &k.c), k.bisq) << k.x << " " << k.c;
    }
}

TEST_F(Robust, LocationRootsMatchBrent) {
    auto g = golden();
    ASSERT_FALSE(g.empty());
    for (int k = 0; k < 4; k++) {
        const std::vector<double> &v = g["loc_" + std::to_string(k)];
        const size_t n = static_cast<size_t>(v[0]);
        std::vector<double> x(v.begin() + 1, v.begin() + 1 + n), w(v.begin() + 1 + n, v.begin() + 1 + 2 * n);
        loc_out o = location(x, w, static_cast<int32_t>(v[2 * n + 1]), v[2 * n + 2]);
        EXPECT_NEAR(o.t, v[2 * n + 3], 1e-9) << k;
        EXPECT_GT(o.iter[1], 0) << k;
        // A second solve starts afresh and ends where the first did.
        EXPECT_EQ(location(x, w, static_cast<int32_t>(v[2 * n + 1]), v[2 * n + 2]).t, o.t);
    }
}

TEST_F(Robust, LocationEdges) {
    loc_out z = location({0, 0, 0}, {1, 1, 1}, PSI_HUBER, 1.45);
    EXPECT_EQ(z.t, 0);
    EXPECT_EQ(z.dt, -99);
    EXPECT_EQ(z.iter[0], 1);
    EXPECT_EQ(z.iter[1], 0);
    // maxit 1 is taken as 2: the search stops after F(0) and F(0.2).
    loc_out m = location({1, 2, 3}, {1, 1, 1}, PSI_HUBER, 1.45, 1);
    EXPECT_EQ(m.iter[0], 2);
    EXPECT_EQ(m.iter[1], 0);
    EXPECT_DOUBLE_EQ(m.t, 0.2);
    EXPECT_DOUBLE_EQ(m.fval, 0.8 + 1.45 + 1.45);
    // Every value beyond c under the bisquare: F(0) = 0 at once.
    loc_out b = location({-9, 8, 10}, {1, 1, 1}, PSI_BISQUARE, 5);
    EXPECT_EQ(b.t, 0);
    EXPECT_EQ(b.dt, -99);
    // The stopped zero finder of one solve leaves the next alone.
    // F(0) > 0 > F(0.2): bracketed at the second evaluation, then three
    // zero-finder steps, the last of which stops at the limit.
    const std::vector<double> x = {0.1, 0.15, 0.12, -0.05}, w = {1, 1, 1, 1};
    const double alone = location(x, w, PSI_BISQUARE, 5).t;
    loc_out stopped = location(x, w, PSI_BISQUARE, 5, 3);
    EXPECT_EQ(stopped.iter[0], 4);
    EXPECT_EQ(stopped.iter[1], 3);
    EXPECT_NE(stopped.t, alone);
    EXPECT_EQ(location(x, w, PSI_BISQUARE, 5).t, alone);
    EXPECT_EQ(error_of(ev, [&] { location({1}, {1}, 3, 1); }),
              "S_location_m: psi code 3 is not 1 (Huber) or 2 (bisquare)");
}

}  // namespace
