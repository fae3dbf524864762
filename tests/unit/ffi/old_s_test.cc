// Old-S objects in the index memory: entries and directories, the
// allocators, argument finding by name and abbreviation, and coercion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "ffi/string_utils_f.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;

// Fixture for the old-S tests. Entries, directories and strings are handled as int32_t indices,
// and the storage stack that is reset before and after each test keeps one test's allocations out
// of the next.
class OldS : public kelb_test::LayerTest {
  protected:
    // The base fixture comes up before the stack and the line buffer are touched, and TearDown
    // runs the other way round: the stack is reset while the base fixture is still up.
    void SetUp() override {
        LayerTest::SetUp();
        storage_stack_reset();
        line_buffer_clear();
    }
    void TearDown() override {
        storage_stack_reset();
        LayerTest::TearDown();
    }
    // What a failing call prints on unit 2, then the message of its error
    // as a line ("" when it does not fail).
    std::string abort_line(const std::function<void()> &fn) {
        // The capture has to be in place before fn runs, because what the failing call prints goes
        // to the stream that is current at that moment. Its destructor puts the old streams back
        // on both return paths.
        rtl_test::captured_output cap;
        std::string message = error_of(ev, fn);
        // A call that does not fail hands back the marker "(no error)" without a newline and drops
        // what was printed, so it can't equal an expected line ending in "\n".
        if (message == "(no error)") return message;
        // An empty message adds no line of its own, so a routine that only prints is compared by
        // its printed text alone.
        return cap.take_err() + (message.empty() ? "" : message + "\n");
    }
};

// An entry is four words: name index, mode, length and index of the values. A directory is an
// eight-word header (tag 8 in word 1, count in word 2, code in word 5, capacity in word 7)
// followed by its entries, so entry i starts at d + 8 + 4 * (i - 1).
int32_t *W(int32_t k) { return item_address(k); }
// Reals occupy one word each in the same memory, so the same index serves both views and only the
// pointer type differs.
float *F(int32_t k) { return reinterpret_cast<float *>(item_address(k)); }
int32_t str(const char *s) { return store_string(s, static_cast<long>(std::strlen(s))); }
// Name words 0 (unnamed) and 1 (argument already taken) are marks and not strings, so they read as
// "" and are kept away from char_address.
std::string text(int32_t c) { return c > 1 ? char_address(c) : ""; }

// The routines take their arguments by address; this wrapper supplies addressable copies so that
// tests can pass literals.
int32_t vec(int32_t mode, int32_t n) { return getvec_(&mode, &n); }

int32_t ints(std::initializer_list<int32_t> values) {
    int32_t e = vec(2, static_cast<int32_t>(values.size()));
    int32_t i = 0;
    // The entry holds the index of its values, not the values, hence the two lookups: W(e)[3] is
    // that index and the outer W turns it into a pointer.
    for (int32_t v : values) W(W(e)[3])[i++] = v;
    return e;
}

