// The seasonal adjustment's shared routines: the median smoothers against
// golden/sabl.txt (golden/make_sabl.py, numpy brute force), the sorts,
// weights, lines and robustness weights at their edge cases, and the
// decomposition recovering a line plus a fixed seasonal pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "layer_fixture.h"
#include "stats/timeseries/sabl.h"

namespace {

using kelb_test::LayerTest;

// Tests the seasonal adjustment from its small parts up to the full decomposition, then its
// calendar and power transformation. The routines take pointers and write into arrays the caller
// has sized, and positions and ranks passed to them count from 1. Two pieces of state outlive a
// call: the status, which a test sets back to 0 after provoking a failure it checks, and the work
// space, whose record count should be the same before and after a call. Reference values are read
// by key from text files, one key followed by its numbers on a line.
std::map<std::string, std::vector<float>> golden() {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/sabl.txt");
    std::map<std::string, std::vector<float>> g;
    std::string line, key, tok;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls >> key;
        while (ls >> tok) g[key].push_back(std::strtof(tok.c_str(), nullptr));
    }
    return g;
}

// Asks jstkst_ for its item 1. A test takes the count before and after a call, and a difference
// means that work space was not given back.
int32_t live_records() {
    const int32_t one = 1;
    return jstkst_(&one);
}

class Sabl : public LayerTest {};

TEST_F(Sabl, SortsMediansAndNormalPair) {
    float x[] = {3, 1, 2};
    int32_t n = 3, ind[3];
    // The sort is in place, and ind receives the old position of each sorted value: the 1 came
    // from position 2, the 2 from 3 and the 3 from 1.
    bsorti_(x, &n, ind);
    EXPECT_EQ(std::vector<float>(x, x + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<int32_t>(ind, ind + 3), (std::vector<int32_t>{2, 3, 1}));

    // A long vector with ties, sorted fully and partially at its quartiles.
    std::vector<float> v(1000), full;
    // 601 is prime and does not divide 7919, so the first 601 values are all different and the
    // other 399 repeat earlier ones.
    for (int i = 0; i < 1000; i++) v[i] = static_cast<float>((i * 7919) % 601);
    full = v;
    std::vector<int32_t> order(1000);
    int32_t big = 1000;
    bsorti_(full.data(), &big, order.data());
    for (int i = 1; i < 1000; i++) ASSERT_LE(full[i - 1], full[i]);
    // Checking through the order array accepts tied values in either order, but not an index that
    // points at a different value.
    for (int i = 0; i < 1000; i++) ASSERT_EQ(full[i], v[order[i] - 1]);
    std::vector<float> part = v;
    const int32_t ranks[] = {250, 500, 750}, nr = 3;
    // A partial sort puts just the requested ranks in their final places. Around them it only
    // promises that nothing before is larger and nothing after is smaller.
    sortx_(part.data(), &big, ranks, &nr);
    for (int32_t r : ranks) {
        EXPECT_EQ(part[r - 1], full[r - 1]);
        for (int i = 0; i < r - 1; i++) ASSERT_LE(part[i], part[r - 1]);
        for (int i = r; i < 1000; i++) ASSERT_GE(part[i], part[r - 1]);
    }
    float down[] = {5, 4, 3, 2, 1};
    // Ranks 2 and 3 also fix rank 1, since a single value is left in front of them. The last two
    // may come in either order, so only their sum, 4 + 5, is tested.
    const int32_t two[] = {2, 3}, ntwo = 2;
    int32_t five = 5;
    sortx_(down, &five, two, &ntwo);
    EXPECT_EQ(down[0], 1);
    EXPECT_EQ(down[1], 2);
    EXPECT_EQ(down[2], 3);
    EXPECT_EQ(down[3] + down[4], 9);

    float even[] = {1, 2, 3, 10}, odd[] = {1, 2, 10};
    int32_t four = 4;
    EXPECT_FLOAT_EQ(xmed_(even, &four), 2.5f);
    EXPECT_FLOAT_EQ(xmed_(odd, &n), 2.0f);

    float a = 0, b = 1, h = 0.25f, seq[5];
    // Both ends are included, so the output needs (1 - 0) / 0.25 + 1 = 5 places. Multiples of 0.25
    // are exact in a float, which allows the equality test.
    rvec_(&a, &b, &h, seq);
    EXPECT_EQ(std::vector<float>(seq, seq + 5), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));

    // The true normal quantile at 1e-12 is near -7.03, so the -6.41 expected below is a floor on
    // the result and not an approximation.
    float p = 0.975f, q = 1.959964f, tiny = 1e-12f;
    EXPECT_NEAR(bqnorm_(&p), 1.95996f, 2e-5);
    EXPECT_NEAR(bpnorm_(&q), 0.975f, 2e-6);
    EXPECT_FLOAT_EQ(bqnorm_(&tiny), -6.41f);
    float z;
    EXPECT_EQ(zrol_(&z), std::ldexp(1.0f, -122));
}

