// The calendar core against golden/calendar.txt (golden/make_calendar.py:
// python's datetime from 1753, the Julian day-number formula before, Easter
// from dateutil) and a hand table of the 1752 change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "data/dates/calendar.h"

namespace {

// Values go in unchecked, so the tests can build dates that do not exist, such as 31 April. Every
// field not set here is zero, which makes the time of day midnight.
time_struct mdy(int y, int m, int d) {
    time_struct t{};
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

// The date fields stay zero, so month 0 and day 0 are no valid date. A test that needs a date as
// well, as AddOffset does, sets it afterwards.
time_struct hms(int h, int mi, int s, int ms) {
    time_struct t{};
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.ms = ms;
    return t;
}

// Without KELB_SOURCE_DIR the path is relative to the working directory, so the test then has to
// be run from the top of the source tree.
std::string golden(const char *file) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/data/dates/golden/" + file;
}

TEST(Calendar, AgreesWithPythonAcrossBothCalendars) {
    std::ifstream in(golden("calendar.txt"));
    ASSERT_TRUE(in) << "golden/calendar.txt";
    std::string line;
    int dates = 0, easters = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        int y, m, d;
        // Both kinds of line begin with a kind letter and year, month, day. A D line goes on with
        // the day number, weekday and day of the year; an E line ends there, its date being that
        // year's Easter.
        f >> kind >> y >> m >> d;
        const std::string what = line;
        if (kind == "D") {
            int n, wd, yd;
            f >> n >> wd >> yd;
            int32_t j = 0;
            ASSERT_EQ(julian_from_mdy(mdy(y, m, d), &j), 1) << what;
            EXPECT_EQ(j, n) << what;
            time_struct back{};
            // The way back starts from the file's number n, not from the computed j, so an error
            // in one direction cannot cancel an error in the other.
            ASSERT_EQ(jms_to_struct(n, 0, &back), 1) << what;
            EXPECT_EQ(back.year, y) << what;
            EXPECT_EQ(back.month, m) << what;
            EXPECT_EQ(back.day, d) << what;
            EXPECT_EQ(back.weekday, wd) << what;
            EXPECT_EQ(back.yday, yd) << what;
            ++dates;
        } else if (kind == "E") {
            int32_t e = 0, want = 0;
            ASSERT_EQ(julian_easter(y, &e), 1) << what;
            ASSERT_EQ(julian_from_mdy(mdy(y, m, d), &want), 1) << what;
            EXPECT_EQ(e, want) << what;
            ++easters;
        }
    }
    // Lines of another kind are skipped silently and an empty file runs no check at all, so these
    // minimum counts keep a truncated or reformatted file from passing.
    EXPECT_GT(dates, 500);
    EXPECT_GT(easters, 100);
}

TEST(Calendar, ChangeOf1752) {
    struct Case {
        int m, d;
        // The marker 1 cannot clash with a real expectation, because the valid day numbers in this
        // table are all negative.
        int julian;  // expected day number, or 1 for an invalid date
        int yday;
    };
    // The day number and the day of the year run on without a gap while the date jumps: 2
    // September is -75714 and day 246, 14 September is -75713 and day 247. The dates 3 and 13
    // September are the ends of the dropped range and must be refused.
    const Case cases[] = {
        {9, 1, -75715, 245},  {9, 2, -75714, 246},  {9, 14, -75713, 247}, {9, 15, -75712, 248},
        {9, 30, -75697, 263}, {10, 1, -75696, 264}, {12, 31, -75605, 355}, {1, 1, -75959, 1},
        {9, 3, 1, 0},         {9, 13, 1, 0},        {9, 31, 1, 0},
    };
    for (const Case &c : cases) {
        int32_t j = 1;
        time_struct t = mdy(1752, c.m, c.d);
        if (c.julian == 1) {
            EXPECT_EQ(julian_from_mdy(t, &j), 0) << c.m << "/" << c.d;
            EXPECT_EQ(mdy_to_yday(&t), 0) << c.m << "/" << c.d;
            continue;
        }
        ASSERT_EQ(julian_from_mdy(t, &j), 1) << c.m << "/" << c.d;
        EXPECT_EQ(j, c.julian) << c.m << "/" << c.d;
        ASSERT_EQ(mdy_to_yday(&t), 1);
        EXPECT_EQ(t.yday, c.yday) << c.m << "/" << c.d;
        time_struct back{};
        ASSERT_EQ(julian_to_mdy(c.julian, &back), 1);
        EXPECT_EQ(back.month * 100 + back.day, c.m * 100 + c.d) << c.julian;
    }
    // Eleven days are missing: the leap year has 366 - 11 = 355 days and September 30 - 11 = 19.
    EXPECT_EQ(days_in_year(1752), 355);
    EXPECT_EQ(days_in_month(9, 1752), 19);
    EXPECT_EQ(days_in_month(9, 1753), 30);
    EXPECT_EQ(days_in_month(13, 2000), 0);
    // 2 September 1752 was a Wednesday and 14 September the Thursday after.
    EXPECT_EQ(julian_to_weekday(-75714), 3);
    EXPECT_EQ(julian_to_weekday(-75713), 4);
}