int32_t reals(std::initializer_list<float> values) {
    int32_t e = vec(3, static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (float v : values) F(W(e)[3])[i++] = v;
    return e;
}

// An argument directory of the entries, each with its name (nullptr for
// an unnamed one).
int32_t arguments(std::initializer_list<std::pair<const char *, int32_t>> args) {
    // The directory is created with its full count, so each position from 1 to n can be filled in
    // place and the count word needs no update afterwards.
    int32_t n = static_cast<int32_t>(args.size()), zero = 0;
    int32_t d = alcdir_(&n, &zero, &zero);
    int32_t i = 0;
    for (auto &a : args) {
        ++i;
        putel_(&d, &i, &a.second);
        // The name goes in after putel_, which copies all four words of the entry and would
        // overwrite a name set earlier with that of the source.
        W(gtenty_(&d, &i))[0] = a.first ? str(a.first) : 0;
    }
    return d;
}

TEST_F(OldS, VectorsDirectoriesAndReferences) {
    // Even an entry of mode 0 and length 0 gets a value index: it points at the word right behind
    // the four words of the entry.
    int32_t e = vec(0, 0);
    EXPECT_EQ(W(e)[0], 0);
    EXPECT_EQ(W(e)[1], 0);
    EXPECT_EQ(W(e)[2], 0);
    EXPECT_EQ(W(e)[3], e + 4);
    int32_t v = vec(3, 4);
    EXPECT_EQ(W(v)[2], 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(W(v + 4)[i], 0);

    int32_t zero = 0, name = str("m"), code = 21, two = 2;
    int32_t d = alcdir_(&zero, &name, &zero);
    EXPECT_EQ(W(d)[1], 8);
    EXPECT_EQ(W(d)[2], 0);
    EXPECT_EQ(W(d)[7], 0);
    int32_t one = 1;
    // The position is not checked against the capacity: with room for 0 entries, position 1 still
    // gives the address just past the header.
    EXPECT_EQ(gtenty_(&d, &one), d + 8);
    int32_t d2 = alcdir_(&two, &name, &code);
    EXPECT_EQ(W(d2)[2], 2);
    EXPECT_EQ(W(d2)[3], name);
    EXPECT_EQ(W(d2)[5], 21);
    EXPECT_EQ(W(d2)[7], 2);
    putel_(&d2, &two, &v);
    // Position 2 lies at d2 + 8 + 4 = d2 + 12. The 16 bytes are the whole entry, value index
    // included, so the directory shares the values of v and holds no second set.
    EXPECT_EQ(0, std::memcmp(W(d2 + 12), W(v), 16));

    // A structure is an entry of mode 6 whose value index leads to a directory. Its own length
    // stays 0; the number of components is found in the directory.
    int32_t r = alcstx_(&two, &name);
    EXPECT_EQ(W(r)[1], 6);
    EXPECT_EQ(W(r)[2], 0);
    EXPECT_EQ(W(W(r)[3])[1], 8);
    EXPECT_EQ(W(W(r)[3])[5], 0);
}

TEST_F(OldS, LayoutErrors) {
    // Modes 6 and 8 do occur in word 1 of structures and directories, but they can't be requested
    // as plain vectors.
    for (int32_t mode : {4, 6, 8})
        EXPECT_EQ(abort_line([&] { vec(mode, 1); }), "getvec: unrecognized mode in old-S function\n");
    EXPECT_EQ(abort_line([&] { vec(2, -1); }), "getvec: negative length in old-S function\n");
    int32_t four = 4, n = 0, x = 0;
    // The mode is checked although the count is 0 and there is nothing to copy. Only the message
    // is compared here, through error_of.
    EXPECT_EQ(error_of(ev, [&] { qcopy_(&x, &x, &n, &four); }), "Unrecognized mode 4 in qcopy");
}

TEST_F(OldS, CopiesTranslateMissingValues) {
    float source[4] = {1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
    int32_t k = vec(3, 4);
    // The raw bytes are placed directly in the index memory, so the NaN is still an ordinary one
    // when alcveq_ reads it.
    std::memcpy(W(W(k)[3]), source, sizeof source);
    int32_t mode = 3, n = 4, from = W(k)[3];
    // The source is given as the index of the values, W(k)[3], and not as the index of the entry.
    // The copy turns the NaN into NA, while both infinities pass unchanged.
    int32_t e = alcveq_(&mode, &n, &from);
    const float *got = F(W(e)[3]);
    EXPECT_EQ(got[0], 1.5f);
    EXPECT_EQ(test_na(got + 1, 3, ev), NA_CODE_NA);
    EXPECT_EQ(got[2], std::numeric_limits<float>::infinity());
    EXPECT_EQ(got[3], -std::numeric_limits<float>::infinity());
}

// The last argument of these allocators says whether the data are used: with yes the values are
// copied in, with no the data pointer may be null.
TEST_F(OldS, VectorAllocators) {
    int32_t r = 3, i = 2, c = 5, yes = 1, no = 0, three = 3, zero = 0;
    float x[3] = {1, 2, 3};
    int32_t e = alcvesr_(&r, &three, x, &yes);
    EXPECT_EQ(F(W(e)[3])[2], 3.0f);
    EXPECT_EQ(W(alcvesr_(&r, &zero, x, &yes))[2], 0);
    int32_t strings = alcvesc_(&c, &three, nullptr, &no);
    const int32_t *sv = W(W(strings)[3]);
    // Without data the elements of a character vector share one index of an empty string. That
    // index is not 0, so each element can be read as a string at once.
    EXPECT_EQ(sv[0], sv[1]);
    EXPECT_EQ(sv[1], sv[2]);
    EXPECT_EQ(text(sv[0]), "");
    EXPECT_NE(sv[0], 0);
    // The r, i, l and c forms accept only modes that suit their data type, and the n forms, which
    // have no typed data, refuse the flag that asks for data to be used. The closures hold
    // references to the locals above, which outlive the loop.
    struct {
        std::function<void()> fn;
        const char *line;
    } cases[] = {
        {[&] { alcvesr_(&i, &three, x, &yes); }, "Internal error: bad mode in alcves r\n"},
        {[&] { alcvesi_(&r, &three, nullptr, &no); }, "Internal error: bad mode in alcves i\n"},
        {[&] { alcvesl_(&r, &three, nullptr, &no); }, "Internal error: bad mode in alcves l\n"},
        {[&] { alcvesc_(&r, &three, nullptr, &no); }, "Internal error: bad mode in alcves c\n"},
        {[&] { alcvesn_(&r, &three, nullptr, &yes); }, "Internal error: usedat!=0 in alcvesn\n"},
        {[&] { alcmasr_(&i, &three, &three, x, &no); }, "Internal error: bad mode in alcmas r\n"},
        {[&] { alcmasi_(&r, &three, &three, nullptr, &no); }, "Internal error: bad mode in alcmas i\n"},
        {[&] { alcmasn_(&r, &three, &three, nullptr, &yes); }, "Internal error: usedat!=0 in alcmasn\n"},
        {[&] { float s = 1; alctssr_(&i, &s, &s, &s, nullptr, &no); }, "Internal error: bad mode in alctss r\n"},
        {[&] { float s = 1; alctssn_(&r, &s, &s, &s, nullptr, &yes); }, "Internal error: usedat!=0 in alctssn\n"},
    };
    for (auto &k : cases) EXPECT_EQ(abort_line(k.fn), k.line);
}

TEST_F(OldS, Matrices) {
    int32_t r = 3, two = 2, three = 3, zero = 0, five = 5, minus = -1, yes = 1, no = 0;
    float x[6] = {1, 2, 3, 4, 5, 6};
    // The whole matrix is one block: structure entry at m, directory header at m + 4, Dim at m +
    // 12 and Data at m + 16. Later tests rely on these offsets.
    int32_t m = alcmasr_(&r, &two, &three, x, &yes);
    EXPECT_EQ(W(m)[1], 6);
    EXPECT_EQ(W(m)[3], m + 4);
    EXPECT_EQ(W(m + 4)[5], 21);
    EXPECT_EQ(text(W(m + 12)[0]), "Dim");
    EXPECT_EQ(W(W(m + 12)[3])[0], 2);
    EXPECT_EQ(W(W(m + 12)[3])[1], 3);
    EXPECT_EQ(text(W(m + 16)[0]), "Data");
    // The length of Data is the product of the extents, 2 * 3 = 6, so the last value is at offset
    // 5.
    EXPECT_EQ(W(m + 16)[2], 6);
    EXPECT_EQ(F(W(m + 16)[3])[5], 6.0f);
    // Every extent below 1 is refused, also when the product is positive;
    // a product past 32 bits is refused too.
    int32_t big = 65536;
    EXPECT_EQ(abort_line([&] { alcmasr_(&r, &zero, &five, x, &no); }), "zero or neg. array extent\n");
    // The product (-1) * (-1) = 1 looks like a valid size, so the extents have to be tested one at
    // a time.
    EXPECT_EQ(abort_line([&] { alcmasr_(&r, &minus, &minus, x, &no); }), "zero or neg. array extent\n");
    // 65536 * 65536 is 2^32, whose low 32 bits are 0; the size has to be checked before it is cut
    // down to an int32_t.
    EXPECT_EQ(abort_line([&] { alcmasn_(&r, &big, &big, nullptr, &no); }),
              "array too large for old-S function\n");
}

TEST_F(OldS, TimeSeriesCounts) {
    int32_t r = 3, no = 0;
    struct {
        float start, end, frequency;
        int32_t count;
    } cases[] = {{1, 2, 12, 13}, {1.0f, 1.2f, 4, 2}, {1, 10, 1, 10}};
    // The count is (end - start) * frequency + 1 taken to the nearest whole number. From 1 to 2 at
    // 12 this is 13; from 1.0 to 1.2 at 4 it is 1.8, which must give 2, where cutting off the
    // fraction would give 1.
    for (auto &c : cases) {
        int32_t t = alctssr_(&r, &c.start, &c.end, &c.frequency, nullptr, &no);
        EXPECT_EQ(W(t + 4)[5], 20);
        EXPECT_EQ(text(W(t + 12)[0]), "Tsp");
        EXPECT_EQ(F(W(t + 12)[3])[2], c.frequency);
        EXPECT_EQ(W(t + 16)[2], c.count) << c.start << " " << c.end;
    }
    float s = 10, e = 1, f = 1, huge = 1e30f, zero = 0;
    // From 10 to 1 at frequency 1 the formula gives -8, which is no length; the next case gives
    // about 1e30, which no int32_t can hold.
    EXPECT_EQ(abort_line([&] { alctssr_(&r, &s, &e, &f, nullptr, &no); }), "invalid time series length\n");
    EXPECT_EQ(abort_line([&] { alctssr_(&r, &zero, &huge, &f, nullptr, &no); }),
              "invalid time series length\n");
}

TEST_F(OldS, Structures) {
    int32_t name = str("s"), a = ints({1, 2}), b = reals({3});
    // The name must be set before the structure is built, since the directory receives a copy of
    // the entry and does not follow later changes to a.
    W(a)[0] = str("a");
    int32_t f2 = alcfn2_(&name, &a, &b);
    EXPECT_EQ(W(f2 + 4)[2], 2);
    EXPECT_EQ(W(f2 + 4)[7], 2);
    EXPECT_EQ(W(f2 + 4)[5], 10);
    EXPECT_EQ(0, std::memcmp(W(f2 + 12), W(a), 16));
    EXPECT_EQ(0, std::memcmp(W(f2 + 16), W(b), 16));
    int32_t s = alcstr_(&name, &a);
    // Unlike alcfn2_, whose capacity equals its two components, alcstr_ leaves room for five, so
    // components can be inserted without a new directory.
    EXPECT_EQ(W(s + 4)[7], 5);
    EXPECT_EQ(W(alcser_(&name, &a) + 4)[5], 170);

    int32_t six = 6, no = 0, marker = not_given_marker, ten = 10, one = 1, two = 2;
    // With neither a count nor a component the directory is empty, again with room for five.
    int32_t h = alchisn_(&six, &marker, &a, &no);
    EXPECT_EQ(W(h + 4)[2], 0);
    EXPECT_EQ(W(h + 4)[7], 5);
    h = alchisn_(&six, &ten, &marker, &no);
    EXPECT_EQ(W(h + 4)[2], 10);
    // This is the tenth entry: its header starts at h + 4, and 8 + 4 * 9 = 44 words further on is
    // h + 48. Mode 0 shows that entries not supplied are null up to the last one.
    EXPECT_EQ(W(h + 4 + 4 * 10 + 4)[1], 0);
    h = alchisn_(&six, &one, &a, &no);
    EXPECT_EQ(0, std::memcmp(W(h + 12), W(a), 16));
    // One component can fill a directory of one, but a count of 2 leaves the second without data
    // and is refused. That the vector a has two values plays no part.
    EXPECT_EQ(abort_line([&] { alchisn_(&six, &two, &a, &no); }), "bad data for structure\n");
}

TEST_F(OldS, ArgumentsByNameAbbreviationAndPosition) {
    int32_t names[3] = {str("xlim"), str("xlab"), str("ylim")};
    int32_t three = 3, yes = 1, no = 0;
    int32_t x = ints({1}), y = ints({2}), z = ints({3});
    // "ylim" abbreviated, then the positional arguments from the left.
    int32_t d = arguments({{nullptr, x}, {"yl", y}, {nullptr, z}});
    // Finding an argument uses it up: its name word becomes 1 and later searches pass over it. The
    // order of these calls therefore matters. "yl" goes to ylim first, xlim then gets the first
    // unnamed entry at d + 8, xlab the next at d + 16, and a repeated search finds nothing and
    // returns 0.
    int32_t got = fndarg_(&d, &names[2], names, &three, &yes);
    EXPECT_EQ(got, d + 12);
    EXPECT_EQ(W(got)[0], 1);
    EXPECT_EQ(fndarg_(&d, &names[0], names, &three, &yes), d + 8);
    EXPECT_EQ(fndarg_(&d, &names[1], names, &three, &yes), d + 16);
    EXPECT_EQ(fndarg_(&d, &names[1], names, &three, &yes), 0);
    // An exact name wins; without abbreviation only exact names count.
    d = arguments({{"xl", x}, {"xlim", y}});
    // "xl" stands first and fits both xlim and xlab, so the search fails although the exact name
    // follows it.
    EXPECT_EQ(abort_line([&] { fndarg_(&d, &names[0], names, &three, &yes); }),
              "Supplied argument names ambiguous when looking for \"xlim\"\n");
    d = arguments({{"xlim", y}, {"xl", x}});
    // With the same two arguments in the other order, the exact name is met first and "xl" causes
    // no error.
    EXPECT_EQ(fndarg_(&d, &names[0], names, &three, &yes), d + 8);
    d = arguments({{"yl", x}, {nullptr, y}});
    // Without abbreviation the unnamed argument is not handed out by position either, so the
    // result is 0 even though one is free.
    EXPECT_EQ(fndarg_(&d, &names[2], names, &three, &no), 0);
    // An omitted argument is taken and reported absent.
    int32_t twelve = 12, zero = 0;
    int32_t omitted = vec(0, 0);
    // Mode 12 marks an omitted argument. It is set before the directory is built because the entry
    // is copied into it.
    W(omitted)[1] = twelve;
    d = arguments({{"ylim", omitted}});
    EXPECT_EQ(fndarg_(&d, &names[2], names, &three, &no), 0);
    // The 0 returned above does not mean the entry was left alone: it is marked as taken, so it
    // can't be found again.
    EXPECT_EQ(W(d + 8)[0], 1);
    (void)zero;
    // An exact match gives 1 even for two empty strings. A name that is empty or longer than its
    // candidate gives -1.
    EXPECT_EQ(matchn_("", ""), 1);
    EXPECT_EQ(matchn_("", "a"), -1);
    EXPECT_EQ(matchn_("ab", "a"), -1);
}

TEST_F(OldS, ResultsGrowAndEntriesInsert) {
    int32_t zero = 0, d = alcdir_(&zero, &zero, &zero), count = 0;
    // Growth happens only when the directory is full: from 0 to 2 at the first result and from 2
    // to 6 at the third, which fits twice the old capacity plus 2.
    int32_t capacities[4] = {2, 2, 6, 6};
    for (int i = 0; i < 4; i++) {
        int32_t e = ints({i}), name = str("v");
        // The directory index is passed by address and has to be read again after each call, as a
        // larger directory may take the place of the old one.
        zzrtrn_(&d, &count, &e, &name);
        EXPECT_EQ(W(d)[7], capacities[i]);
    }
    EXPECT_EQ(W(d)[2], 4);
    EXPECT_EQ(W(W(d + 20)[3])[0], 3);

    int32_t one = 1, name = 0;
    int32_t first = ints({7});
    int32_t s = alcstr_(&name, &first);
    int32_t dir = W(s)[3];
    int32_t e = ints({8}), marker = not_given_marker;
    // There is spare room here, so the directory stays where it is and the old first component
    // moves from dir + 8 to dir + 12.
    yenter_(&s, &one, &e);
    EXPECT_EQ(W(s)[3], dir);
    EXPECT_EQ(W(W(dir + 8)[3])[0], 8);
    EXPECT_EQ(W(W(dir + 12)[3])[0], 7);
    int32_t f = alcfn1_(&name, &first);
    // The marker stands for no given position. This directory has no spare room, so a larger one
    // is made elsewhere and the entry of f is pointed to it; an index of the old directory kept by
    // a caller would be stale.
    yenter_(&f, &marker, &e);
    EXPECT_NE(W(f)[3], f + 4);
    EXPECT_EQ(W(W(f)[3])[7], 4);
    EXPECT_EQ(W(W(f)[3])[2], 2);
}

TEST_F(OldS, CoercionOfModes) {
    int32_t two = 2, three = 3, one = 1, any = 11, yes = 1, no = 0;
    int32_t na = static_cast<int32_t>(na_pattern);
    int32_t v = ints({1, na, 3}), y = 0;
    // The fourth argument allows missing values. The integer NA has to become the real NA and not
    // the number its bit pattern would convert to.
    coevesex_(&v, &y, &three, &yes, &no);
    EXPECT_EQ(W(v)[1], 3);
    EXPECT_EQ(F(W(v)[3])[0], 1.0f);
    EXPECT_EQ(test_na(F(W(v)[3]) + 1, 3, ev), NA_CODE_NA);
    int32_t name = str("x");
    v = ints({1, na});
    // When missing values are not allowed, the last argument supplies the name quoted in the
    // message.
    EXPECT_EQ(abort_line([&] { coevesex_(&v, &y, &three, &no, &name); }),
              "Missing values not allowed in x\n");
    // Real to integer truncates; out of range and NaN give NA.
    v = reals({2.7f, -2.7f, 3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN()});
    ssrclangcoeves_(&v, &y, &two, &yes);
    const int32_t *iv = W(W(v)[3]);
    EXPECT_EQ(iv[0], 2);
    EXPECT_EQ(iv[1], -2);
    for (int i = 2; i < 5; i++) EXPECT_EQ(iv[i], na) << i;
    v = ints({5, 0});
    ssrclangcoeves_(&v, &y, &one, &yes);
    // True is stored as -1, so each nonzero number becomes -1 and not 1.
    EXPECT_EQ(W(W(v)[3])[0], -1);
    EXPECT_EQ(W(W(v)[3])[1], 0);
    v = ints({1, na});
    // Mode 11 accepts a numeric vector as it is: the integers keep mode 2.
    ssrclangcoeves_(&v, &y, &any, &yes);
    EXPECT_EQ(W(v)[1], 2);
    int32_t c = vec(5, 1);
    EXPECT_EQ(abort_line([&] { ssrclangcoeves_(&c, &y, &three, &yes); }), "Cannot change character to real\n");
    int32_t null = vec(0, 0);
    EXPECT_EQ(abort_line([&] { ssrclangcoeves_(&null, &y, &three, &yes); }), "Non-numeric vector\n");
}

TEST_F(OldS, CoercionToMatrices) {
    int32_t three = 3, yes = 1, data = 0, dim = 0;
    int32_t x = reals({1, 2, 3, 4, 5, 6});
    // A bare vector becomes a matrix with one column, here 6 by 1. The entry x itself turns into
    // the structure, while data and dim receive the indices of the components inside its
    // directory.
    coemas_(&x, &data, &dim, &three, &yes);
    EXPECT_EQ(W(x)[1], 6);
    int32_t d = W(x)[3];
    EXPECT_EQ(W(d)[5], 21);
    EXPECT_EQ(dim, d + 8);
    EXPECT_EQ(text(W(dim)[0]), "Dim");
    EXPECT_EQ(W(W(dim)[3])[0], 6);
    EXPECT_EQ(W(W(dim)[3])[1], 1);
    EXPECT_EQ(text(W(data)[0]), "Data");
    EXPECT_EQ(W(data)[2], 6);
    // A three-way Dim is refused.
    int32_t zero = 0, e = reals({1}), dims = ints({1, 1, 1});
    W(e)[0] = str("Data");
    W(dims)[0] = str("Dim");
    // Both names are set before this call, because alcfn2_ copies the entries and the components
    // are looked up by name.
    int32_t s = alcfn2_(&zero, &dims, &e);
    EXPECT_EQ(abort_line([&] { coemas_(&s, &data, &dim, &three, &yes); }),
              "Cannot coerce multi-way array to matrix\n");
}

TEST_F(OldS, Arrays) {
    int32_t r = 3, i = 2, three = 3, yes = 1, no = 0;
    int32_t dims[3] = {2, 3, 4};
    float x[24];
    for (int k = 0; k < 24; k++) x[k] = static_cast<float>(k + 1);
    // The layout is that of a matrix, with Dim at a + 12 and Data at a + 16; only the length of
    // Dim grows with the number of extents, and Data holds 2 * 3 * 4 = 24 values.
    int32_t a = alcarsr_(&r, &three, dims, x, &yes);
    EXPECT_EQ(W(a + 4)[5], 21);
    EXPECT_EQ(text(W(a + 12)[0]), "Dim");
    EXPECT_EQ(W(a + 12)[2], 3);
    EXPECT_EQ(W(W(a + 12)[3])[2], 4);
    EXPECT_EQ(W(a + 16)[2], 24);
    EXPECT_EQ(F(W(a + 16)[3])[23], 24.0f);
    // With the flag off x is ignored, although it is a valid pointer, and the values are zero.
    EXPECT_EQ(F(W(alcarsr_(&r, &three, dims, x, &no) + 16)[3])[23], 0.0f);
    int32_t n = alcarsn_(&i, &three, dims, nullptr, &no);
    EXPECT_EQ(W(n + 16)[1], 2);

    int32_t dim = a + 12, one = 1, two = 2, four = 4;
    EXPECT_EQ(iqqndx_(&dim, &one, &one, &one, &one, &one, &one), 0);
    // Subscripts count from 1, the result from 0, and the first subscript varies fastest: (2, 3,
    // 4) gives 1 + 2 * 2 + 3 * 6 = 23, the last element. Subscripts beyond the number of extents
    // are passed as 1.
    EXPECT_EQ(iqqndx_(&dim, &two, &three, &four, &one, &one, &one), 23);
    int32_t dims4[4] = {2, 3, 4, 5};
    // These extents ask for 120 values while x has 24, so the flag must stay off here.
    int32_t a4 = alcarsr_(&r, &four, dims4, x, &no);
    int32_t dim4 = a4 + 12;
    EXPECT_EQ(iqqndx_(&dim4, &one, &one, &one, &two, &one, &one), 24);

    int32_t zero_dims[3] = {2, 0, 4}, negative[2] = {-1, -1};
    EXPECT_EQ(abort_line([&] { alcarsr_(&r, &three, zero_dims, x, &no); }), "zero or neg. array extent\n");
    EXPECT_EQ(abort_line([&] { alcarsr_(&r, &two, negative, x, &no); }), "zero or neg. array extent\n");
    EXPECT_EQ(abort_line([&] { alcarsr_(&i, &three, dims, x, &no); }), "Internal error: bad mode in alcars r\n");
    EXPECT_EQ(abort_line([&] { alcarsn_(&i, &three, dims, x, &yes); }), "Internal error: usedat!=0 in alcarsn\n");
    int32_t matrix = alcmasr_(&r, &two, &three, x, &no), mdim = matrix + 12;
    // The Dim of a matrix has two extents, one fewer than iqqndx_ accepts.
    EXPECT_EQ(abort_line([&] { iqqndx_(&mdim, &one, &one, &one, &one, &one, &one); }),
              "use only 3- to 6-dimensional array\n");

    int32_t v = reals({1, 2, 3, 4, 5}), data = 0, d = 0;
    // A bare vector becomes an array with a single extent, its length 5, whereas coemas_ adds a
    // second extent of 1.
    coears_(&v, &data, &d, &r, &yes);
    int32_t s = W(v)[3];
    EXPECT_EQ(W(s)[5], 21);
    EXPECT_EQ(W(s)[2], 2);
    EXPECT_EQ(text(W(s + 8)[0]), "Dim");
    EXPECT_EQ(W(s + 8)[2], 1);
    EXPECT_EQ(W(W(s + 8)[3])[0], 5);
    EXPECT_EQ(text(W(s + 12)[0]), "Data");
    EXPECT_EQ(data, s + 12);
}

TEST_F(OldS, NameTablesAndComponentsByName) {
    const char *names[] = {"circles", "squares", "rectangles", "stars", "thermometers", "boxplots"};
    int32_t table[7];
    for (int i = 0; i < 6; i++) table[i] = str(names[i]);
    // The value 1 ends the table; match_ is given no length and needs this stop mark.
    table[6] = 1;
    const std::pair<const char *, int32_t> cases[] = {
        {"s", -1}, {"sq", 2}, {"boxplots", 6}, {"box", 6}, {"c", 1}, {"z", -1}, {"", -1}};
    for (auto &c : cases) {
        int32_t name = str(c.first);
        // Positions count from 1. "s" fits both squares and stars and gives -1, the same answer as
        // for no match at all, while "sq" is enough for position 2.
        EXPECT_EQ(match_(&name, table), c.second) << c.first;
    }
    // Every second word, at most n positions.
    int32_t strided[4] = {str("ab"), 0, str("abc"), 0};
    int32_t two = 2, one = 1, zero = 0;
    // The third argument is the step in words and the fourth the number of names looked at. "a" is
    // ambiguous among two names but gives 1 when only the first is considered, and a count of 0
    // finds nothing.
    EXPECT_EQ(match2_("abc", strided, &two, &two), 2);
    EXPECT_EQ(match2_("a", strided, &two, &two), -1);
    EXPECT_EQ(match2_("a", strided, &two, &one), 1);
    EXPECT_EQ(match2_("ab", strided, &two, &zero), -1);

    int32_t x = ints({1}), y = reals({2});
    int32_t d = arguments({{"x", x}, {"y", y}});
    const int32_t reference = 6;
    // The arguments are name, mode, length and value index, so this makes an unnamed structure
    // entry of mode 6 over the directory d.
    int32_t ref = ientry_(&zero, &reference, &zero, &d), yname = str("y");
    EXPECT_EQ(xtfrom_(&ref, &yname), d + 12);
    // An entry that is a plain vector has no components, and the search gives 0 instead of
    // failing.
    EXPECT_EQ(xtfrom_(&x, &yname), 0);
}

TEST_F(OldS, DirectoryAndDeepCopies) {
    int32_t zero = 0, two = 2;
    int32_t a = ints({1, 2}), c = vec(5, 2), taken = reals({5});
    W(W(c)[3])[0] = str("p");
    W(W(c)[3])[1] = str("q");
    int32_t inner = arguments({{"c", c}, {"t", taken}});
    W(inner + 12)[0] = 1;  // taken by the command
    int32_t inner_ref = ientry_(&zero, &zero, &zero, &inner);
    // The mode has to be 6 before the outer directory is filled, since that directory gets a copy
    // of this entry as it stands.
    W(inner_ref)[1] = 6;
    int32_t outer = arguments({{"a", a}, {"s", inner_ref}});
    int32_t x = ientry_(&zero, &zero, &zero, &outer);
    W(x)[1] = 6;

    // The copy follows structures to the bottom: the outer and inner directories and the values of
    // a and c are new, and only the component marked as taken keeps its old value index.
    int32_t copy = copys_(&x);
    int32_t d = W(copy)[3];
    EXPECT_NE(d, outer);
    EXPECT_EQ(W(d)[7], 2);
    EXPECT_NE(W(d + 8)[3], W(a)[3]);
    EXPECT_EQ(W(W(d + 8)[3])[1], 2);
    int32_t d2 = W(d + 12)[3];
    EXPECT_NE(d2, inner);
    // Character values are copied as character indices; a taken component
    // shares its values.
    EXPECT_NE(W(d2 + 8)[3], W(c)[3]);
    EXPECT_EQ(text(W(W(d2 + 8)[3])[1]), "q");
    EXPECT_EQ(W(d2 + 12)[3], W(taken)[3]);
    // Writing to the original after the copy shows that the two don't share storage: the copy
    // still reads 1.
    W(W(a)[3])[0] = 9;
    EXPECT_EQ(W(W(d + 8)[3])[0], 1);
    EXPECT_EQ(W(W(copys_(&a))[3])[1], 2);

    // cpdir_ keeps the count as capacity and refuses what is not a directory.
    int32_t big = alcdir_(&two, &zero, &zero);
    W(big)[2] = 1;
    EXPECT_EQ(W(cpdir_(&big))[7], 1);
    EXPECT_EQ(abort_line([&] { cpdir_(&a); }), "cpdir: bad mode\n");

    // Twenty nested structures are copied, twenty-one are refused.
    auto nested = [&](int levels) {
        int32_t e = ints({1});
        for (int i = 0; i < levels; i++) {
            int32_t one = 1;
            int32_t dir = alcdir_(&one, &zero, &zero);
            putel_(&dir, &one, &e);
            e = ientry_(&zero, &zero, &zero, &dir);
            W(e)[1] = 6;
        }
        return e;
    };
    int32_t twenty = nested(20), twenty_one = nested(21);
    EXPECT_EQ(W(copys_(&twenty))[1], 6);
    EXPECT_EQ(abort_line([&] { copys_(&twenty_one); }), "structure with more than 20 levels\n");
}

TEST_F(OldS, WarningLinesAndIntegerStrings) {
    rtl_test::captured_output cap;
    int32_t name = str("plot"), five = 5, zero = 0;
    // The last argument is the length of the text. The count before it decides whether the text
    // appears: with 0 the line ends after the name.
    swarnp_(&name, "check", &five, 5);
    swarnp_(&name, "check", &zero, 5);
    EXPECT_EQ(cap.take_err(), "Warning in plot: check\nWarning in plot\n");
    const std::pair<int32_t, const char *> cases[] = {{-42, "-42"}, {0, "0"}, {2147483647, "2147483647"}};
    for (auto &c : cases) {
        int32_t s = i2str_(&c.first);
        EXPECT_EQ(text(s), c.second);
        // The conversion must leave nothing in the shared line buffer, or the digits would show up
        // in the next output line.
        EXPECT_EQ(line_buffer().fill_count, 0);
    }
    // Nothing fills the keyed table: the result is never written.
    uintptr_t result = 77;
    int32_t key = 0;
    search_(0, &key, &result, 0, [](void *, uintptr_t, int32_t *, uintptr_t, uintptr_t, int32_t *) -> uintptr_t {
        return 1;
    });
    EXPECT_EQ(result, 77u);
}

TEST_F(OldS, ShapesAndVectorUtilities) {
    int32_t three = 3, yes = 1, data = 0, tsp = 0;
    // A bare vector becomes a time series with a default Tsp first.
    int32_t x = ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The default Tsp is start 1, end 10 and frequency 1, which matches the ten values: (10 - 1) *
    // 1 + 1 = 10. Data is coerced to real at the same time.
    coetss_(&x, &data, &tsp, &three, &yes);
    int32_t s = W(x)[3];
    EXPECT_EQ(tsp, s + 8);
    EXPECT_EQ(text(W(tsp)[0]), "Tsp");
    EXPECT_EQ(W(s)[5], 0);
    EXPECT_EQ(F(W(tsp)[3])[0], 1.0f);
    EXPECT_EQ(F(W(tsp)[3])[1], 10.0f);
    EXPECT_EQ(F(W(tsp)[3])[2], 1.0f);
    EXPECT_EQ(W(data)[1], 3);
    EXPECT_EQ(F(W(data)[3])[9], 10.0f);
    int32_t t2 = 0;
    // A second call finds a finished time series and returns the same Tsp entry, so repeated
    // coercion adds nothing.
    coetss_(&x, &data, &t2, &three, &yes);
    EXPECT_EQ(t2, tsp);
    int32_t zero = 0, empty = arguments({{"Tsp", ints({1})}, {"b", ints({2})}});
    int32_t ref = ientry_(&zero, &zero, &zero, &empty);
    W(ref)[1] = 6;
    // The name Tsp alone is not enough: here it has one value and the other component is not
    // called Data.
    EXPECT_EQ(abort_line([&] { coetss_(&ref, &data, &tsp, &three, &yes); }), "invalid time series\n");

    // coehis_ wraps a vector and leaves the entry itself as it was.
    int32_t v = reals({1}), before = v, y = 0;
    // Here the caller's index v is moved to a new structure, whereas coemas_ and coetss_ change
    // the entry behind the index. The new Data entry shares the values of the old one.
    coehis_(&v, &y);
    EXPECT_EQ(y, v);
    EXPECT_NE(v, before);
    EXPECT_EQ(W(before)[1], 3);
    EXPECT_EQ(W(v + 4)[2], 1);
    EXPECT_EQ(text(W(v + 12)[0]), "Data");
    EXPECT_EQ(W(v + 12)[3], W(before)[3]);
    int32_t again = v;
    coehis_(&again, &y);
    EXPECT_EQ(again, v);

    // numode_: the mode of the vector or of the Data an object stands for.
    int32_t two_parts = arguments({{"a", ints({1})}, {"b", ints({2})}});
    int32_t r2 = ientry_(&zero, &zero, &zero, &two_parts), one_part = arguments({{nullptr, ints({1})}});
    int32_t r1 = ientry_(&zero, &zero, &zero, &one_part);
    W(r2)[1] = W(r1)[1] = 6;
    // Two components, neither named Data, leave the object a structure of mode 6; a single
    // component stands for the object even when it has no name.
    EXPECT_EQ(numode_(&r2), 6);
    EXPECT_EQ(numode_(&r1), 2);
    EXPECT_EQ(numode_(&x), 3);
    EXPECT_EQ(numode_(&tsp), 3);

    // ssrclangcoevec_ makes the entry itself the coerced vector.
    int32_t w = ints({4, 5});
    W(w)[0] = str("w");
    int32_t wref = alcstr_(&zero, &w), out = 0;
    ssrclangcoevec_(&wref, &out, &three, &yes);
    EXPECT_EQ(out, wref);
    EXPECT_EQ(W(wref)[1], 3);
    EXPECT_EQ(F(W(wref)[3])[1], 5.0f);

    int32_t na = static_cast<int32_t>(na_pattern);
    int32_t m = ints({1, na, 2, na});
    // The values that remain close up in their old order and the length drops from 4 to 2; a
    // vector of length 0 is accepted.
    naout_(&m);
    EXPECT_EQ(W(m)[2], 2);
    EXPECT_EQ(W(W(m)[3])[1], 2);
    int32_t none = vec(2, 0);
    naout_(&none);
    EXPECT_EQ(W(none)[2], 0);

    int32_t order[3];
    int32_t r = reals({3, 1, 2});
    sortlv_(&r, order);
    EXPECT_EQ(F(W(r)[3])[0], 1.0f);
    EXPECT_EQ(F(W(r)[3])[2], 3.0f);
    // order receives the old position of each sorted value, counted from 1: the smallest value, 1,
    // was second, so the list starts with 2.
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{2, 3, 1}));
    int32_t c = vec(5, 3);
    int32_t words[3] = {str("b"), str("c"), str("a")};
    std::memcpy(W(W(c)[3]), words, sizeof words);
    sortlv_(&c, order);
    // Character vectors are ordered by their text and not by the index numbers, which here follow
    // the order b, c, a in which the strings were stored.
    EXPECT_EQ(text(W(W(c)[3])[0]), "a");
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{3, 1, 2}));
    int32_t l = vec(1, 3);
    W(W(l)[3])[0] = -1;
    sortlv_(&l, order);
    EXPECT_EQ(W(W(l)[3])[0], -1);
    // True is -1 and sorts before false, so this vector is already in order and the positions stay
    // 1, 2, 3.
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(OldS, DimnamesWithAnEmptyComponent) {
    s_object *full = alcvec(S_MODE_LIST, 2, ev), *part = alcvec(S_MODE_LIST, 2, ev);
    for (s_object *l : {full, part})
        for (long i = 0; i < 2; i++) l->value.tree[i] = alcvec(S_MODE_CHAR, 2, ev);
    // Only this one component is null; a null anywhere in the list is enough for the answer 1,
    // while a list without components gives 0.
    part->value.tree[0] = alcvec(S_MODE_NULL, 0, ev);
    EXPECT_EQ(dimnames_has_empty(full, ev), 0);
    EXPECT_EQ(dimnames_has_empty(part, ev), 1);
    EXPECT_EQ(dimnames_has_empty(alcvec(S_MODE_LIST, 0, ev), ev), 0);
    EXPECT_EQ(error_of(ev, [&] { dimnames_has_empty(alcvec(S_MODE_CHAR, 1, ev), ev); }),
              "Dimnames of mode \"character\" can't be passed to old-S function");
}

