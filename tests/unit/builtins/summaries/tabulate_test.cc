// Tabulation, binning, raw vectors and case conversion: counts with their
// range checks, the bin positions of binning, S_binning3 and binary_search,
// raw equality and strings to bytes.
#include "builtins/strings/bytes.h"
#include "builtins/summaries/tabulate.h"

#include <gtest/gtest.h>

#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"
#include "../vecfuns_support.h"

namespace {

using vecfuns_test::VecTest;

class TabulateTest : public VecTest {
  protected:
    // binning overwrites its input with the positions, so x is taken by value and the changed copy
    // returned. Callers can then reuse the same data for several checks.
    std::vector<double> binned(std::vector<double> x, std::vector<double> breaks) {
        int32_t n = static_cast<int32_t>(x.size()), nb = static_cast<int32_t>(breaks.size());
        binning(x.data(), &n, breaks.data(), &nb);
        return x;
    }
    // Wraps S_binning3, which also replaces x in place and takes its two flags by pointer. include
    // admits a value on the outermost open end, and left chooses which side of a bin is closed.
    std::vector<double> binned3(std::vector<double> x, std::vector<double> breaks, int include,
                                int left) {
        int32_t n = static_cast<int32_t>(x.size()), nb = static_cast<int32_t>(breaks.size());
        int32_t inc = include, l = left;
        S_binning3(x.data(), &n, breaks.data(), &nb, &inc, &l);
        return x;
    }
    static std::vector<int> raw_bytes(s_object *r) {
        std::vector<int> out;
        for (long i = 0; i < r->length; i++) out.push_back(r->value.Raw[i]);
        return out;
    }
    // Builds a raw vector; the cast keeps the low eight bits, so the bytes given should lie
    // between 0 and 255.
    s_object *raw(std::initializer_list<int> bytes) {
        s_object *r = alcvec(S_MODE_RAW, static_cast<long>(bytes.size()), ev);
        long i = 0;
        for (int b : bytes) r->value.Raw[i++] = static_cast<unsigned char>(b);
        return r;
    }
};

using V = std::vector<int32_t>;
using D = std::vector<double>;
using S = std::vector<std::string>;

TEST_F(TabulateTest, CountsAndTheirRange) {
    // Codes start at 1 here and a bin without values keeps its zero count.
    EXPECT_EQ(longs(s_tabulate(num({1, 3, 3}), int1(3))), (V{1, 0, 2}));
    // The position in the message counts from 0, although the codes count from 1.
    EXPECT_EQ(error([&] { s_tabulate(ints({0, 1}), int1(3)); }),
              "value to be tabulated (0) at position 0 invalid: must be between 1 and 3");
    EXPECT_EQ(error([&] { s_tabulate(ints({1, 4}), int1(3)); }),
              "value to be tabulated (4) at position 1 invalid: must be between 1 and 3");
    // A missing code fails the range check like any other bad code; it is not skipped.
    EXPECT_EQ(error([&] { s_tabulate(ints({2, NA_INT}), int1(3)); }),
              "value to be tabulated (2146435073) at position 1 invalid: must be between 1 and 3");

    // tabulate takes codes that start at 0, so code 2, seen twice, lands in counts[2].
    int32_t counts[3] = {0, 0, 0}, codes[4] = {0, 2, 2, 1}, n = 4;
    tabulate(counts, codes, &n);
    EXPECT_EQ((V{counts[0], counts[1], counts[2]}), (V{1, 1, 2}));
    int32_t c1[2] = {0, 0}, k1[3] = {2, 2, 1}, three = 3;
    // S_tabulate takes codes that start at 1, and its arguments come in another order: length,
    // codes, counts.
    S_tabulate(&three, k1, c1);
    EXPECT_EQ((V{c1[0], c1[1]}), (V{1, 2}));
    double w[3] = {0.5, 1.5, 2}, sums[2] = {0, 0};
    // Adds weights in place of ones: code 2 collects 0.5 + 1.5 and code 1 collects 2.
    S_tabulate_weights(&three, k1, w, sums);
    EXPECT_EQ((D{sums[0], sums[1]}), (D{2, 2}));
    // The same code -1 is reported as 0 by tabulate, which shifts its codes by one for the
    // message, and as -1 by S_tabulate. Neither is told the number of bins, so the caller must
    // provide counts long enough for the largest code.
    int32_t bad[1] = {-1}, one = 1;
    EXPECT_EQ(error([&] { tabulate(counts, bad, &one); }),
              "value to be tabulated (0) at position 0 invalid: must be at least 1");
    EXPECT_EQ(error([&] { S_tabulate(&one, bad, c1); }),
              "value to be tabulated (-1) at position 0 invalid: must be at least 1");
}

TEST_F(TabulateTest, BinPositions) {
    D breaks = {0, 1, 2};
    D x = {-1, 0, 0.5, 1, 2, 3};
    // A value equal to a break gets that break's number from 1, and one between two breaks gets
    // the half step, as 0.5 gives 1.5. Values below the first break give 0 and those above the
    // last give the number of breaks plus one, here 4.
    EXPECT_EQ(binned(x, breaks), (D{0, 1, 1.5, 2, 3, 4}));
    for (double v : x) EXPECT_EQ(binary_search(v, breaks.data(), 3), binned({v}, breaks)[0]) << v;
    EXPECT_EQ(binary_search(5, D{5}.data(), 1), 1);
    EXPECT_TRUE(std::isnan(binned({std::nan("")}, breaks)[0]));

    double na = na_double();
    // With both flags 0 the bins are (0, 1] and (1, 2]: 1 falls in the first bin, and 0 and 2.5
    // fall outside and become NA.
    D right = binned3({0, 0.5, 1, 2, 2.5}, breaks, 0, 0);
    EXPECT_TRUE(is_na(right[0]) && is_na(right[4]));
    EXPECT_EQ((D{right[1], right[2], right[3]}), (D{1, 1, 2}));
    EXPECT_EQ(binned3({0}, breaks, 1, 0)[0], 1);
    // With left set the bins are [0, 1) and [1, 2), so 1 moves to the second bin and 2 falls
    // outside.
    D left = binned3({0, 1, 2, na}, breaks, 0, 1);
    EXPECT_EQ((D{left[0], left[1]}), (D{1, 2}));
    EXPECT_TRUE(is_na(left[2]) && is_na(left[3]));
    EXPECT_EQ(binned3({2}, breaks, 1, 1)[0], 2);

    // Without breaks nothing is read outside them.
    D none;
    double value = 1;
    int32_t n = 1, nb = 0, zero = 0;
    EXPECT_EQ(error([&] { binning(&value, &n, none.data(), &nb); }),
              "Need at least one break for binning");
    EXPECT_EQ(error([&] { S_binning3(&value, &n, none.data(), &nb, &zero, &zero); }),
              "Need at least one break for binning");
    EXPECT_EQ(error([&] { binary_search(1, none.data(), 0); }), "Need at least one break for binning");
}

TEST_F(TabulateTest, RawEquality) {
    // Code 13 compares the vectors as wholes and must return the shared TRUE or FALSE object,
    // since pointers are compared here.
    EXPECT_EQ(run(S_raw_ops, 13, {raw({1, 2}), raw({1, 2})}), blt_in_TRUE);
    EXPECT_EQ(run(S_raw_ops, 13, {raw({1, 2}), raw({1})}), blt_in_FALSE);
    // Code 10 asks the opposite question, so one differing byte gives TRUE.
    EXPECT_EQ(run(S_raw_ops, 10, {raw({1, 2}), raw({1, 3})}), blt_in_TRUE);
    EXPECT_EQ(run(S_raw_ops, 10, {raw({}), raw({})})->length, 0);
    // Code 19 compares byte by byte and stops at the shorter vector, giving two results here.
    EXPECT_EQ(longs(run(S_raw_ops, 19, {raw({1, 2, 3}), raw({1, 5})})), (V{1, 0}));
    EXPECT_EQ(error([&] { run(S_raw_ops, 5, {raw({1}), raw({1})}); }),
              "Invalid internal code (5) given to S_raw_ops: only equality ops meaningful");
    EXPECT_EQ(error([&] { run(S_raw_ops, 13, {raw({1})}); }),
              "internal operator code called with 1 arguments, expected 2");
}

TEST_F(TabulateTest, StringsToRawAndCase) {
    EXPECT_EQ(raw_bytes(s_to_raw(chr({"ab", "c"}), int1(1))), (std::vector<int>{'a', 'b', 'c'}));
    EXPECT_EQ(raw_bytes(s_to_raw(chr({"0x1f", "a"}), int1(2))), (std::vector<int>{0x1f, 0xa0}));
    // The hex digits of the strings form one run, so pairs may span strings: "F" and "00e" read as
    // F00e, giving f0 and 0e. An odd last digit, as above, is padded with a zero on the right.
    EXPECT_EQ(raw_bytes(s_to_raw(chr({"F", "00e"}), int1(2))), (std::vector<int>{0xf0, 0x0e}));
    EXPECT_EQ(error([&] { s_to_raw(chr({"1g"}), int1(2)); }), "non-hex character in string 1");
    EXPECT_EQ(error([&] { s_to_raw(chr({"1"}), int1(3)); }),
              "Sorry,haven't implemented octal coding yet");
    EXPECT_EQ(error([&] { s_to_raw(chr({"1"}), int1(4)); }),
              "got code 4, only 1 (bytes), 2(hex), and 3(octal) valid");

    s_object *x = chr({"Hello World", "aBc"});
    EXPECT_EQ(strings(s_case_convert(x, int1(1))), (S{"HELLO WORLD", "ABC"}));
    EXPECT_EQ(strings(s_case_convert(x, int1(0))), (S{"hello world", "abc"}));
    EXPECT_EQ(strings(x), (S{"Hello World", "aBc"}));  // the source is untouched
    EXPECT_EQ(error([&] { s_case_convert(x, int1(2)); }),
              "code 2 not understood (0=> to lower, 1=> to upper)");
}

}  // namespace