// An error in the middle of a stage gives back the work space it held: the
// back-transformation of the revisions fails after four work vectors and
// several decompositions.
TEST_F(Sabl, AnErrorGivesTheWorkSpaceBack) {
    std::vector<float> x(84);
    // The values lie between 99 and 101 and the power is 0. The power test below shows ptri_
    // refusing 90 at that power, because exp(90) is beyond the float range.
    for (int t = 0; t < 84; t++) x[t] = 100 + std::sin(0.5f * t);
    const int32_t m1 = 1, y1 = 1990, m2 = 12, y2 = 1996, np = 12, tw = 11, sw = 15, ry = 1996;
    const float log = 0;
    int32_t kind = 1;
    std::vector<float> rev(12);
    const int32_t before = live_records();
    EXPECT_NE(kelb_test::error_of(ev, [&] { rev_(x.data(), &m1, &y1, &m2, &y2, &np, &tw, &sw, &log, &ry, &kind, rev.data()); }),
              "(no error)");
    // The status stays set after the error has been caught, so it is read here and cleared at the
    // end for the tests that follow.
    EXPECT_EQ(sabl_status(), 2);
    EXPECT_EQ(live_records(), before);
    sabl_status() = 0;
}

TEST_F(Sabl, NaNsAreRefusedBySort0) {
    float x[] = {1, NAN, 2};
    int32_t n = 3;
    // The run time's error line goes to the error output; the call ends.
    EXPECT_NE(kelb_test::error_of(ev, [&] { sort0_(x, &n); }), "(no error)");
}

TEST_F(Sabl, WeightsAndWeightedMedians) {
    float w5[5], w4[4];
    int32_t five = 5, four = 4;
    biswt_(&five, w5);
    biswt_(&four, w4);
    // The weights are (1 - (d/h)^2)^2 at distance d from the centre. For five, h is 3: d = 1 gives
    // (8/9)^2 = 0.790123 and d = 2 gives (5/9)^2 = 0.308642. For four, the centre is the second
    // entry and h is 2, so d = 1 gives 0.5625 and the last entry, at d = 2, gets 0.
    const float e5[] = {0.308642f, 0.790123f, 1, 0.790123f, 0.308642f}, e4[] = {0.5625f, 1, 0.5625f, 0};
    for (int i = 0; i < 5; i++) EXPECT_NEAR(w5[i], e5[i], 1e-6) << i;
    for (int i = 0; i < 4; i++) EXPECT_NEAR(w4[i], e4[i], 1e-6) << i;

    float x3[] = {1, 2, 10}, x4[] = {1, 2, 3, 10}, ones[] = {1, 1, 1, 1};
    int32_t ord[] = {1, 2, 3, 4}, k3 = 3;
    // The expected values fit an interpolated median, not the plain one. With unit weights, {1, 2,
    // 10} has midpoint 1.5 at cumulative weight 1 and midpoint 6 at weight 2; half the total is
    // 1.5, halfway between them, which gives 3.75. For four values half the total is 2, which
    // falls on the midpoint of 2 and 3.
    float h3 = 1.5f, h4 = 2;
    EXPECT_FLOAT_EQ(athaf_(x3, ones, ord, &h3, &k3), 3.75f);
    EXPECT_FLOAT_EQ(athaf_(x4, ones, ord, &h4, &four), 2.5f);

    auto g = golden();
    std::vector<float> &x = g["x"], &w = g["w"];
    // Takes prefixes of growing length. Only the copy is sorted, because athaf_ gets the values
    // and weights in their original order together with the sorting order; sorting x itself would
    // part the values from their weights.
    for (int32_t m = 1; m <= 40; m++) {
        std::vector<float> copy(x.begin(), x.begin() + m);
        std::vector<int32_t> order(m);
        bsorti_(copy.data(), &m, order.data());
        float half = 0;
        for (int i = 0; i < m; i++) half += w[i];
        half /= 2;
        EXPECT_NEAR(athaf_(x.data(), w.data(), order.data(), &half, &m), g["wmed"][m - 1], 1e-5) << m;
    }
}

