// Declared argument signatures: every table linked into the engine is well
// formed and names each routine once, and the check refuses short vectors,
// wrong modes, bad counts and lengths that overflow, with the messages S
// users see.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

#include "layer_fixture.h"
#include "ffi/arg_signatures.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

// Each text lists the arguments in order as name:mode, with a least length in brackets and a range
// of values in braces where they apply. A bare name in a length reads the argument's first
// element, name@i reads element i, and name@i:s sums from element i in steps of s. The macro
// enters this table among the linked ones, so the first test checks these texts too, and a
// malformed one here would fail it.
KELB_ARG_SIGNATURES(test_signatures) = {
    {"sig_test_pairs", "n:int p:int x:dbl[n*p] d:dbl[n*(n-1)/2] w:any"},
    {"sig_test_fortran_", "n:int"},
    {"sig_test_grid", "bnd:int cnt:int[bnd*bnd@2]"},
    {"sig_test_strided", "orders:int coef:dbl[orders@1:3+orders@3:3]"},
    {"sig_test_mode", "n:int k:int v:dbl[max(1, pos(k) * n)]"},
    {"sig_test_signed", "x:dbl[abs(n)] n:int"},
    {"sig_test_index", "x:dbl[1] y:dbl[len(x)] i:int[2]{1:len(x)} k:int{-1:n} n:int"},
    {"sig_test_records", "n:int e:int[2*n]{1:n,0:n-1}"},
    {"sig_test_least", "k:int lengths:int[k] index:int[k*least(lengths)] table:dbl[prod(lengths)]"},
};

namespace {

using kelb_test::error_of;

// The helpers build argument vectors of chosen values or lengths, and the tests compare the text
// of the error raised, or "(no error)", with the message expected.
class ArgSignatures : public kelb_test::LayerTest {
  protected:
    // Here v is the value of a single element, whereas doubles(n) takes the number of elements.
    s_object *ints(long v) {
        s_object *x = alcvec(S_MODE_INT, 1, ev);
        x->value.Long[0] = v;
        return x;
    }
    s_object *doubles(long n) { return alcvec(S_MODE_DOUBLE, n, ev); }
    // Runs the check on the five arguments of sig_test_pairs. The last one, w, is declared any and
    // without a length, so one double will do.
    std::string check(long n, long p, long xlen, long dlen) {
        s_object *args[] = {ints(n), ints(p), doubles(xlen), doubles(dlen), doubles(1)};
        return error_of(ev, [&] { check_arg_signature("sig_test_pairs", args, 5, ev); });
    }
};

TEST_F(ArgSignatures, EveryLinkedTableIsWellFormedAndNamesARoutineOnce) {
    arg_signature_span all = all_arg_signatures();
    // An empty span would let the loop below pass without looking at a single table.
    ASSERT_NE(all.first, all.last);
    std::set<std::string> seen;
    // The span is half open: last is one past the final signature.
    for (const routine_signature *s = all.first; s != all.last; ++s) {
        const char *fault = arg_signature_fault(*s);
        EXPECT_EQ(fault, nullptr) << s->routine << ": " << fault;
        // The insertion reports false when the name is already in the set, which is how a second
        // declaration shows.
        EXPECT_TRUE(seen.insert(s->routine).second) << s->routine << " is declared twice";
    }
    EXPECT_NE(find_arg_signature("sig_test_pairs"), nullptr);
    EXPECT_NE(find_arg_signature("S_c_symbols"), nullptr);
    EXPECT_EQ(find_arg_signature("no_such_routine"), nullptr);
    // A Fortran routine may be declared by its symbol.
    EXPECT_NE(find_arg_signature("sig_test_fortran"), nullptr);
    // Only the trailing underscore may be left off; any other shortened name, such as
    // sig_test_pair, finds nothing.
    EXPECT_EQ(find_arg_signature("sig_test_fortr"), nullptr);
    EXPECT_EQ(find_arg_signature("sig_test_pair"), nullptr);
}

TEST_F(ArgSignatures, MalformedTextsAreFound) {
    // Each text has one fault, and the routine name "t" passed along plays no part in the message.
    struct { const char *args; const char *fault; } cases[] = {
        {"n:int x:dbl[n*m]", "a length names no argument"},
        {"n:dbl x:dbl[n]", "a length names an argument that is not int"},
        {"n:int x:dbl[(n]", "unbalanced parentheses in a length"},
        {"n:int x:float", "unknown mode"},
        {"n:int n:int", "two arguments of one name"},
        {"n:int x:dbl[n", "unclosed length"},
    };
    for (auto &c : cases) {
        const char *fault = arg_signature_fault({"t", c.args});
        ASSERT_NE(fault, nullptr) << c.args;
        EXPECT_STREQ(fault, c.fault) << c.args;
    }
}

TEST_F(ArgSignatures, LengthsAndCountsAreChecked) {
    // For n = 4 and p = 3, x needs 4*3 = 12 elements and d needs 4*3/2 = 6. Lengths are minimums,
    // so 20 and 9 pass as well. With n = 0 both needs come to 0 and empty vectors pass. INT_MIN is
    // the integer NA and is reported as such. In the row of 65537, p is 0, so that the empty x
    // passes and the check gets as far as d.
    struct { long n, p, xlen, dlen; const char *message; } cases[] = {
        {4, 3, 12, 6, "(no error)"},
        {4, 3, 20, 9, "(no error)"},
        {0, 0, 0, 0, "(no error)"},
        {4, 3, 11, 6, "subroutine sig_test_pairs: argument 3 (x) has 11 elements; n*p needs 12"},
        {4, 3, 12, 5, "subroutine sig_test_pairs: argument 4 (d) has 5 elements; n*(n-1)/2 needs 6"},
        {-1, 3, 12, 6, "subroutine sig_test_pairs: argument 1 (n) must be a count of 0 or more, not -1"},
        {INT_MIN, 3, 12, 6, "subroutine sig_test_pairs: argument 1 (n) must be a count of 0 or more, not NA"},
        // 65,537 objects: n(n-1)/2 is past 2^31 and must not wrap.
        {65537, 0, 0, 100, "subroutine sig_test_pairs: argument 4 (d) has 100 elements; n*(n-1)/2 needs 2147516416"},
    };
    for (auto &c : cases) EXPECT_EQ(check(c.n, c.p, c.xlen, c.dlen), c.message) << c.n << " " << c.p;
}

TEST_F(ArgSignatures, ModesArityAndOverflowAreRefused) {
    // The second argument is double where p is declared int.
    s_object *args[] = {ints(2), alcvec(S_MODE_DOUBLE, 1, ev), doubles(4), doubles(1), ints(1)};
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_pairs", args, 5, ev); }),
              "subroutine sig_test_pairs: argument 2 (p) must be of mode \"integer\", not \"double\"");
    // The same wrong mode is still among the arguments, yet the count is what gets reported: the
    // number of arguments is checked before their modes.
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_pairs", args, 4, ev); }),
              "subroutine sig_test_pairs takes 5 arguments, not 4");
    // The product of two INT_MAX counts is 4611686014132420609, and the message must show it in
    // full.
    s_object *big[] = {ints(INT_MAX), ints(INT_MAX), doubles(1), doubles(1), doubles(1)};
    // n*p fits in 64 bits; n*(n-1)/2 too: the vectors are merely short.
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_pairs", big, 5, ev); }),
              "subroutine sig_test_pairs: argument 3 (x) has 1 elements; n*p needs 4611686014132420609");
    // A routine without a signature passes untouched.
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("no_such_routine", args, 5, ev); }), "(no error)");
}

