// Values of text files: numbers under decimal and thousands settings, and
// dates as spreadsheet day numbers (the day counts are python's
// datetime.date differences from 1899-12-30).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/transfer/text_values.h"

namespace {

TEST(TextValues, NumbersAndWhatIsNotOne) {
    // A thousands setting of 0 means no separator is accepted, so "1.5" fails when the decimal
    // mark is a comma, while "1.000,25" with '.' as separator reads as 1000.25.
    struct row { const char *text; int decimal, thousands; bool ok; double value; };
    const row rows[] = {
        {"1.5", '.', 0, true, 1.5},        {"-2.25e3", '.', 0, true, -2250},   {"+7", '.', 0, true, 7},
        {"1,5", ',', 0, true, 1.5},        {"1.000,25", ',', '.', true, 1000.25},
        {"2,000.5", '.', ',', true, 2000.5}, {"1.5", ',', 0, false, 0},        {"Inf", '.', 0, true, HUGE_VAL},
        {"-Inf", '.', 0, true, -HUGE_VAL}, {"infinity", '.', 0, false, 0},     {"nan(1)", '.', 0, false, 0},
        {"1e", '.', 0, false, 0},          {"12abc", '.', 0, false, 0},        {"", '.', 0, false, 0},
        {"-", '.', 0, false, 0},
        // Beyond the range of doubles, as python's float() reads them.
        {"1e400", '.', 0, true, HUGE_VAL}, {"-1e400", '.', 0, true, -HUGE_VAL}, {"1e-400", '.', 0, true, 0},
        {"-2,5e-999", ',', 0, true, 0},    {"5e-324", '.', 0, true, 5e-324},   {"1e400x", '.', 0, false, 0},
    };
    // Overflow and underflow count as successful reads, giving infinity or zero, but trailing
    // characters still refuse the text, as in "1e400x". The comparison treats -0 and 0 as equal,
    // so the sign of an underflowed negative is not checked.
    for (const row &r : rows) {
        double x = 0;
        EXPECT_EQ(read_number(r.text, r.decimal, r.thousands, &x), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(x, r.value) << r.text;
        }
    }
    // NaN stands apart from the table because it never compares equal, not even to itself.
    double x = 0;
    ASSERT_TRUE(read_number("NaN", '.', 0, &x));
    EXPECT_TRUE(std::isnan(x));
}

TEST(TextValues, DatesAsSpreadsheetDays) {
    struct row { const char *text; bool ok; double day; bool time; };
    // Dates with slashes are month/day/year. Day 0 is 1899-12-30, so 1900-03-01 is 2 + 31 + 28 =
    // 61, and a time adds its share of a day: 12:00 adds 0.5. Earlier dates count negative, and
    // the hour 24 is refused.
    const row rows[] = {
        {"1900-03-01", true, 61, false},   {"2020-01-02", true, 43832, false},
        {"1/1/1960", true, 21916, false},  {"12/30/1899", true, 0, false},
        {"2/29/2000", true, 36585, false}, {"1600-03-01", true, -109511, false},
        {"2038-01-19 12:00", true, 50424.5, true}, {"2038-01-19T06:00:00.5", true, 50424 + (6 * 3600 + 0.5) / 86400.0, true},
        {"2/29/2001", false, 0, false},    {"2020-13-01", false, 0, false},   {"2020-01-02 24:00", false, 0, false},
        {"2020-01-02x", false, 0, false},  {"1/2/123", false, 0, false},      {"20200102", false, 0, false},
    };
    for (const row &r : rows) {
        double day = 0;
        bool t = false;
        // The years accepted here have four digits, so the cut-off of 1930 has no effect on them.
        EXPECT_EQ(read_date(r.text, 1930, &day, &t), r.ok) << r.text;
        if (!r.ok) continue;
        // The tolerance of 1e-9 days is under a tenth of a millisecond.
        EXPECT_NEAR(day, r.day, 1e-9) << r.text;
        EXPECT_EQ(t, r.time) << r.text;
    }
}

TEST(TextValues, TwoDigitYearsByTheCutOff) {
    // The cut-off is the first year of a hundred-year window. With 1930, 29 falls in 2029 and 30
    // in 1930; with 1950, 30 moves on to 2030.
    double day = 0;
    bool t = false;
    ASSERT_TRUE(read_date("1/1/29", 1930, &day, &t));
    EXPECT_EQ(day, spreadsheet_day(2029, 1, 1, 0, 0, 0));
    ASSERT_TRUE(read_date("1/1/30", 1930, &day, &t));
    EXPECT_EQ(day, spreadsheet_day(1930, 1, 1, 0, 0, 0));
    ASSERT_TRUE(read_date("1/1/30", 1950, &day, &t));
    EXPECT_EQ(day, spreadsheet_day(2030, 1, 1, 0, 0, 0));
}

TEST(TextValues, WrittenValuesReadBack) {
    // The comparison is exact, so the written text must carry enough digits to restore the same
    // double, down to the smallest subnormal, 5e-324.
    for (double x : {0.1, -1.0 / 3.0, 1e300, 5e-324, 123456789.125}) {
        std::string s;
        append_number(s, x, '.');
        double y = 0;
        ASSERT_TRUE(read_number(s, '.', 0, &y)) << s;
        EXPECT_EQ(x, y) << s;
        std::string comma;
        append_number(comma, x, ',');
        ASSERT_TRUE(read_number(comma, ',', 0, &y)) << comma;
        EXPECT_EQ(x, y) << comma;
    }
    // 45296.5 seconds are 12 hours, 34 minutes and 56.5 seconds. The decimals appear only for that
    // value; the others end at whole seconds. The texts stand in the same order as the days.
    const double days[] = {0, 61, 43832.75, -109511, 50424 + 45296.5 / 86400.0};
    const char *texts[] = {"1899-12-30 00:00:00", "1900-03-01 00:00:00", "2020-01-02 18:00:00",
                           "1600-03-01 00:00:00", "2038-01-19 12:34:56.500"};
    for (int i = 0; i < 5; ++i) {
        std::string s;
        append_date(s, days[i], true);
        EXPECT_EQ(s, texts[i]);
        double back = 0;
        bool t = false;
        ASSERT_TRUE(read_date(s, 1930, &back, &t)) << s;
        EXPECT_NEAR(back, days[i], 1e-9) << s;
    }
}

}  // namespace