TEST_F(Sabl, RunningMediansAndResistantLines) {
    auto g = golden();
    std::vector<float> &x = g["x"];
    int32_t n = static_cast<int32_t>(x.size());
    const int32_t before = live_records();
    // Even and odd widths are both covered. The reference row sets the length of the output.
    for (int32_t k : {5, 6, 40, 55}) {
        const std::vector<float> &want = g["dmm" + std::to_string(k)];
        std::vector<float> y(want.size());
        dmm_(x.data(), &n, &k, y.data());
        for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(y[i], want[i], 1e-6) << k << " " << i;
    }
    // The repeated-median line over nine points, scale 6, at every position.
    std::vector<float> w(11);
    int32_t nine = 9, eleven = 11;
    for (int32_t t = 1; t <= 9; t++) {
        // The eleven weights are centred on index 5. With scale 6 the ends, at distance 5, still
        // have a small positive weight.
        for (int q = 0; q < 11; q++) w[q] = bisquare(std::labs(q - 5), 6);
        EXPECT_NEAR(segl_(x.data(), &nine, &eleven, w.data(), &t), g["segl"][t - 1], 1e-5) << t;
    }
    // Points on a rising line give the line, inside the points and beyond.
    float line[7];
    for (int i = 0; i < 7; i++) line[i] = 2 + 0.5f * (i + 1);
    // Position 9 is two places past the last of the seven points, where the line reaches 6.5. The
    // points lie exactly on a line, so weights left over from the width of eleven do not change
    // the answer.
    int32_t seven = 7, t = 9, width = 9;
    EXPECT_NEAR(segl_(line, &seven, &width, w.data(), &t), 2 + 0.5f * 9, 1e-5);
    // dwmm with n < k: every value a resistant line over all points.
    std::vector<float> y(12), twelve_w(15);
    int32_t twelve = 12, fifteen = 15, endline = 1;
    biswt_(&fifteen, twelve_w.data());
    std::vector<float> ramp(12);
    for (int i = 0; i < 12; i++) ramp[i] = 3 * (i + 1) - 1;
    dwmm_(ramp.data(), &twelve, &fifteen, twelve_w.data(), &endline, y.data());
    for (int i = 0; i < 12; i++) EXPECT_NEAR(y[i], ramp[i], 1e-4) << i;
    EXPECT_EQ(live_records(), before);
}

TEST_F(Sabl, LocalLinesAndRobustnessWeights) {
    // At position 0 the weighted line through points 1..7 with the bisquare
    // weights about point 1 (scale 7); local means give the value at 1.
    float y[] = {1, 4, 2, 8, 5, 7, 3, 6, 9};
    int32_t n = 9, k = 7, zero = 0, one = 1, plain = 0;
    float w[7], out, mean1;
    biswt_(&k, w);
    dwls_(y, &n, &k, w, &zero, &zero, &plain, nullptr, nullptr, &one, &out);
    // The reference solves the weighted normal equations in double precision. The abscissae are
    // the positions 1 to 7, so the intercept is the value of the line at position 0.
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int p = 1; p <= 7; p++) {
        const double v = bisquare(p - 1, 7);
        sw += v, sx += v * p, sy += v * y[p - 1], sxx += v * p * p, sxy += v * p * y[p - 1];
    }
    const double slope = (sw * sxy - sx * sy) / (sw * sxx - sx * sx), level = (sy - slope * sx) / sw;
    EXPECT_NEAR(out, level, 1e-5);
    dwls_(y, &n, &k, w, &zero, &zero, &plain, nullptr, nullptr, &zero, &out);
    dwls_(y, &n, &k, w, &one, &one, &plain, nullptr, nullptr, &zero, &mean1);
    EXPECT_FLOAT_EQ(out, mean1);
    int32_t five = 5, four = 4;
    // A range from 5 to 4 is empty, so the output must keep the marker put there beforehand.
    out = -99;
    dwls_(y, &n, &k, w, &five, &four, &plain, nullptr, nullptr, &one, &out);
    EXPECT_EQ(out, -99);

    // With all abscissae equal their spread is 0 and no slope can be formed; the weights come back
    // unchanged.
    float x[] = {2, 2, 2}, v[] = {0.2f, 0.3f, 0.5f}, u[3];
    int32_t three = 3, t = 5;
    linew_(x, v, &three, &t, u);
    EXPECT_EQ(std::vector<float>(u, u + 3), std::vector<float>(v, v + 3));

    // Unit residuals but for one at three and one at six times the scale.
    std::vector<float> r(31, 1.0f), rw(31), zeros(31, 0.0f);
    r[10] = 3, r[20] = 6;
    int32_t m = 31;
    drwt_(r.data(), &m, &k, w, rw.data());
    // The local median of the absolute residuals is 1, and the expected weights are bisquare with
    // six times that as scale: 3 gives (1 - 1/4)^2 = 0.5625, 6 gives 0 and 1 gives (1 - 1/36)^2.
    EXPECT_NEAR(rw[10], 0.5625f, 1e-6);
    EXPECT_EQ(rw[20], 0);
    EXPECT_NEAR(rw[0], std::pow(1 - 1.0 / 36, 2), 1e-6);
    // With residuals that are all 0 the scale is 0 too, and the expected weights are then 0, not
    // 1.
    drwt_(zeros.data(), &m, &k, w, rw.data());
    for (float a : rw) EXPECT_EQ(a, 0);
}