// The routine is called through a plain function pointer, which can't carry captured state, so
// what it sees is kept in these variables.
int32_t cleanup_code = 0, cleanup_in_call = 0;
int32_t record_cleanup(int32_t *code) {
    cleanup_code = *code;
    cleanup_in_call = in_old_s_call;
    return 0;
}

extern "C" int32_t (*current_old_s_routine)(int32_t *);

TEST_F(OldS, CleanupRecallsTheLastRoutine) {
    auto saved = current_old_s_routine;
    // The cleanup calls the last routine again with the address of the code. in_old_s_call must be
    // 1 during that call and 0 once it is over.
    current_old_s_routine = record_cleanup;
    for (int32_t code : {1, 2}) {
        version2_cleanup(code, ev);
        EXPECT_EQ(cleanup_code, code);
        EXPECT_EQ(cleanup_in_call, 1);
        EXPECT_EQ(in_old_s_call, 0);
    }
    current_old_s_routine = nullptr;
    S_newio_stream *err = ev->stderr_stream;
    // Without a stream in the evaluator the message goes to the standard error stream that the
    // capture replaces.
    ev->stderr_stream = nullptr;
    rtl_test::captured_output cap;
    EXPECT_EQ(error_of(ev, [&] { version2_cleanup(1, ev); }), "(no error)");
    EXPECT_EQ(cap.take_err(), "Version 2 error handling not done; entry point lost somehow\n");
    // The expectations above don't end the test when they fail, so these two restores are reached
    // and later tests find the stream and the routine as they were.
    ev->stderr_stream = err;
    current_old_s_routine = saved;
}

}  // namespace