// Numbers written with at most so many significant digits (the texts are
// C's printf "%.*g"), and the shortest text that reads back otherwise.
TEST(TextValues, WritingPrecision) {
    struct row { double x; int digits; const char *text; };
    // At 17 digits the shortest text that reads back is written, so 0.1 stays "0.1", where "%.17g"
    // would give 0.10000000000000001. An exponent appears once it reaches the digit count: 100 to
    // 1 digit has exponent 2 and becomes "1e+02".
    const row rows[] = {
        {1.0 / 3, 6, "0.333333"}, {2.5, 6, "2.5"},           {123456789.0, 6, "1.23457e+08"},
        {-0.000125, 2, "-0.00013"}, {1.0 / 3, 17, "0.3333333333333333"}, {0.1, 17, "0.1"},
        {100, 1, "1e+02"},         {12.5, 3, "12.5"},
    };
    for (const row &r : rows) {
        std::string out;
        append_number(out, r.x, '.', r.digits);
        EXPECT_EQ(out, r.text) << r.x << " to " << r.digits;
    }
    std::string comma;
    // The decimal mark applies under a digit limit too.
    append_number(comma, 1.0 / 3, ',', 4);
    EXPECT_EQ(comma, "0,3333");
}

TEST(TextValues, MissingWords) {
    // Without a second argument both the empty text and "NA" count as missing. A word given there
    // replaces "NA" instead of joining it, and case matters.
    EXPECT_TRUE(missing_word(""));
    EXPECT_TRUE(missing_word("NA"));
    EXPECT_FALSE(missing_word("NA", "."));
    EXPECT_TRUE(missing_word(".", "."));
    EXPECT_FALSE(missing_word("na"));
}