TEST_F(Sabl, DecompositionRecoversLineAndPattern) {
    const int32_t np = 12, n = 120;
    // The twelve values sum to 0. Otherwise their mean could move into the trend, and neither part
    // would be recovered as it was put in.
    const float pattern[12] = {3, 1, -2, -4, -1, 0, 2, 5, 1, -3, -1, -1};
    std::vector<float> x(n), trend(n), seasonal(n), irregular(n), weights(n);
    for (int t = 0; t < n; t++) x[t] = 100 + 0.5f * t + pattern[t % 12];
    int32_t tw = 11, sw = 15, niter = 0;
    const int32_t before = live_records();
    dcom_(x.data(), &n, &np, &tw, &sw, &niter, trend.data(), seasonal.data(), irregular.data(), weights.data());
    EXPECT_EQ(live_records(), before);
    for (int t = 0; t < n; t++) {
        EXPECT_NEAR(trend[t], 100 + 0.5f * t, 1e-4 * (100 + 0.5 * t)) << t;
        EXPECT_NEAR(seasonal[t], pattern[t % 12], 1e-4 * 100) << t;
        EXPECT_NEAR(trend[t] + seasonal[t] + irregular[t], x[t], 1e-6 * std::fabs(x[t])) << t;
    }
    // The projection of the next cycle starts with the season after the end.
    float p[12];
    int32_t thirty = 30;
    // The 30 values kept end at index 29, so the projection begins with pattern[30 % 12], the
    // seventh season, whose value is 2.
    std::vector<float> s30(seasonal.begin(), seasonal.begin() + 30);
    dpse_(s30.data(), &thirty, &np, &sw, p);
    for (int k = 0; k < 12; k++) EXPECT_NEAR(p[k], pattern[(30 + k) % 12], 1e-3) << k;

    // A constant series: the constant as trend, nothing else.
    std::vector<float> c(36, 7.5f);
    int32_t n36 = 36;
    dcom_(c.data(), &n36, &np, &tw, &sw, &niter, trend.data(), seasonal.data(), irregular.data(), weights.data());
    for (int t = 0; t < 36; t++) {
        EXPECT_NEAR(trend[t], 7.5f, 2e-5);
        EXPECT_NEAR(seasonal[t], 0, 1e-5);
        EXPECT_NEAR(irregular[t], 0, 1e-5);
    }
    // The 36 values accepted above are three full cycles of 12; one value fewer is refused.
    int32_t n35 = 35;
    EXPECT_NE(kelb_test::error_of(ev, [&] {
                  dcom_(c.data(), &n35, &np, &tw, &sw, &niter, trend.data(), seasonal.data(),
                        irregular.data(), weights.data());
              }),
              "(no error)");
    EXPECT_EQ(live_records(), before);
}

