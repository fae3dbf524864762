// The time-base routines: the regularity test, the times and windows of a
// regular series, and the tolerant and exact intersections and unions, on
// cases worked by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stats/timeseries/time_base.h"

namespace {

// These tests call each time-base routine through pointers and compare the results with cases
// worked by hand. Most arguments carry data both ways: a count of series comes back as a count of
// times, and the time or parameter array is overwritten with the answer. Inputs are therefore
// rebuilt or copied before a second call. Several series lie back to back in one array, and index
// results count from 1.
struct rate {
    double step, freq;
};

// Both results start at -1, so an output left unwritten cannot pass for the 0, 0 that marks an
// irregular or single-time series.
rate regularity(std::vector<double> t, double eps) {
    int32_t n = static_cast<int32_t>(t.size());
    rate r{-1, -1};
    S_is_rts(&n, t.data(), &r.step, &r.freq, &eps);
    return r;
}

TEST(TimeBase, RegularityTest) {
    std::vector<double> monthly;
    for (int i = 0; i < 24; i++) monthly.push_back(1990 + i / 12.0);
    struct row {
        std::vector<double> times;
        double step, freq;
    } rows[] = {
        {{1990}, 0, 0},
        {monthly, 1.0 / 12, 12},
        {{1, 2, 3, 5}, 0, 0},
        {{3, 5, 7, 9}, 2, 0.5},
        {{0, 0.4, 0.8, 1.2}, 0.4, 2.5},
    };
    for (const row &r : rows) {
        rate got = regularity(r.times, 1e-5);
        EXPECT_DOUBLE_EQ(got.step, r.step) << r.times.size();
        EXPECT_DOUBLE_EQ(got.freq, r.freq) << r.times.size();
    }
    // The loop's EXPECT_DOUBLE_EQ allows a few units in the last place; this check allows none.
    EXPECT_EQ(regularity(monthly, 1e-5).step, 1.0 / 12);  // exactly, not the mean step
}

TEST(TimeBase, RegularTimesAndWindows) {
    double tsp[3] = {1990, 1.0 / 12, 12};
    int32_t n = 25;
    std::vector<double> t(25);
    S_time_rts(&n, tsp, t.data());
    // Compared exactly: adding 1/12 over and over could drift, but whole years must come out as
    // whole numbers.
    EXPECT_EQ(t[12], 1991.0);
    EXPECT_EQ(t[24], 1992.0);
    EXPECT_EQ(t[13], 1991.0 + 1.0 / 12);

    double eps = 1e-5;
    struct row {
        double start, end;
        // New start, then the first and last positions kept. For 1990.26 to 1990.49 the start
        // moves up to position 5 (1990 + 4/12) and the end up to position 7 (1990.5).
        double out[3];
    } rows[] = {
        {1990.25, 1990.5, {1990.25, 4, 7}},
        {1990.26, 1990.49, {1990 + 4.0 / 12, 5, 7}},  // the end between grid times: the later one
        {1980, 1990.1, {1990, 1, 3}},
        {1993, 1994, {1990, 0, 12}},                   // after the last time: entry 2 is 0
        {1991.5, 1999, {1991.5, 19, 25}},
    };
    for (const row &r : rows) {
        // The call replaces start, step and frequency in d with the window, so each row needs a
        // fresh copy.
        double d[3] = {1990, 1.0 / 12, 12}, s = r.start, e = r.end;
        S_window_rts(&n, &s, &e, d, &eps);
        EXPECT_NEAR(d[0], r.out[0], 1e-12) << r.start;
        EXPECT_EQ(d[1], r.out[1]) << r.start;
        EXPECT_EQ(d[2], r.out[2]) << r.start;
    }
}

TEST(TimeBase, TolerantIntersection) {
    std::vector<double> times;
    for (int i = 1; i <= 10; i++) times.push_back(i);
    for (int i = 5; i <= 12; i++) times.push_back(i + 0.0001);
    int32_t k = 2, lengths[2] = {10, 8};
    // Two entries per common time, one for each series: entry 2m belongs to the first, 2m + 1 to
    // the second.
    std::vector<int32_t> index(20, -1);
    double step = -1, freq = -1, eps = 0.001;
    S_ts_intersect(&k, lengths, index.data(), times.data(), &step, &freq, &eps);
    ASSERT_EQ(k, 6);
    EXPECT_EQ(lengths[0], 10);
    // The lengths come back as running ends: 10, then 10 + 8 = 18.
    EXPECT_EQ(lengths[1], 18);
    for (int m = 0; m < 6; m++) {
        // Matched times are replaced by their midpoint: 5 and 5.0001 give 5.00005.
        EXPECT_NEAR(times[m], 5.00005 + m, 1e-12);
        EXPECT_EQ(index[2 * m], 5 + m);
        EXPECT_EQ(index[2 * m + 1], 1 + m);
    }
    EXPECT_EQ(step, 1);
    EXPECT_EQ(freq, 1);

    // A series exhausted while others advance ends the walk; what was
    // found stays.
    std::vector<double> t2 = {1, 2, 3, 2, 3, 9};
    // The first series ends at 3 while the second still holds 9.
    int32_t k2 = 2, l2[2] = {3, 3};
    std::vector<int32_t> i2(6, -1);
    S_ts_intersect(&k2, l2, i2.data(), t2.data(), &step, &freq, &eps);
    ASSERT_EQ(k2, 2);
    EXPECT_EQ(t2[0], 2);
    EXPECT_EQ(t2[1], 3);
    EXPECT_EQ((std::vector<int32_t>(i2.begin(), i2.begin() + 4)), (std::vector<int32_t>{2, 1, 3, 2}));
}

TEST(TimeBase, TolerantUnion) {
    // Two times of one series within 2 eps go to different union times.
    std::vector<double> times = {1, 1.0015, 3, 1.0008, 2};
    // Unlike the intersection, the union takes running ends: series 1 is entries 1 to 3, series 2
    // entries 4 and 5.
    int32_t k = 2, ends[2] = {3, 5};
    std::vector<int32_t> index(5, -1);
    double step = -1, freq = -1, eps = 0.001;
    S_ts_union(&k, ends, index.data(), times.data(), &step, &freq, &eps);
    ASSERT_EQ(k, 4);
    // One entry per observation, in input order, giving its union time. 1 and 1.0008 share time 1,
    // while 1.0015 gets time 2.
    EXPECT_EQ(index, (std::vector<int32_t>{1, 2, 4, 1, 3}));
    EXPECT_NEAR(times[0], (1.0 - 0.0002 + 1.001) / 2, 1e-15);  // (max(lo), t + eps) / 2
    EXPECT_EQ(times[2], 2);
    EXPECT_EQ(times[3], 3);
    EXPECT_EQ(step, 0);

    // No observations at all: an empty, settled time base.
    int32_t k0 = 2, e0[2] = {0, 0};
    double t0[1] = {0};
    int32_t i0[1] = {-1};
    S_ts_union(&k0, e0, i0, t0, &step, &freq, &eps);
    EXPECT_EQ(k0, 0);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(freq, 0);
}

TEST(TimeBase, RegularSeriesAlign) {
    // Monthly from 1990 (24) and quarterly from 1990.5 (8): common quarters.
    double tsp[6] = {1990, 1.0 / 12, 12, 1990.5, 0.25, 4};
    // The months run to 1991 + 11/12 and the quarters to 1992.25, so the shared quarters are
    // 1990.5 to 1991.75, six in all.
    int32_t k = 2, lengths[2] = {24, 8};
    std::vector<int32_t> index(48, -1);
    std::vector<double> times(24);
    double eps = 1e-5;
    S_rts_intersect(&k, lengths, index.data(), tsp, times.data(), &eps);
    ASSERT_EQ(k, 6);
    EXPECT_NEAR(tsp[0], 1990.5, 1e-12);
    EXPECT_EQ(tsp[1], 0.25);
    EXPECT_EQ(tsp[2], 4);
    for (int m = 0; m < 6; m++) {
        // 1990.5 is the seventh month, and each quarter is three months further on.
        EXPECT_EQ(index[2 * m], 7 + 3 * m);
        EXPECT_EQ(index[2 * m + 1], 1 + m);
    }

    double u[6] = {2000, 1, 1, 2002, 1, 1};
    // Years 2000 to 2002 and 2002 to 2003. The shared 2002 is union time 3 for both, hence the
    // repeated 3 in the index.
    int32_t ku = 2, ends[2] = {3, 5};
    std::vector<int32_t> ui(5, -1);
    std::vector<double> ut(5);
    S_rts_union(&ku, ends, ui.data(), ut.data(), u, &eps);
    ASSERT_EQ(ku, 4);
    EXPECT_EQ(ui, (std::vector<int32_t>{1, 2, 3, 3, 4}));
    EXPECT_EQ(u[0], 2000);
    EXPECT_EQ(u[1], 1);
    EXPECT_EQ(u[2], 1);
}

TEST(TimeBase, CalendarSeries) {
    std::vector<int32_t> times = {10, 11, 12, 14, 11, 12, 14, 15};
    int32_t k = 2, lengths[2] = {4, 4};
    std::vector<int32_t> index(8, -1);
    // Work on a copy: the intersection overwrites its times, and the union below needs the
    // originals.
    std::vector<int32_t> t = times;
    S_cts_intersect(&k, lengths, index.data(), t.data());
    ASSERT_EQ(k, 3);
    EXPECT_EQ((std::vector<int32_t>(t.begin(), t.begin() + 3)), (std::vector<int32_t>{11, 12, 14}));
    EXPECT_EQ((std::vector<int32_t>(index.begin(), index.begin() + 6)),
              (std::vector<int32_t>{2, 1, 3, 2, 4, 3}));
    EXPECT_EQ(lengths[1], 8);

    int32_t ku = 2, ends[2] = {4, 8};
    std::vector<int32_t> ui(8, -1);
    t = times;
    S_cts_union(&ku, ends, ui.data(), t.data());
    ASSERT_EQ(ku, 5);
    EXPECT_EQ((std::vector<int32_t>(t.begin(), t.begin() + 5)), (std::vector<int32_t>{10, 11, 12, 14, 15}));
    // Positions, not dates: 13 is in neither series, so 14 is number 4 and 15 number 5.
    EXPECT_EQ(ui, (std::vector<int32_t>{1, 2, 3, 4, 2, 3, 4, 5}));
}

}  // namespace
