// String, array, missing-value and file utilities of compiled code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/core.h"
#include "layer_fixture.h"
#include "ffi/array_utils.h"
#include "ffi/file_io.h"
#include "ffi/index_memory.h"
#include "ffi/missing_values.h"
#include "ffi/string_utils_f.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;

class Utilities : public kelb_test::LayerTest {
  protected:
    // The tests leave strings and space on the index stack, which is emptied before the base
    // fixture shuts down.
    void TearDown() override {
        storage_stack_reset();
        LayerTest::TearDown();
    }
};

TEST_F(Utilities, Strings) {
    // The length ends at the first zero byte or at the hidden length, whichever comes first; the
    // bytes after the zero do not count.
    EXPECT_EQ(islenz_("\0abc", 4), 0);
    EXPECT_EQ(islenz_("abc", 3), 3);  // stops at the hidden length
    int32_t two = 2;
    // Positions count from 1: from the b at position 2 to the terminator there are 3 characters.
    EXPECT_EQ(islen2_("abcd", &two, 5), 3);
    int32_t n = -1;
    int32_t c = istrng_("abc", &n, 4);
    // The stored length includes the terminator, so "abc" gives 4 and the empty string 1.
    EXPECT_EQ(xlen_(&c), 4);
    int32_t e = istrng_("", &n, 1);
    EXPECT_EQ(xlen_(&e), 1);
    EXPECT_EQ(streq_("abc", "abcd", 4, 5), 0);
    // Truth is -1 and falsehood 0 in these routines, and the flags passed to them below follow the
    // same rule.
    EXPECT_EQ(streq_("", "", 1, 1), -1);
    EXPECT_EQ(ichcom_("abc", "abd", 4, 4), -1);
    // Bytes compare as unsigned values: 0xC8 is 200 and sorts after "a", which is 97. As a signed
    // char it would come first.
    EXPECT_EQ(ichcom_("\xc8", "a", 2, 2), 1);
    EXPECT_EQ(chcomp_(&c, &c), 0);
    // Both 0x07 and the byte 0xC8 fall outside the classes and give -1. The empty string passes
    // its terminator as the one character and lands in the same class as the tab.
    struct {
        const char *c;
        int32_t cls;
    } classes[] = {{"\t", 4}, {",", 5}, {"\x07", -1}, {"g", 2}, {"7", 1}, {"\xc8", -1}, {"", 4}};
    for (auto &k : classes) EXPECT_EQ(ctype_(k.c, 1), k.cls) << static_cast<int>(k.c[0]);
    EXPECT_EQ(letter_("g", 1), -1);
    EXPECT_EQ(letter_("G", 1), -1);
    EXPECT_EQ(letter_("1", 1), 0);
    EXPECT_EQ(scurdecpt_(), '.');
    char dst[6] = "abcde";
    int32_t start = 2, from = 1, three = 3;
    // Source and target overlap, and the copy runs forward one byte at a time: position 2 takes
    // the a from position 1, then 3 takes the new a from 2, and 4 from 3. A copy that allowed for
    // the overlap would give "aabce".
    concat_(dst, &start, dst, &from, &three, 5, 5);
    EXPECT_STREQ(dst, "aaaae");
    rtl_test::captured_output cap;
    std::string no_nul(600, 'x');
    // No zero occurs within the hidden length of 600, which is an error and not a comparison cut
    // off at the end. The message travels with the error, so nothing appears on the error stream.
    EXPECT_EQ(error_of(ev, [&] { streq_(no_nul.data(), no_nul.data(), 600, 600); }), "streq: string without terminator");
    EXPECT_EQ(cap.take_err(), "");
    int32_t minus = -1;
    EXPECT_EQ(error_of(ev, [&] { cfill_("x", dst, &minus, 1, 5); }), "cfill: no. of items < 0");
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(Utilities, Arrays) {
    std::vector<int32_t> x = {1, 2, 3}, y(7, 0);
    int32_t three = 3, seven = 7, zero = 0;
    // The source is reused from its start when it runs out, so the seventh item is x[0] again.
    repf_(x.data(), &three, y.data(), &seven);
    EXPECT_EQ(y, (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1}));
    repf_(x.data(), &zero, y.data(), &seven);  // nothing to repeat: y unchanged
    EXPECT_EQ(y[0], 1);
    std::vector<float> r = {1, 2, 3, 4, 5};
    int32_t five = 5;
    rever_(r.data(), &five);
    EXPECT_EQ(r, (std::vector<float>{5, 4, 3, 2, 1}));
    // The matrix is stored by columns and each value spells its row and column: 21 is row 2,
    // column 1. Six places are enough for the lower triangle of a 3 by 3 matrix with its diagonal.
    std::vector<float> m = {11, 21, 31, 12, 22, 32, 13, 23, 33}, out(6, 0);
    int32_t no = 0, yes = -1;
    tolowr_(m.data(), &three, &three, out.data(), &no);
    // Without the diagonal three values remain, still column by column: 21 and 31, then 32.
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), (std::vector<float>{21, 31, 32}));
    tolowr_(m.data(), &three, &three, out.data(), &yes);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 5), (std::vector<float>{11, 21, 31, 22, 32}));
    float a = 1.5f, b = 12.0f;
    int32_t base = 2, minus3 = -3;
    // Multiplies by a power of the base: 1.5 * 2^3 = 12, and the exponent -3 leads back to 1.5.
    EXPECT_EQ(s2mach_(&a, &base, &three), 12.0f);
    EXPECT_EQ(s2mach_(&b, &base, &minus3), 1.5f);
    EXPECT_EQ(s2mach_(&a, &base, &zero), 1.5f);
    rtl_test::captured_output cap;
    int32_t minus = -1, v = 0;
    double d = 0;
    // The lambdas refer to the locals above, so the table must not outlive them. The double
    // precision fill reports itself under the same name as rfill_.
    struct {
        std::function<void()> fn;
        const char *line;
    } cases[] = {
        {[&] { icopy_(&v, &v, &minus); }, "Error: icopy: no. of items < 0\n"},
        {[&] { lcopy_(&v, &v, &minus); }, "Error: lcopy: no. of items < 0\n"},
        {[&] { lfill_(&v, &v, &minus); }, "Error: lfill: no. of items < 0\n"},
        {[&] { rfill_(&a, &a, &minus); }, "Error: rfill: no. of items < 0\n"},
        {[&] { rfill8_(&d, &d, &minus); }, "Error: rfill: no. of items < 0\n"},
    };
    for (auto &c : cases) {
        EXPECT_EQ("Error: " + error_of(ev, c.fn) + "\n", c.line);
        EXPECT_EQ(cap.take_err(), "");
    }
    // A count of zero is accepted; only negative counts are refused.
    icopy_(&v, &v, &zero);
}