// Keeps the lines whose key equals kind and drops the key, so column 0 is the first number after
// it.
std::vector<std::vector<int>> calendar_rows(const char *kind) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/tests/unit/stats/timeseries/golden/sabl_calendar.txt");
    std::vector<std::vector<int>> rows;
    std::string line, key;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls >> key;
        if (key != kind) continue;
        std::vector<int> row;
        int v;
        while (ls >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(Sabl, CalendarArithmeticOfEveryYear) {
    auto years = calendar_rows("year");
    ASSERT_EQ(years.size(), 3417u);
    for (const auto &r : years) {
        int32_t y = r[0], jan = 1, mar = 3, one = 1, month, day;
        // Column 1 is the weekday of 1 January and column 2 that of 1 March. Testing both sides of
        // the end of February shows up a misplaced leap day. The assertions stop at the first bad
        // year instead of reporting thousands.
        ASSERT_EQ(mdow_(&y, &jan, &one), r[1]) << y;
        ASSERT_EQ(mdow_(&y, &mar, &one), r[2]) << y;
        ASSERT_EQ(mleap_(&y), r[3]) << y;
        meast_(&y, &month, &day);
        ASSERT_EQ(month, r[4]) << y;
        ASSERT_EQ(day, r[5]) << y;
    }
    // For 1582 the routine answers day 0, which is no date, instead of raising an error. The error
    // for such a year comes from cday_, as the next test shows.
    int32_t early = 1582, month, day;
    meast_(&early, &month, &day);
    EXPECT_EQ(month, 4);
    EXPECT_EQ(day, 0);
}

TEST_F(Sabl, CalendarRegressors) {
    // Without holidays the rows are the weekday counts over the month length.
    auto months = calendar_rows("month");
    const int32_t n = static_cast<int32_t>(months.size()), m1 = 1, y1 = 1999, m2 = 12, y2 = 2001, no = 0;
    const float none[7] = {0, 0, 0, 0, 0, 0, 0};
    float p = 1;
    std::vector<float> X(7 * n);
    cday_(&m1, &y1, &m2, &y2, &no, none, &p, X.data(), &n);
    // X is stored by columns, with one row per month. In the table column 2 is the length of the
    // month and columns 3 to 9 are the weekday counts, so five Mondays in 31 days become 5 *
    // 30.4375 / 31, about 4.909.
    for (int32_t i = 0; i < n; i++)
        for (int j = 0; j < 7; j++)
            EXPECT_NEAR(X[i + j * n], months[i][3 + j] * 30.4375f / months[i][2], 1e-5) << i << " " << j;

    // Counts run from Monday to Sunday, with an eighth entry when Easter is asked for. Easter 2024
    // fell on 31 March, so that Sunday moves out of the seventh count, 5 to 4, and into the
    // eighth. In December 2021 a weight of -1 on the first holiday takes Saturday from 4 to 3.
    struct row {
        int32_t month, year, easter;
        float weights0;
        std::vector<float> counts;
        float days;
    } rows[] = {
        {3, 2024, 0, 0, {4, 4, 4, 4, 5, 5, 5}, 31},
        {3, 2024, 1, 0, {4, 4, 4, 4, 5, 5, 4, 1}, 31},
        {12, 2021, 0, -1, {4, 4, 5, 5, 5, 3, 4}, 31},
    };
    for (const row &c : rows) {
        // The eighth place is prefilled with -1 and compared only in the row that asks for Easter.
        std::vector<float> hw(7, 0.0f), out(8, -1.0f);
        hw[0] = c.weights0;
        const int32_t one = 1;
        cday_(&c.month, &c.year, &c.month, &c.year, &c.easter, hw.data(), &p, out.data(), &one);
        for (size_t j = 0; j < c.counts.size(); j++)
            EXPECT_NEAR(out[j], c.counts[j] * 30.4375f / c.days, 1e-5) << c.month << " " << c.year << " " << j;
    }
    // Easter outside the years of its rule is refused.
    const int32_t with_easter = 1, jan = 1, early = 1582;
    std::vector<float> out(8);
    const int32_t one = 1;
    EXPECT_NE(kelb_test::error_of(ev, [&] { cday_(&jan, &early, &jan, &early, &with_easter, none, &p, out.data(), &one); }),
              "(no error)");
    EXPECT_EQ(sabl_status(), 2);
    sabl_status() = 0;
    // Veterans Day in 1975 takes a Monday off October, not November.
    const float veterans[7] = {0, 0, 0, 0, 0, 1, 0};
    std::vector<float> two(14);
    // Two months make two rows, so the first two entries of the output are the Monday column,
    // October and then November.
    const int32_t oct = 10, nov = 11, year = 1975, rows2 = 2;
    cday_(&oct, &year, &nov, &year, &no, veterans, &p, two.data(), &rows2);
    EXPECT_NEAR(two[0], 3 * 30.4375f / 31, 1e-5);  // October 1975 has four Mondays
    EXPECT_NEAR(two[1], 4 * 30.4375f / 30, 1e-5);  // November 1975 has four
}

TEST_F(Sabl, PowerTransformationAndItsPieces) {
    float x[] = {4, 0, 9}, y[3], half = 0.5f, log = 0;
    int32_t three = 3;
    ptr_(x, &three, &half, y);
    EXPECT_EQ(std::vector<float>(y, y + 3), (std::vector<float>{2, 0, 3}));
    // The power is both input and output: a 0 in the data has no logarithm, so the routine sets
    // the power to 1 and copies the data. The warning check therefore uses a variable of its own,
    // which leaves log at 0 for the call after it.
    float again = 0;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { ptr_(x, &three, &again, y); }),
              "Warning: data cannot be transformed. powout = 1 (in ptr)");
    ptr_(x, &three, &log, y);
    EXPECT_EQ(log, 1);
    EXPECT_EQ(sabl_status(), 3);
    EXPECT_EQ(std::vector<float>(y, y + 3), std::vector<float>(x, x + 3));
    sabl_status() = 0;
    // For a negative power the result changes sign, which keeps larger positive values larger:
    // with power -1, -2 becomes 0.5 and 4 becomes -0.25. ptri_ undoes both steps.
    float inv[] = {-2, 4}, minus = -1, back[2];
    int32_t two = 2;
    ptr_(inv, &two, &minus, y);
    EXPECT_FLOAT_EQ(y[0], 0.5f);
    EXPECT_FLOAT_EQ(y[1], -0.25f);
    ptri_(y, &two, &minus, back);
    EXPECT_FLOAT_EQ(back[0], -2);
    EXPECT_FLOAT_EQ(back[1], 4);
    // The inverse of the logarithm at 90 is about 1.2e39, above the largest float of about 3.4e38,
    // so it has to fail rather than return infinity.
    float big = 90, zero = 0;
    int32_t one = 1;
    EXPECT_NE(kelb_test::error_of(ev, [&] { ptri_(&big, &one, &zero, y); }), "(no error)");
    EXPECT_EQ(sabl_status(), 2);
    sabl_status() = 0;

    float ten[10];
    for (int i = 0; i < 10; i++) ten[i] = static_cast<float>(i + 1);
    int32_t n10 = 10;
    float quarter = 0.25f;
    // The values 1 to 10 are symmetric about 5.5, so the result does not depend on how a quarter
    // of ten, 2.5 values, is cut from each end.
    EXPECT_FLOAT_EQ(trmn_(ten, &n10, &quarter), 5.5f);
    float a, b, r, constant[] = {2, 2, 2};
    // One point fixes no slope, and the expected answer is the line with intercept 0, slope 1 and
    // correlation 1. A constant y over three points gives slope and correlation 0 instead.
    line_(ten, ten, &one, &a, &b, &r);
    EXPECT_EQ(std::vector<float>({a, b, r}), (std::vector<float>{0, 1, 1}));
    line_(ten, constant, &three, &a, &b, &r);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(r, 0);
}