TEST(Calendar, LeapDays) {
    // Julian rule up to 1752: 1700 has a 29 February; Gregorian after.
    const struct {
        int year;
        bool leap;
    } cases[] = {{1600, true}, {1700, true}, {1752, true}, {1800, false}, {1900, false},
                 {2000, true}, {2100, false}, {2400, true}, {-4, true},   {2026, false}};
    for (const auto &c : cases) {
        int32_t j;
        EXPECT_EQ(is_leap_year(c.year), c.leap ? 1 : 0) << c.year;
        EXPECT_EQ(julian_from_mdy(mdy(c.year, 2, 29), &j), c.leap ? 1 : 0) << c.year;
        // 1752 counts as a leap year and has its 29 February, yet is shorter than a common year,
        // so the length cannot be derived from the leap flag alone.
        EXPECT_EQ(days_in_year(c.year), c.year == 1752 ? 355 : (c.leap ? 366 : 365)) << c.year;
    }
}

TEST(Calendar, DayNumbersRoundTripOverCenturies) {
    // Every day from 1413 to 2507: consecutive numbers give consecutive dates.
    time_struct prev{};
    // The day before the loop's first one gives that first step a predecessor to be compared with.
    ASSERT_EQ(julian_to_mdy(-200001, &prev), 1);
    for (int32_t j = -200000; j <= 200000; ++j) {
        time_struct t{};
        ASSERT_EQ(julian_to_mdy(j, &t), 1);
        int32_t back;
        ASSERT_EQ(julian_from_mdy(t, &back), 1) << j;
        ASSERT_EQ(back, j);
        const bool next_day = t.year == prev.year && t.month == prev.month && t.day == prev.day + 1;
        const bool next_month = t.day == 1 && (t.month == prev.month + 1 || (t.month == 1 && prev.month == 12));
        // The last alternative admits the step from 2 to 14 September 1752, which is neither the
        // next day nor the first of a month.
        ASSERT_TRUE(next_day || next_month || (t.day == 14 && prev.day == 2)) << j;
        ASSERT_EQ(julian_to_weekday(j), (julian_to_weekday(j - 1) + 1) % 7);
        prev = t;
    }
    // Day 0 is 1 January 1960, a Friday, with weekdays counted from Sunday as 0. Forty years with
    // ten leap days give 40 * 365 + 10 = 14610 for 1 January 2000, and 31 + 29 days more give
    // 14670 for 1 March.
    EXPECT_EQ(julian_to_weekday(0), 5);
    EXPECT_EQ(julian_to_weekday(14610), 6);
    int32_t j;
    ASSERT_EQ(julian_from_mdy(mdy(2000, 3, 1), &j), 1);
    EXPECT_EQ(j, 14670);
}

TEST(Calendar, BadDates) {
    const int cases[][3] = {{2026, 0, 1}, {2026, 13, 1}, {2026, 4, 31}, {2026, 1, 0}, {2026, 2, 29}, {2026, 1, -3}};
    for (const auto &c : cases) {
        int32_t j = 77;
        EXPECT_EQ(julian_from_mdy(mdy(c[0], c[1], c[2]), &j), 0) << c[0] << "-" << c[1] << "-" << c[2];
        // A refused date must leave the caller's number as it was; 77 is only a recognisable start
        // value.
        EXPECT_EQ(j, 77);
    }
    EXPECT_EQ(julian_to_mdy(0, nullptr), 0);
}