TEST_F(Utilities, MissingValues) {
    float na, inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    set_na(&na, S_MODE_REAL, ev);
    int32_t ina, other = 5, two = 2, three = 3;
    set_na(&ina, S_MODE_INT, ev);
    // The second argument is the mode of the word: 2 for integers, 3 for reals. A quiet NaN counts
    // as missing, an infinity does not.
    EXPECT_EQ(nnatst_(&ina, &two), 1);
    EXPECT_EQ(nnatst_(&other, &two), 0);
    EXPECT_EQ(nnatst_(&nan, &three), 1);
    EXPECT_EQ(nnatst_(&inf, &three), 0);
    float minf = -inf;
    // The result carries the sign of the infinity and is 0 for everything else tested here.
    EXPECT_EQ(inftst_(&inf, &three), 1);
    EXPECT_EQ(inftst_(&minf, &three), -1);
    EXPECT_EQ(inftst_(&other, &two), 0);
    std::vector<float> x = {na, inf, 3.0f, -2.0f};
    float lo, hi;
    int32_t four = 4, yes = -1, no = 0;
    // Both the missing value and the infinity are left out, so the range comes from 3 and -2
    // alone.
    narang_(x.data(), &four, &lo, &hi);
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 3.0f);
    std::vector<float> p = {-1.0f, 0.0f, 4.0f, inf};
    // With the flag on, values of zero or less are skipped, which leaves 4 as the low end. Unlike
    // narang_, this routine keeps infinities.
    naran2_(p.data(), &four, &lo, &hi, &yes);
    EXPECT_EQ(lo, 4.0f);
    EXPECT_EQ(hi, inf);
    naran2_(p.data(), &four, &lo, &hi, &no);
    EXPECT_EQ(lo, -1.0f);
    float big = 2.0e38f;
    int32_t one = 1;
    naran2_(&big, &one, &lo, &hi, &no);
    // The low end is capped at 1e38: the only value is 2e38, yet lo comes back smaller than it.
    EXPECT_EQ(lo, 1.0e38f);
    EXPECT_EQ(hi, 2.0e38f);
    std::vector<float> xx = {1.0f, na, 3.0f}, yy = {5.0f, 6.0f, na};
    float xlo, xhi, ylo, yhi;
    // A point counts only if both coordinates are present. The second lacks x and the third lacks
    // y, so both ranges shrink to the first point.
    naxy2_(xx.data(), yy.data(), &three, &xlo, &xhi, &ylo, &yhi, &no, &no);
    EXPECT_EQ(xlo, 1.0f);
    EXPECT_EQ(xhi, 1.0f);
    EXPECT_EQ(ylo, 5.0f);
    EXPECT_EQ(yhi, 5.0f);
    std::vector<float> strided = {1, 9, na, 9, 5, 9}, copied(3, 0);
    int32_t m;
    // Stride 2 visits 1, the missing value and 5 and passes over the 9s. The values kept are
    // packed together, so 5 moves to copied[1], and m reports how many there are.
    nacopy_(strided.data(), &two, &three, copied.data(), &m);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(copied[1], 5.0f);
    float sub = 1.0f;
    // Subtracts sub from the visited items in place: 1 becomes 0, the 9 between them is untouched
    // and the missing value stays missing.
    naadj_(strided.data(), &two, &three, &sub);
    EXPECT_EQ(strided[0], 0.0f);
    EXPECT_EQ(strided[1], 9.0f);
    EXPECT_EQ(nnatst_(&strided[2], &three), 1);
    int32_t zero = 0;
    naadj_(strided.data(), &zero, &three, &sub);  // a stride below 1 visits nothing
    EXPECT_EQ(strided[0], 0.0f);
    negate_(strided.data(), &three);
    EXPECT_EQ(strided[1], -9.0f);
    int32_t five = 5, k = jstkgt_(&three, &two);
    *item_address(k) = ina;
    // navalue_ takes an index where nnatst_ takes an address. The same word is missing when read
    // as mode 2 but not as mode 5.
    EXPECT_EQ(navalue_(&k, &two), -1);
    EXPECT_EQ(navalue_(&k, &five), 0);
    rtl_test::captured_output cap;
    std::vector<float> bad = {na, inf};
    EXPECT_EQ(error_of(ev, [&] { narang_(bad.data(), &two, &lo, &hi); }), "narang: vector of all missing values or infinities");
    EXPECT_EQ(cap.take_err(), "");
    // The count is one here, so only the missing value is seen; the infinity behind it would have
    // given this routine a range.
    EXPECT_EQ(error_of(ev, [&] { naran2_(bad.data(), &one, &lo, &hi, &no); }), "naran2: vector of all missing values");
    EXPECT_EQ(cap.take_err(), "");
    // No points at all are treated like points that are all missing.
    EXPECT_EQ(error_of(ev, [&] { naxy2_(bad.data(), bad.data(), &zero, &xlo, &xhi, &ylo, &yhi, &no, &no); }), "naxy2: Vector of all missing values");
    EXPECT_EQ(cap.take_err(), "");
    int32_t nine = 9;
    // An unknown mode does not raise an error: the answer is 0 and a line goes to the error
    // stream.
    EXPECT_EQ(inftst_(&inf, &nine), 0);
    EXPECT_EQ(cap.take_err(), "Bad mode 9 in inftst.\n");
}

