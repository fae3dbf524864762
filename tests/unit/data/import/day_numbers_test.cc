// The missing-value tests of the column converters, by bit pattern, and the
// day numbers of julian days in both spreadsheet systems (the expected days
// are python's datetime.date differences from 1899-12-30 and 1900-01-01).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "data/import/day_numbers.h"

namespace {

double double_of(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

float float_of(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

TEST(DayNumbers, MissingValueTestsByPattern) {
    struct row { uint64_t bits; int want; };
    const row doubles[] = {
        {0x7ff000017ff00001ull, 1},  // NA: the word in both halves
        {0x7ff123457ff00001ull, 1},  // among NaNs the low half decides
        {0x7ff0000112345678ull, 2},
        {0x7ff8000000000000ull, 2},  // a quiet NaN of another pattern
        {0x7ff0000000000000ull, 0},  // +Inf
        {0xfff0000000000000ull, 0},  // -Inf
        {0x3ff0000000000000ull, 0},  // 1.0
        {0x000000007ff00001ull, 0},  // a small number whose low half is the word
    };
    for (const row &r : doubles) {
        const double x = double_of(r.bits);
        EXPECT_EQ(STQV_is_na_DOUBLE(&x), r.want) << std::hex << r.bits;
    }
    const float na_f = float_of(0x7ff00001u), nan_f = std::numeric_limits<float>::quiet_NaN(), inf_f = HUGE_VALF,
                one_f = 1.0f;
    EXPECT_EQ(STQV_is_na_REAL(&na_f), 1);
    EXPECT_EQ(STQV_is_na_REAL(&nan_f), 2);
    EXPECT_EQ(STQV_is_na_REAL(&inf_f), 0);
    EXPECT_EQ(STQV_is_na_REAL(&one_f), 0);
    const int32_t na_i = static_cast<int32_t>(0x7ff00001u), zero = 0, big = 2147483647;
    EXPECT_EQ(STQV_is_na_INT(&na_i), 1);
    EXPECT_EQ(STQV_is_na_LGL(&na_i), 1);
    EXPECT_EQ(STQV_is_na_INT(&zero), 0);
    EXPECT_EQ(STQV_is_na_INT(&big), 0);
}

TEST(DayNumbers, BothSystemsAgreeFromMarch1900) {
    struct row { int32_t julian; double fraction; double mode0, mode1; };
    const row rows[] = {
        {0, 0, 21916, 21916},         // 1960-01-01
        {0, 0.5, 21916.5, 21916.5},   // noon
        {-21914, 0, 2, 1},            // 1900-01-01
        {-21856, 0, 60, 59},          // 1900-02-28
        {-21855, 0, 61, 61},          // 1900-03-01
        {22281, 0.25, 44197.25, 44197.25},  // 2021-01-01 06:00
    };
    for (const row &r : rows) {
        EXPECT_EQ(day_number_of(r.julian, r.fraction, 0), r.mode0) << r.julian;
        EXPECT_EQ(day_number_of(r.julian, r.fraction, 1), r.mode1) << r.julian;
    }
}

}  // namespace