TEST_F(ArgSignatures, ALengthCanNameALaterElementOfACount) {
    // One argument carries both counts: bnd reads 3 and bnd@2 reads 4, so cnt needs 12 elements.
    s_object *bnd = alcvec(S_MODE_INT, 2, ev);
    bnd->value.Long[0] = 3;
    bnd->value.Long[1] = 4;
    struct { long cnt; const char *message; } cases[] = {
        {12, "(no error)"},
        {11, "subroutine sig_test_grid: argument 2 (cnt) has 11 elements; bnd*bnd@2 needs 12"},
    };
    for (auto &c : cases) {
        s_object *args[] = {bnd, alcvec(S_MODE_INT, c.cnt, ev)};
        EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_grid", args, 2, ev); }), c.message);
    }
    // A count too short to hold the element named.
    s_object *one[] = {ints(3), alcvec(S_MODE_INT, 12, ev)};
    // With a single element there is no bnd@2 to read. The check refuses the count itself before
    // any length is compared, although cnt does have 12 elements.
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_grid", one, 2, ev); }),
              "subroutine sig_test_grid: argument 1 must be an integer count");
    // Element numbers and steps both count from 1; a zero or missing number is a fault of the
    // text, found without any call.
    EXPECT_STREQ(arg_signature_fault({"t", "n:int x:dbl[n@0]"}), "name@ needs an element number from 1");
    EXPECT_STREQ(arg_signature_fault({"t", "n:int x:dbl[n@]"}), "name@ needs an element number from 1");
    EXPECT_STREQ(arg_signature_fault({"t", "n:int x:dbl[n@1:]"}), "name@i: needs a step from 1");
}

