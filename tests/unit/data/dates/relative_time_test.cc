// Relative time steps against golden/relative.txt (golden/make_relative.py:
// dateutil's relativedelta for calendar units and weekdays, numpy's business
// days with holidays), and a table of the aligned steps and the texts that
// must fail, which neither library has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/dates/relative_time.h"

namespace {

time_struct at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    time_struct t{};
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    return t;
}

std::string golden(const char *file) {
    const char *dir = std::getenv("KELB_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/unit/data/dates/golden/" + file;
}

int32_t day_number(int y, int m, int d) {
    int32_t j = 0;
    EXPECT_EQ(julian_from_mdy(at(y, m, d), &j), 1);
    return j;
}

std::string shown(const time_struct &t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

TEST(RelativeTime, AgreesWithDateutilAndNumpy) {
    std::ifstream in(golden("relative.txt"));
    ASSERT_TRUE(in) << "golden/relative.txt";
    const std::vector<int32_t> holidays = {day_number(1999, 7, 5), day_number(1999, 12, 24), day_number(1999, 12, 27),
                                           day_number(2000, 1, 3), day_number(2024, 2, 29)};
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        int y, mo, d, h, mi, s, y2, mo2, d2, h2, mi2, s2;
        std::string text;
        f >> y >> mo >> d >> h >> mi >> s >> text >> y2 >> mo2 >> d2 >> h2 >> mi2 >> s2;
        for (char &c : text)
            if (c == '_') c = ' ';
        time_struct t = at(y, mo, d, h, mi, s);
        ASSERT_EQ(rtime_add(&t, text.c_str(), holidays.data(), static_cast<long>(holidays.size())), 1) << line;
        EXPECT_EQ(shown(t), shown(at(y2, mo2, d2, h2, mi2, s2))) << line;
        ++rows;
    }
    EXPECT_GT(rows, 700);
}

struct aligned_case {
    time_struct start;
    const char *text;
    const char *want;  // null: the step fails
};

TEST(RelativeTime, AlignedStepsAndFailures) {
    const aligned_case cases[] = {
        {at(1999, 3, 15, 10), "+a1mth", "1999-04-01 00:00:00"},
        {at(1999, 4, 1), "+a1mth", "1999-05-01 00:00:00"},
        {at(1999, 3, 15, 10), "-a1mth", "1999-03-01 00:00:00"},
        {at(1999, 3, 15, 10), "+a0mth", "1999-03-01 00:00:00"},
        {at(1999, 2, 15), "+a1qtr", "1999-04-01 00:00:00"},
        {at(1999, 4, 1), "-a1qtr", "1999-01-01 00:00:00"},
        {at(1999, 8, 15), "+a0qtr", "1999-07-01 00:00:00"},
        {at(1999, 2, 15), "+a3qtr", nullptr},
        {at(1995, 6, 1), "+a10yr", "2000-01-01 00:00:00"},
        {at(2000, 1, 1), "-a10yr", "1990-01-01 00:00:00"},
        {at(1999, 7, 3, 9), "+a0biz", "1999-07-02 00:00:00"},
        {at(1999, 7, 6, 10), "+a0biz", "1999-07-06 00:00:00"},
        {at(1999, 7, 1, 10, 7, 30), "+a15min", "1999-07-01 10:15:00"},
        {at(1999, 7, 1, 10, 15), "-a15min", "1999-07-01 10:00:00"},
        {at(1999, 7, 1, 10, 7, 30), "+a7min", nullptr},
        {at(1999, 7, 1, 10, 7, 30), "+a0ms", nullptr},
        {at(1999, 7, 1, 10, 7, 30), "+a0hr", "1999-07-01 10:00:00"},
        {at(1999, 7, 1, 23), "+a1day", "1999-07-02 00:00:00"},
        {at(1999, 7, 1), "-a1day", "1999-06-30 00:00:00"},
        {at(1999, 6, 10), "+a30day", nullptr},
        {at(1999, 6, 10), "+a7day", "1999-06-15 00:00:00"},
        {at(1999, 6, 29), "+a7day", "1999-07-01 00:00:00"},
        {at(1999, 1, 5), "+1tdy", "1999-01-11 00:00:00"},
        {at(1999, 1, 25), "+1tdy", "1999-02-01 00:00:00"},
        {at(1999, 1, 1), "-1tdy", "1998-12-21 00:00:00"},
        {at(1999, 2, 15), "+2tdy", "1999-03-01 00:00:00"},
        {at(1999, 1, 17), "+a0tdy", "1999-01-11 00:00:00"},
        {at(1999, 1, 31), "+a0tdy", "1999-01-21 00:00:00"},
        {at(1999, 7, 1), "+a1wk", nullptr},
        {at(1999, 7, 1), "+1xyz", nullptr},
        {at(1999, 7, 1), "1day", nullptr},
        {at(1999, 7, 1), "+day", nullptr},
        {at(1999, 7, 1), "+0day", nullptr},
        {at(1999, 7, 1), "+1", nullptr},
        {at(1999, 7, 1), "+1Day", nullptr},
        {at(1999, 7, 1, 10), "  +1day   -1hr ", "1999-07-02 09:00:00"},
    };
    for (const aligned_case &c : cases) {
        time_struct t = c.start;
        const int ok = rtime_add(&t, c.text, nullptr, 0);
        if (!c.want) {
            EXPECT_EQ(ok, 0) << c.text;
            continue;
        }
        ASSERT_EQ(ok, 1) << c.text;
        EXPECT_EQ(shown(t), c.want) << c.text << " from " << shown(c.start);
        int32_t j = 0;
        ASSERT_EQ(julian_from_mdy(t, &j), 1);
        EXPECT_EQ(t.weekday, julian_to_weekday(j)) << c.text;
    }
}

TEST(RelativeTime, UnitDays) {
    const int32_t fri = day_number(1999, 7, 2), mon = day_number(1999, 7, 5);
    const int32_t hol[] = {mon};
    const int32_t backwards[] = {mon, fri};
    EXPECT_EQ(rtime_is_unit_day(fri, RT_BIZ, hol, 1), 1);
    EXPECT_EQ(rtime_is_unit_day(mon, RT_BIZ, hol, 1), 0);
    EXPECT_EQ(rtime_is_unit_day(mon, RT_WKD, hol, 1), 1);
    EXPECT_EQ(rtime_is_unit_day(fri + 1, RT_WKD, nullptr, 0), 0);
    EXPECT_EQ(rtime_is_unit_day(fri + 1, RT_SAT, nullptr, 0), 1);
    EXPECT_EQ(rtime_is_unit_day(fri, RT_MTH, nullptr, 0), -1);
    EXPECT_EQ(rtime_is_unit_day(fri, RT_BIZ, backwards, 2), -1);
    EXPECT_EQ(rtime_unit_code("tdy", 3), RT_TDY);
    EXPECT_EQ(rtime_unit_code("mth", 2), RT_NONE);
}

}  // namespace
