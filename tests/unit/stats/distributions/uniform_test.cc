// The uniform generator: the recurrence from known words, the seed format
// both ways, refused seeds (which leave the generator as it was) and the
// seed-read guard; values worked out by hand from the recurrence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/distributions/distributions_state.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"
#include "layer_fixture.h"

namespace {

using kelb_test::LayerTest;
using kelb_test::error_of;

// Pins the uniform generator to exact integers through its two 32-bit words, which live in the
// shared distributions_st(). Tests load twelve base-64 digits or set the words directly, then draw
// or provoke an error and read the words back. Because that state is shared, a test first sets the
// words or the read flag it depends on.
class Uniform : public LayerTest {};

TEST_F(Uniform, FirstStepFromCongruentialOneAndShiftRegisterZero) {
    std::vector<int32_t> seed(12, 0);
    // Digit 0 is the lowest of the congruential word, which must be odd, so this is the least seed
    // that loads.
    seed[0] = 1;
    load_seed_values(seed.data(), 12, nullptr, ev);
    EXPECT_EQ(distributions_st().seed_congr, 1u);
    EXPECT_EQ(distributions_st().seed_taus, 0u);
    // 69069 >> 1 = 34534: the draw drops the low bit and scales by 2^31, and a zero shift-register
    // word adds nothing.
    EXPECT_EQ(S_runif(), 34534 / 2147483648.0);
    EXPECT_EQ(distributions_st().seed_congr, 69069u);
    EXPECT_EQ(distributions_st().seed_taus, 0u);
}

TEST_F(Uniform, SetseedZeroGivesTheBaseWordsTheirDigitsAndTheirSequence) {
    uint32_t congr, taus;
    seed_words_for(0, &congr, &taus);
    EXPECT_EQ(congr, 1803752341u);
    EXPECT_EQ(taus, 3697165728u);
    int32_t digits[12];
    seed_digits(congr, taus, digits);
    // Six digits a word, lowest first: 1803752341 = 21 + 14*64 + 49*64^2 and so on up to 1*64^5.
    EXPECT_EQ(std::vector<int32_t>(digits, digits + 12),
              (std::vector<int32_t>{21, 14, 49, 32, 43, 1, 32, 22, 36, 23, 28, 3}));
    load_seed_values(digits, 12, nullptr, ev);
    for (double u : {2062999846.0, 2013180039.0, 94708180.0}) EXPECT_EQ(S_runif(), u / 2147483648.0);
    // i steps of 2^20 from the base: setseed(1) is the base word advanced 2^20 steps.
    seed_words_for(1, &congr, &taus);
    uint32_t walked = 1803752341u;
    // Unsigned overflow wraps modulo 2^32, the modulus of the recurrence.
    for (int k = 0; k < (1 << 20); k++) walked *= 69069u;
    EXPECT_EQ(congr, walked);
}

TEST_F(Uniform, RefusedSeedsLeaveTheGeneratorAsItWas) {
    const std::string range = "Invalid random number seed: numbers must be between 0 and 63";
    struct refused {
        std::vector<int32_t> values;
        std::string message;
    } cases[] = {
        {{1, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0}, range},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, range},
        {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "Invalid random number seed: congruential part must be odd"},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Bad \".Random.seed\": should have 12 values"},
    };
    for (const refused &c : cases) {
        // Reset for each case, so a loader that stored digits before checking them all would show
        // in the words.
        distributions_st().seed_congr = 12345, distributions_st().seed_taus = 678, distributions_st().seed_read = 0;
        EXPECT_EQ(error_of(ev, [&] { load_seed_values(c.values.data(), c.values.size(), nullptr, ev); }),
                  c.message);
        EXPECT_EQ(distributions_st().seed_congr, 12345u);
        EXPECT_EQ(distributions_st().seed_taus, 678u);
        EXPECT_EQ(distributions_st().seed_read, 0);
    }
}

TEST_F(Uniform, TopDigitsKeepOnlyTheirLowTwoBits) {
    std::vector<int32_t> seed = {1, 0, 0, 0, 0, 63, 0, 0, 0, 0, 0, 63};
    // In 32 bits 63 << 30 leaves 0xc0000000, so a top digit of 63 is accepted but reads back as 3.
    load_seed_values(seed.data(), 12, nullptr, ev);
    EXPECT_EQ(distributions_st().seed_congr, 0xc0000001u);
    EXPECT_EQ(distributions_st().seed_taus, 0xc0000000u);
    int32_t back[12];
    seed_digits(distributions_st().seed_congr, distributions_st().seed_taus, back);
    EXPECT_EQ(back[5], 3);
    EXPECT_EQ(back[11], 3);
}

TEST_F(Uniform, DrawingBeforeTheSeedIsReadIsRefused) {
    distributions_st().seed_read = 0;
    EXPECT_EQ(error_of(ev, [&] { unif_rand(ev); }), "Attempt to use S_runif() before reading seed");
    EXPECT_EQ(error_of(ev, [&] { norm_rand(ev); }), "Attempt to use S_rnorm() before reading seed");
}

TEST_F(Uniform, Pow32) {
    // Powers are taken modulo 2^32: 2^32 wraps to 0, and -1 counts as 2^32 - 1, whose square
    // leaves 1.
    struct {
        double a, b, want;
    } cases[] = {{3, 3, 27}, {69069, 0, 1}, {2, 31, 2147483648.0}, {2, 32, 0}, {-1, 2, 1}};
    for (auto &c : cases) {
        // No case expects -1, so a result that was never written fails.
        double r = -1;
        S_pow32(&c.a, &c.b, &r);
        EXPECT_EQ(r, c.want) << c.a << "^" << c.b;
    }
}

}  // namespace

// With no .Random.seed on the search path (the fixture attaches no library)
// the seed is not made up: the read fails and the words stay.
TEST_F(Uniform, ReadingAMissingSeedIsRefused) {
    // 5 and 7 are markers that a made-up seed would overwrite.
    distributions_st().seed_congr = 5;
    distributions_st().seed_taus = 7;
    distributions_st().seed_read = 0;
    EXPECT_EQ(error_of(ev, [&] { seed_in(nullptr, ev); }), "Can't find \".Random.seed\"");
    EXPECT_EQ(distributions_st().seed_congr, 5u);
    EXPECT_EQ(distributions_st().seed_taus, 7u);
    EXPECT_EQ(distributions_st().seed_read, 0);
}