TEST_F(ArgSignatures, ALengthCanSumEveryStepOfACount) {
    // Components (p, d, q) = (2, 1, 1) and (0, 1, 1): p + q over them is 4.
    s_object *orders = alcvec(S_MODE_INT, 6, ev);
    // orders@1:3 adds elements 1 and 4 (2 + 0) and orders@3:3 adds elements 3 and 6 (1 + 1), which
    // makes 4. Elements 2 and 5, the d of each component, are not read.
    const int32_t values[] = {2, 1, 1, 0, 1, 1};
    std::copy(values, values + 6, orders->value.Long);
    s_object *enough[] = {orders, doubles(4)}, *short_one[] = {orders, doubles(3)};
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_strided", enough, 2, ev); }), "(no error)");
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_strided", short_one, 2, ev); }),
              "subroutine sig_test_strided: argument 2 (coef) has 3 elements; orders@1:3+orders@3:3 needs 4");
    // This is element 6, the last one that orders@3:3 reads. The sum would fall to 2 and coef
    // would be long enough, but each element summed must itself be a count of 0 or more.
    orders->value.Long[5] = -1;
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_strided", enough, 2, ev); }),
              "subroutine sig_test_strided: argument 1 (orders) must be a count of 0 or more, not -1");
}

// A count that doubles as a mode (negative: another way of working) is
// read through pos(); max() gives the least length any mode needs.
TEST_F(ArgSignatures, AModeArgumentCountsOnlyWhenPositive) {
    // With n = 2 and k = 3 the length is max(1, 3*2) = 6. For k = -3 or 0, pos(k) is 0 and max()
    // leaves 1, so an empty v is still refused. An NA in k is refused rather than taken for a
    // negative mode, and n, read without pos(), may not be negative.
    struct { long n, k, vlen; const char *message; } cases[] = {
        {2, 3, 6, "(no error)"},
        {2, 3, 5, "subroutine sig_test_mode: argument 3 (v) has 5 elements; max(1, pos(k) * n) needs 6"},
        {2, -3, 1, "(no error)"},
        {2, 0, 1, "(no error)"},
        {2, -3, 0, "subroutine sig_test_mode: argument 3 (v) has 0 elements; max(1, pos(k) * n) needs 1"},
        {2, INT_MIN, 9, "subroutine sig_test_mode: argument 2 (k) must be an integer, not NA"},
        {-2, 3, 9, "subroutine sig_test_mode: argument 1 (n) must be a count of 0 or more, not -2"},
    };
    for (auto &c : cases) {
        s_object *args[] = {ints(c.n), ints(c.k), doubles(c.vlen)};
        EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_mode", args, 3, ev); }), c.message)
            << c.n << " " << c.k << " " << c.vlen;
    }
    // Covers wrong numbers and kinds of operand, a function that is not known, and a missing
    // parenthesis. pos() and abs() take one value, so a stepped sum inside them is a fault.
    struct { const char *args, *fault; } bad[] = {
        {"n:int x:dbl[max(n)]", "max() takes two lengths"},
        {"n:int x:dbl[pos(2)]", "pos() takes the name of an argument"},
        {"n:int x:dbl[min(n, 1)]", "a length calls no function but max(), pos(), abs(), len(), least() or prod()"},
        {"n:int x:dbl[abs(n@1:2)]", "abs() takes one value, not a sum"},
        {"n:int x:dbl[abs(3)]", "abs() takes the name of an argument"},
        {"n:int x:dbl[pos(n@1:2)]", "pos() takes one value, not a sum"},
        {"n:int x:dbl[max(n, 1]", "unbalanced parentheses in a length"},
    };
    for (auto &b : bad) EXPECT_STREQ(arg_signature_fault({"t", b.args}), b.fault) << b.args;
    // The counterpart of the faults above: nested calls, an element number inside pos() and
    // arithmetic around max() are all well formed.
    EXPECT_EQ(arg_signature_fault({"t", "n:int m:int x:dbl[max(pos(n@1), m*2) + 1]"}), nullptr);
}

// A count whose sign is a mode (a negative n: work on the given order
// rather than a fresh one) is read by its size through abs().
TEST_F(ArgSignatures, ASignedCountIsReadBySize) {
    // Here x is declared before the n that its length names, so a length may refer to a later
    // argument. Both 3 and -3 need three elements. INT_MIN is NA and has no size, so it is
    // refused.
    struct { long n, xlen; const char *message; } cases[] = {
        {3, 3, "(no error)"},
        {-3, 3, "(no error)"},
        {0, 0, "(no error)"},
        {-3, 2, "subroutine sig_test_signed: argument 1 (x) has 2 elements; abs(n) needs 3"},
        {INT_MIN, 9, "subroutine sig_test_signed: argument 2 (n) must be an integer, not NA"},
    };
    for (auto &c : cases) {
        s_object *args[] = {doubles(c.xlen), ints(c.n)};
        EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_signed", args, 2, ev); }), c.message)
            << c.n << " " << c.xlen;
    }
}