TEST_F(Sabl, PowerChoice) {
    // Seasonal swings proportional to the level want the logarithm; swings
    // of a fixed size want no transformation.
    const int32_t np = 12, n = 144;
    std::vector<float> multiplicative(n), additive(n);
    for (int t = 0; t < n; t++) {
        // The level grows from 10 to about 175 and the swing with it, while the additive series
        // keeps a swing of 3. Both series stay above 0, so every power in the list can be applied,
        // the logarithm included. The small cosine terms supply a repeatable irregular part
        // without random numbers.
        const float level = 10 * std::exp(0.02f * t), season = std::sin(2 * 3.14159265f * t / 12);
        multiplicative[t] = level * (1 + 0.3f * season) * (1 + 0.01f * std::cos(1.7f * t * t));
        additive[t] = 10 + 0.3f * t + 3 * season + 0.05f * std::cos(1.7f * t * t);
    }
    const float powers[] = {-1, -0.5f, -0.25f, 0, 0.25f, 0.5f, 1};
    int32_t seven = 7;
    float crit[7], chosen = -9;
    pfit_(multiplicative.data(), &n, &np, powers, &seven, crit, &chosen);
    EXPECT_EQ(chosen, 0);
    pfit_(additive.data(), &n, &np, powers, &seven, crit, &chosen);
    EXPECT_EQ(chosen, 1);
    // The same power twice must give the same criterion, so nothing may carry over from the first
    // trial to the second.
    const float same[] = {1, 1};
    int32_t two = 2;
    pfit_(additive.data(), &n, &np, same, &two, crit, &chosen);
    EXPECT_EQ(crit[0], crit[1]);
    EXPECT_EQ(chosen, 1);
}

}  // namespace