// Moves the whole process into a fresh directory for the life of the object, so the relative names
// used by the test, and the scratch files it provokes, stay out of the starting directory.
struct in_scratch_dir {
    char dir[32] = "/tmp/kelb-cio-XXXXXX";
    std::string saved;
    in_scratch_dir() {
        char cwd[4096];
        saved = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        EXPECT_NE(mkdtemp(dir), nullptr);
        EXPECT_EQ(chdir(dir), 0);
    }
    ~in_scratch_dir() {
        // The process steps out first, so it is not left in a directory that no longer exists.
        EXPECT_EQ(chdir(saved.c_str()), 0);
        std::string cmd = std::string("rm -rf ") + dir;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(Utilities, FilesByDescriptor) {
    in_scratch_dir scratch;
    // The permissions of a new file depend on the mask of the process. Fixing it at 022 makes the
    // 0644 below hold in any environment, and the old mask is restored at once.
    mode_t old_mask = umask(022);
    int32_t fd = ccreat_("data", 5);
    umask(old_mask);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(stat("data", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int32_t ten = 10, five = 5, count = 0, two = 2, three = 3, zero = 0;
    cwrite_(&fd, bytes, &ten, &five, &count);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(cseek_(&fd, &zero, &zero), 0);
    int32_t words[3] = {0, 0, 0};
    cread_(&fd, words, &three, &two, &count);
    // Ten bytes hold two whole words of four; the two bytes left over do not count as an item.
    EXPECT_EQ(count, 2);
    // A move of 0 from the current position shows that the read consumed all ten bytes, the odd
    // two included, so the next read finds the end of the file.
    EXPECT_EQ(cseek_(&fd, &zero, &(const int32_t &)1), 10);
    cread_(&fd, words, &three, &two, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cclose_(&fd), 0);
    EXPECT_EQ(cclose_(&fd), -1);
    char text[4];
    // On a closed descriptor the two readers differ: cread_ reports 0 items, just as at the end of
    // a file, while ccread_ reports -1.
    cread_(&fd, words, &three, &two, &count);
    EXPECT_EQ(count, 0);
    ccread_(&fd, text, &three, &five, &count, sizeof text);
    EXPECT_EQ(count, -1);
    int32_t r = sopen_("data", &zero, 5);
    ASSERT_GE(r, 0);
    EXPECT_EQ(sclose_(&r), 0);
    ASSERT_EQ(stat("data", &st), 0);
    EXPECT_EQ(st.st_size, 10);
    int32_t one = 1;
    // Opening with 1 empties an existing file even if nothing is written, whereas opening with 0
    // above left its ten bytes alone.
    r = sopen_("data", &one, 5);
    sclose_(&r);
    ASSERT_EQ(stat("data", &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(copen_("absent", &zero, 7), -1);
    // A name that is empty up to its first zero asks for a scratch file; "junk" behind the zero is
    // ignored.
    int32_t t1 = ccreat_("", 1), t2 = ccreat_("\0junk", 5);
    ASSERT_GE(t1, 0);
    ASSERT_GE(t2, 0);
    cclose_(&t1);
    cclose_(&t2);
    int scratch_files = 0;
    for (const char *probe : {"ls Stemp.?????? | wc -l > count"}) EXPECT_EQ(std::system(probe), 0);
    FILE *f = fopen("count", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fscanf(f, "%d", &scratch_files), 1);
    fclose(f);
    // Both scratch files are still there after being closed, under two different names.
    EXPECT_EQ(scratch_files, 2);
    rtl_test::captured_output cap;
    setprm_(&one, "prompt> ", 8);  // kind 1 writes nothing
}

}  // namespace