// An index argument's values must lie in their range (each place of a
// record in its own, taken in turn), after every length holds; len() is
// the length of an argument of any mode and least() the smallest count.
TEST_F(ArgSignatures, IndexArgumentsStayInTheirRanges) {
    auto vec = [&](std::initializer_list<int32_t> v) {
        s_object *x = alcvec(S_MODE_INT, static_cast<long>(v.size()), ev);
        std::copy(v.begin(), v.end(), x->value.Long);
        return x;
    };
    // The fifth argument, n, is always 4, so k may run from -1 to 4, and len(x) is 3 in every row.
    // Both ends of a range are allowed, as i = {1, 3} and k = -1 or 4 show. The messages give the
    // range as declared and then its values for this call.
    struct { long xlen, ylen; std::initializer_list<int32_t> i; int32_t k; const char *message; } cases[] = {
        {3, 3, {1, 3}, -1, "(no error)"},
        {3, 5, {3, 2, 9}, 4, "(no error)"},  // only the first two of i; k up to n
        {3, 3, {1, 4}, 0, "subroutine sig_test_index: argument 3 (i) has 4 at element 2, outside 1:len(x) (1 to 3)"},
        {3, 3, {0, 1}, 0, "subroutine sig_test_index: argument 3 (i) has 0 at element 1, outside 1:len(x) (1 to 3)"},
        {3, 3, {INT_MIN, 1}, 0,
         "subroutine sig_test_index: argument 3 (i) has NA at element 1, outside 1:len(x) (1 to 3)"},
        {3, 3, {1, 1}, -2, "subroutine sig_test_index: argument 4 (k) has -2 at element 1, outside -1:n (-1 to 4)"},
        {3, 2, {1, 1}, 0, "subroutine sig_test_index: argument 2 (y) has 2 elements; len(x) needs 3"},
    };
    for (auto &c : cases) {
        s_object *args[] = {doubles(c.xlen), doubles(c.ylen), vec(c.i), ints(c.k), ints(4)};
        EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_index", args, 5, ev); }), c.message) << c.k;
    }
    // With n = 2 the four values are two records: the first place of each must lie in 1 to 2, the
    // second in 0 to 1. The final 2 would do in a first place but is out of range in a second.
    s_object *good[] = {ints(2), vec({1, 0, 2, 1})}, *bad[] = {ints(2), vec({1, 0, 2, 2})};
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_records", good, 2, ev); }), "(no error)");
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_records", bad, 2, ev); }),
              "subroutine sig_test_records: argument 2 (e) has 2 at element 4, outside 0:n-1 (0 to 1)");
    // The smallest of 4, 2 and 5 is 2, so index needs 3*2 = 6 elements; their product, 40, is what
    // table needs.
    s_object *lengths[] = {ints(3), vec({4, 2, 5}), alcvec(S_MODE_INT, 5, ev), doubles(40)};
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_least", lengths, 4, ev); }),
              "subroutine sig_test_least: argument 3 (index) has 5 elements; k*least(lengths) needs 6");
    // The index is made long enough first, because the check stops at the first argument that
    // fails and would not reach the table.
    lengths[2] = alcvec(S_MODE_INT, 6, ev);
    lengths[3] = doubles(39);
    EXPECT_EQ(error_of(ev, [&] { check_arg_signature("sig_test_least", lengths, 4, ev); }),
              "subroutine sig_test_least: argument 4 (table) has 39 elements; prod(lengths) needs 40");
    // Ranges follow the rules of lengths for the names they use, and besides need an int argument,
    // both ends and a closing brace.
    struct { const char *args, *fault; } bad_texts[] = {
        {"n:int x:dbl[len(y)]", "len() takes the name of an argument"},
        {"n:dbl x:dbl[least(n)]", "least() takes the name of an int argument"},
        {"n:int x:dbl{1:n}", "a range on an argument that is not int"},
        {"n:int i:int{1}", "a range is not low:high"},
        {"n:int i:int{1:n", "unclosed range"},
        {"n:int i:int{1:m}", "a length names no argument"},
    };
    for (auto &b : bad_texts) EXPECT_STREQ(arg_signature_fault({"t", b.args}), b.fault) << b.args;
}

}  // namespace