TEST(Calendar, IndexedWeekdays) {
    struct Case {
        int month, weekday, index, year;
        int y, m, d;  // expected date; m 0: fails
    };
    // Index 1 to 5 counts from the start of the month and -1 means the last such weekday. A fifth
    // one that does not exist fails instead of running into the next month: the Mondays of
    // February 2026 are 2, 9, 16 and 23.
    const Case cases[] = {
        {12, 0, -1, 2026, 2026, 12, 27}, {12, 4, -1, 2026, 2026, 12, 31}, {2, 0, -1, 2024, 2024, 2, 25},
        {11, 4, 4, 2026, 2026, 11, 26},  {11, 2, 2, 2026, 2026, 11, 10},  {4, 0, 1, 1990, 1990, 4, 1},
        {3, 0, 5, 2026, 2026, 3, 29},    {2, 1, 5, 2026, 0, 0, 0},        {6, 1, 5, 2026, 2026, 6, 29},
        {3, 0, 0, 2026, 0, 0, 0},        {3, 0, 6, 2026, 0, 0, 0},        {3, 7, 1, 2026, 0, 0, 0},
        {0, 0, 1, 2026, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t j = 0;
        const int ok = julian_from_index(c.month, c.weekday, c.index, c.year, &j);
        EXPECT_EQ(ok, c.m ? 1 : 0) << c.month << " " << c.weekday << " " << c.index;
        if (!ok || !c.m) continue;
        int32_t want;
        ASSERT_EQ(julian_from_mdy(mdy(c.y, c.m, c.d), &want), 1);
        EXPECT_EQ(j, want) << c.month << " " << c.weekday << " " << c.index;
    }
}

TEST(Calendar, EasterExamples) {
    const int cases[][3] = {{1961, 4, 2}, {2000, 4, 23}, {2008, 3, 23}, {1818, 3, 22}, {2285, 3, 22}};
    for (const auto &c : cases) {
        int32_t e, want;
        ASSERT_EQ(julian_easter(c[0], &e), 1);
        ASSERT_EQ(julian_from_mdy(mdy(c[0], c[1], c[2]), &want), 1);
        EXPECT_EQ(e, want) << c[0];
    }
}

TEST(Calendar, MillisecondsOfTheDay) {
    struct Case {
        int32_t ms;
        int h, mi, s, milli;  // h -1: ms_to_hms fails
    };
    // A day has 86400000 ms, but one second more is accepted and shown as second 60, so 86400500
    // is 23:59:60.500 and 86401000 is the first value refused.
    const Case cases[] = {{0, 0, 0, 0, 0},          {86399999, 23, 59, 59, 999}, {86400000, 23, 59, 60, 0},
                          {86400500, 23, 59, 60, 500}, {86401000, -1, 0, 0, 0},  {-1, -1, 0, 0, 0},
                          {45296789, 12, 34, 56, 789}};
    for (const Case &c : cases) {
        // The nines show whether a failing call has touched the hour.
        time_struct t = hms(9, 9, 9, 9);
        const int ok = ms_to_hms(c.ms, &t);
        EXPECT_EQ(ok, c.h >= 0 ? 1 : 0) << c.ms;
        if (c.h < 0) {
            EXPECT_EQ(t.hour, 9);
            continue;
        }
        EXPECT_EQ(t.hour, c.h) << c.ms;
        EXPECT_EQ(t.minute, c.mi) << c.ms;
        EXPECT_EQ(t.second, c.s) << c.ms;
        EXPECT_EQ(t.ms, c.milli) << c.ms;
    }
    int32_t ms = -7;
    EXPECT_EQ(ms_from_hms(hms(23, 59, 60, 0), &ms), 1);
    EXPECT_EQ(ms, 86400000);
    const time_struct bad[] = {hms(24, 0, 0, 0), hms(0, 60, 0, 0), hms(0, 0, 61, 0), hms(0, 0, 0, 1000), hms(-1, 0, 0, 0)};
    for (const time_struct &b : bad) EXPECT_EQ(ms_from_hms(b, &ms), 0);

    // Both ends of the range 0 to 1 are accepted, 1.0 giving the full 86400000 ms. NaN needs its
    // own case, since it compares false with everything and would slip through a test for values
    // below 0 or above 1.
    const struct {
        double f;
        int ok;
        int32_t ms;
    } fractions[] = {{0.0, 1, 0}, {0.5, 1, 43200000}, {1.0, 1, 86400000}, {1.0000001, 0, 0}, {-1e-9, 0, 0},
                     {std::nan(""), 0, 0}, {1.0 / 3, 1, 28800000}};
    for (const auto &c : fractions) {
        ms = -7;
        EXPECT_EQ(ms_from_fraction(c.f, &ms), c.ok) << c.f;
        if (c.ok) {
            EXPECT_EQ(ms, c.ms) << c.f;
        }
    }
    double f = -1;
    // Times within the extra second give exactly 1.0, not a little more, so the result stays in
    // the range that ms_from_fraction accepts.
    EXPECT_EQ(ms_to_fraction(86400500, &f), 1);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(ms_to_fraction(21600000, &f), 1);
    EXPECT_EQ(f, 0.25);
    EXPECT_EQ(ms_to_fraction(86401000, &f), 0);
}

TEST(Calendar, Normalisation) {
    // A time ends with its milliseconds in 0 to 86399999, borrowing days when negative: -172800001
    // ms takes three days and leaves 259200000 - 172800001 = 86399999. A full 86400000 moves to
    // the next day here and is not kept as second 60.
    const int32_t times[][4] = {{5, -1, 4, 86399999}, {5, 86400000, 6, 0}, {0, -172800001, -3, 86399999},
                                {2, 17, 2, 17}};
    for (const auto &c : times) {
        int32_t j = c[0], ms = c[1];
        ASSERT_EQ(adjust_time(&j, &ms), 1);
        EXPECT_EQ(j, c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(ms, c[3]) << c[0] << "," << c[1];
    }
    // In a span, days and milliseconds end with the same sign or one of them is zero, so a
    // negative span keeps negative milliseconds. For example, 2 days less 90000000 ms is 172800000
    // - 90000000 = 82800000 ms and no days.
    const int32_t spans[][4] = {{1, -5, 0, 86399995}, {-1, 5, 0, -86399995}, {0, -5, 0, -5},
                                {0, 90000000, 1, 3600000}, {0, -90000000, -1, -3600000}, {2, -90000000, 0, 82800000}};
    for (const auto &c : spans) {
        int32_t d = c[0], ms = c[1];
        ASSERT_EQ(adjust_span(&d, &ms), 1);
        EXPECT_EQ(d, c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(ms, c[3]) << c[0] << "," << c[1];
    }
    EXPECT_EQ(adjust_time(nullptr, nullptr), 0);
}

TEST(Calendar, AddOffset) {
    struct Case {
        int y, m, d, h, seconds;
        int y2, m2, d2, h2, wd, yd;
    };
    // Each offset crosses midnight. From 20:00 on 2 September 1752, four hours lead to 0:00 on the
    // 14th, so the move has to go through day numbers and not through day + 1; -90000 seconds is
    // 25 hours back, from 12:00 to 11:00 the day before.
    const Case cases[] = {
        {2026, 12, 30, 23, 7200, 2026, 12, 31, 1, 4, 365},
        {2026, 12, 31, 23, 3600, 2027, 1, 1, 0, 5, 1},
        {2024, 3, 1, 1, -7200, 2024, 2, 29, 23, 4, 60},
        {1752, 9, 2, 20, 14400, 1752, 9, 14, 0, 4, 247},
        {2026, 6, 15, 12, -90000, 2026, 6, 14, 11, 0, 165},
    };
    for (const Case &c : cases) {
        time_struct t = hms(c.h, 0, 0, 0);
        // The -1 values can only disappear if add_offset writes the weekday and day of the year
        // itself.
        t.year = c.y, t.month = c.m, t.day = c.d, t.weekday = -1, t.yday = -1;
        ASSERT_EQ(add_offset(&t, c.seconds), 1) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, c.y2 * 10000 + c.m2 * 100 + c.d2) << c.seconds;
        EXPECT_EQ(t.hour, c.h2) << c.seconds;
        EXPECT_EQ(t.weekday, c.wd) << c.seconds;
        EXPECT_EQ(t.yday, c.yd) << c.seconds;
    }
    // Within the day the date fields are not refreshed.
    time_struct t = hms(10, 0, 0, 0);
    t.year = 2026, t.month = 1, t.day = 1, t.weekday = -1;
    ASSERT_EQ(add_offset(&t, 60), 1);
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.weekday, -1);
    time_struct bad = hms(25, 0, 0, 0);
    EXPECT_EQ(add_offset(&bad, 1), 0);
    time_struct bad_date = hms(23, 0, 0, 0);
    bad_date.year = 2026, bad_date.month = 4, bad_date.day = 31;
    // Two hours from 23:00 pass midnight, so 31 April has to be converted to a day number, and
    // that failure must reach the caller.
    EXPECT_EQ(add_offset(&bad_date, 7200), 0);
}

}  // namespace
