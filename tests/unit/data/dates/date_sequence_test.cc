// Day numbers and sequences of the older date class: the day-number formula
// against known julian day numbers, and the month and year rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dates/date_sequence.h"

namespace {

const int32_t kOrigin[3] = {1, 1, 1960};

int32_t rel(int m, int d, int y) { return S_julian(m, d, y) - S_julian(1, 1, 1960); }

std::vector<int32_t> seq(int32_t n, int by, int k, int32_t from, int32_t to = 0, int32_t length = 64) {
    std::vector<int32_t> out(length + 1, -99999);  // one guard element past the declared length
    int32_t len = length;
    S_seq_dates(&n, &by, &k, &from, kOrigin, &to, kOrigin, out.data(), &len);
    EXPECT_EQ(out[length], -99999) << "wrote past the array";
    if (n < 0) return {-1};
    out.resize(n);
    return out;
}

TEST(OldDates, DayNumberFormula) {
    EXPECT_EQ(S_julian(1, 1, 1960), 2436935);
    EXPECT_EQ(S_julian(1, 1, 2000), 2451545);
    EXPECT_EQ(S_julian(10, 15, 1582), 2299161);
    EXPECT_EQ(S_julian(3, 1, 2100) - S_julian(2, 28, 2100), 1);  // no 29 February 2100
    EXPECT_EQ(S_julian(3, 1, 2000) - S_julian(2, 28, 2000), 2);
}

TEST(OldDates, Sequences) {
    struct Case {
        const char *what;
        std::vector<int32_t> got, want;
    };
    const Case cases[] = {
        {"monthly from 31 January", seq(5, 2, 1, rel(1, 31, 2026)),
         {rel(1, 31, 2026), rel(2, 28, 2026), rel(3, 31, 2026), rel(4, 30, 2026), rel(5, 31, 2026)}},
        {"monthly from 31 January 2024", seq(3, 2, 1, rel(1, 31, 2024)),
         {rel(1, 31, 2024), rel(2, 29, 2024), rel(3, 31, 2024)}},
        {"monthly from 30 January", seq(4, 2, 1, rel(1, 30, 2026)),
         {rel(1, 30, 2026), rel(2, 28, 2026), rel(3, 30, 2026), rel(4, 30, 2026)}},
        {"monthly backward from 30 March", seq(-4, 2, 1, rel(3, 30, 2024)),
         {rel(3, 30, 2024), rel(2, 29, 2024), rel(1, 30, 2024), rel(12, 30, 2023)}},
        {"yearly from 29 February 1996", seq(5, 3, 1, rel(2, 29, 1996)),
         {rel(2, 29, 1996), rel(2, 28, 1997), rel(2, 28, 1998), rel(2, 28, 1999), rel(2, 29, 2000)}},
        // The end-of-month rules follow the Gregorian leap years: 2100 has no 29 February.
        {"yearly from 29 February 2096", seq(3, 3, 4, rel(2, 29, 2096)),
         {rel(2, 29, 2096), rel(2, 28, 2100), rel(2, 29, 2104)}},
        {"monthly from 31 January 2100", seq(2, 2, 1, rel(1, 31, 2100)), {rel(1, 31, 2100), rel(2, 28, 2100)}},
        {"every second month", seq(3, 2, 2, rel(1, 15, 2026)), {rel(1, 15, 2026), rel(3, 15, 2026), rel(5, 15, 2026)}},
        {"days to an end", seq(0, 1, 3, 10, 19), {10, 13, 16, 19}},
        {"days back to an end", seq(0, 1, 3, 10, 2), {10, 7, 4}},
        {"end equal to start", seq(0, 2, 1, 100, 100), {100}},
        {"months to an end", seq(0, 2, 1, rel(1, 31, 2026), rel(4, 15, 2026)),
         {rel(1, 31, 2026), rel(2, 28, 2026), rel(3, 31, 2026)}},
        {"months up to an end reached", seq(0, 2, 1, rel(1, 31, 2026), rel(3, 31, 2026)),
         {rel(1, 31, 2026), rel(2, 28, 2026), rel(3, 31, 2026)}},
        {"an unknown unit", seq(5, 4, 1, 0), {}},
        {"an end beyond the array", seq(0, 1, 1, 0, 100, 10), {-1}},
        {"months beyond the array", seq(0, 2, 1, 0, 4000, 12), {-1}},
    };
    for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace
