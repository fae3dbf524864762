// The error-message package: the printed block of a report under warn = 1,
// the routing of warn 0, -1 and 2, print limits, the summary table, units,
// and the integer machine constants with their out-of-range report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "eval/errors.h"
#include "ffi/error_package.h"
#include "rtl_support.h"

namespace {

using kelb_test::error_of;

// Each test starts with a reset package and an empty warning queue, because the expected tables
// hold exact counts. The two options a test may change are saved here and put back afterwards, so
// that a test which leaves warn at -2 doesn't alter the next one.
class ErrorPackage : public kelb_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        error_package_reset();
        saved_warn = ev->options->warn;
        saved_width = ev->options->width;
        // The expected reports are written as whole lines, so the page width is fixed rather than
        // taken from the session.
        ev->options->width = 80;
        clear_warnings(ev);
    }
    void TearDown() override {
        ev->options->warn = saved_warn;
        ev->options->width = saved_width;
        clear_warnings(ev);
        error_package_reset();
        EngineTest::TearDown();
    }
    // Queued warnings are given first and then read back by index in queue order. The queue isn't
    // emptied here; TearDown does that.
    std::vector<std::string> warnings() {
        std::vector<std::string> w;
        give_queued_warnings(ev);
        for (long i = 0; i < queued_warning_count(ev); i++) w.push_back(queued_warning_message(i, ev));
        return w;
    }
    int32_t saved_warn = 0, saved_width = 80;
};

// One report through xerrwv_ with one integer value.
void report(const char *text, int32_t nerr, int32_t level, int32_t ni = 0, int32_t i1 = 0) {
    // The length is passed twice: as the argument n, and by value at the end, as Fortran linkage
    // does for a character argument. The second integer is zero here, so a call with ni = 2 shows
    // "i2 = 0", and the count of reals is zero, so no r1 line appears.
    int32_t n = static_cast<int32_t>(std::strlen(text)), zero = 0;
    float none = 0;
    xerrwv_(text, &n, &nerr, &level, &ni, &i1, &zero, &zero, &none, &none, std::strlen(text));
}

// A row under this heading is the message padded to 40 columns, then three right-justified fields
// of 10. The 7 of the fatal report below thus ends in column 50.
const char *const summary_header =
    "           error message summary\n"
    "message start                                 nerr     level     count\n";

TEST_F(ErrorPackage, FatalReportAtWarn1PrintsTheBlockAndRaises) {
    rtl_test::captured_output cap;
    ev->options->warn = 1;
    std::string err = error_of(ev, [] { report("something bad", 7, 2, 1, 42); });
    EXPECT_EQ(err, "something bad");
    EXPECT_EQ(cap.take_err(), std::string("\n"
                                          "fatal error in...\n"
                                          "something bad\n"
                                          "      in message above, i1 = 42\n"
                                          " error number = 7\n"
                                          "abort due to fatal error.\n") +
                                  summary_header +
                                  "something bad                                    7         2         1\n"
                                  " other errors not individually tabulated = 0\n"
                                  "\n");
    // The fatal path keeps the table; xerdmp_ prints it once more and empties it.
    xerdmp_();
    EXPECT_NE(cap.take_err().find("something bad"), std::string::npos);
    xerdmp_();
    EXPECT_EQ(cap.take_err(), "");
}

// The limit stops the printing but not the counting: ten reports print, the eleventh prints
// nothing, and the table still shows 11.
TEST_F(ErrorPackage, WarningsAtWarn1AreCountedAndSilencedAfterTen) {
    rtl_test::captured_output cap;
    ev->options->warn = 1;
    for (int k = 0; k < 10; k++) report("look out", 3, 0);
    std::string ten = cap.take_err();
    // The first 42 characters are exactly one block: 15 up to the end of the heading, 9 for the
    // text line and 18 for the number line.
    EXPECT_EQ(ten.substr(0, 42), "\nwarning in...\nlook out\n error number = 3\n");
    report("look out", 3, 0);
    EXPECT_EQ(cap.take_err(), "");
    xerdmp_();
    EXPECT_NE(cap.take_err().find("look out                                         3         0        11"),
              std::string::npos);
    // With a limit of zero even the first report of a new message prints nothing.
    int32_t none = 0;
    xermax_(&none);
    report("once only", 4, -1);
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(ErrorPackage, WarnZeroTurnsStandardErrorLinesIntoWarnings) {
    rtl_test::captured_output cap;
    ev->options->warn = 0;
    // The text and its values become two separate warnings, and the error number goes into
    // neither.
    report("a warning", 5, 0, 2, 9);
    int32_t n = 8, nerr = 6, level = -1, ni = 1, i1 = 1, i2 = 0, nr = 1;
    float r1 = 0.5f, r2 = 0;
    // The same level -1 report is made twice, and under warn 0 both are queued. Its integer and
    // real lines share one warning, joined by a newline.
    xerrwv_("two kind", &n, &nerr, &level, &ni, &i1, &i2, &nr, &r1, &r2, 8);
    xerrwv_("two kind", &n, &nerr, &level, &ni, &i1, &i2, &nr, &r1, &r2, 8);
    EXPECT_EQ(cap.take_err(), "");
    std::vector<std::string> want = {"a warning", "      in message above, i1 = 9, i2 = 0", "two kind",
                                     "      in message above, i1 = 1\n      in message above, r1 = 0.5",
                                     "two kind",
                                     "      in message above, i1 = 1\n      in message above, r1 = 0.5"};
    EXPECT_EQ(warnings(), want);
    int32_t k;
    xgetf_(&k);
    EXPECT_EQ(k, 0);
}

TEST_F(ErrorPackage, QuietAndStrictControlFlags) {
    rtl_test::captured_output cap;
    ev->options->warn = -1;
    EXPECT_EQ(error_of(ev, [] { report("fatal quietly", 1, 2); }), "fatal quietly");
    // This call stands outside error_of because a level 1 report under warn -1 must return to its
    // caller. Under warn 2 the same level raises, as the next block checks.
    report("recoverable", 2, 1);
    EXPECT_EQ(cap.take_err(), "");
    ev->options->warn = 2;
    EXPECT_EQ(error_of(ev, [] { report("now fatal", 8, 1); }), "now fatal");
    std::string out = cap.take_err();
    EXPECT_EQ(out.substr(0, 35), "\nrecoverable error in...\nnow fatal\n");
    EXPECT_NE(out.find("abort due to unrecovered error.\n"), std::string::npos);
    // Level 1 still raises at -2, as it does at 2, but nothing is printed: the sign decides the
    // printing and the size decides what is fatal.
    ev->options->warn = -2;
    EXPECT_EQ(error_of(ev, [] { report("silent fatal", 9, 1); }), "silent fatal");
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(ErrorPackage, FlagFollowsWarnUntilSetExplicitly) {
    int32_t k;
    ev->options->warn = 1;
    xgetf_(&k);
    EXPECT_EQ(k, 1);
    rtl_test::captured_output cap;
    // The report made under warn 5 fixes the flag at 2, the top of its range. Setting warn to -1
    // afterwards no longer moves it, whereas the earlier xgetf_ under warn 1 left it free to
    // follow.
    ev->options->warn = 5;
    report("clamped", 1, 0);
    ev->options->warn = -1;
    xgetf_(&k);
    EXPECT_EQ(k, 2);
    // 3 is just past the range. The call raises and the flag keeps its value of 2.
    int32_t bad = 3;
    EXPECT_EQ(error_of(ev, [&] { xsetf_(&bad); }), "xsetf  -- invalid value of kontrl (i1).");
    xgetf_(&k);
    EXPECT_EQ(k, 2);
}

TEST_F(ErrorPackage, RepeatedFatalAfterXermaxIsSilentWithEmptyText) {
    rtl_test::captured_output cap;
    ev->options->warn = 1;
    int32_t one = 1;
    xermax_(&one);
    EXPECT_EQ(error_of(ev, [] { report("boom", 4, 2); }), "boom");
    // The first block is drained here, so the last check sees only what the second report printed.
    cap.take_err();
    EXPECT_EQ(error_of(ev, [] { report("boom", 4, 2); }), "");
    EXPECT_EQ(cap.take_err(), "");
}

TEST_F(ErrorPackage, InvalidInputAndOverflowCount) {
    rtl_test::captured_output cap;
    ev->options->warn = 1;
    // Each row breaks one rule: level above 2, level below -1, error number zero, and length zero.
    // All four give the same error text.
    struct {
        int32_t n, nerr, level;
    } bad[] = {{4, 1, 3}, {4, 1, -2}, {4, 0, 1}, {0, 1, 1}};
    for (auto &b : bad) {
        int32_t n = b.n, nerr = b.nerr, level = b.level;
        EXPECT_EQ(error_of(ev, [&] { xerror_("text", &n, &nerr, &level, 4); }), "xerror -- invalid input");
    }
    // This block starts without the blank line that opens an ordinary report, so the 42 characters
    // are 18 for the heading and 24 for the text.
    EXPECT_EQ(cap.take_err().substr(0, 42), "fatal error in...\nxerror -- invalid input\n");
    ev->options->warn = -1;
    // Nothing prints under warn -1, yet the reports are counted. Messages 1 to 10 fill the table,
    // so message 11 and the two long texts below go to the untabulated count: 1 + 1 + 1 = 3.
    for (int k = 1; k <= 11; k++) report(("message " + std::to_string(k)).c_str(), k, 0);
    // Messages alike in their first 40 characters count as one.
    std::string a(45, 'a'), b = std::string(40, 'a') + "bbbbb";
    report(a.c_str(), 1, 0);
    report(b.c_str(), 1, 0);
    xerdmp_();
    std::string table = cap.take_err();
    EXPECT_NE(table.find(" other errors not individually tabulated = 3\n"), std::string::npos);
}

TEST_F(ErrorPackage, Units) {
    rtl_test::captured_output cap;
    ev->options->warn = 1;
    // A list holds at most five units, which is why units has five places and a count of six is
    // refused. The refusal leaves the default list of one unit, 0.
    int32_t six = 6, list[6] = {0, 0, 0, 0, 0, 0}, units[5], n;
    EXPECT_EQ(error_of(ev, [&] { xsetua_(list, &six); }), "xsetua -- invalid value of n (i1).");
    EXPECT_NE(cap.take_err().find("      in message above, i1 = 6\n"), std::string::npos);
    xgetua_(units, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(units[0], 0);
    int32_t five = 5;
    xsetun_(&five);
    xgetua_(units, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(units[0], 5);
    // A list naming descriptor 2 follows the standard output's descriptor
    // when that is not 2; the default unit 0 does not.
    int32_t two[2] = {2, 2}, count = 2;
    xsetua_(two, &count);
    xgetua_(units, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(units[0], S_newio_fileno(S_newio_stdout));
    EXPECT_EQ(units[1], 2);
    // xgetun_ gives the number as it was set, 2, while the first place read through xgetua_ gave
    // the output's descriptor.
    int32_t u;
    xgetun_(&u);
    EXPECT_EQ(u, 2);
}

TEST_F(ErrorPackage, IntegerMachineConstants) {
    // Indexes count from 1, hence want[i - 1]. Entries 7 to 9 belong together: base 2 with 31
    // digits gives 2^31 - 1 = 2147483647.
    const int32_t want[16] = {0, 1, 1, 2, 32, 1, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    for (int32_t i = 1; i <= 16; i++) EXPECT_EQ(i1mach_(&i), want[i - 1]) << i;
    rtl_test::captured_output cap;
    ev->options->warn = 0;
    int32_t seventeen = 17;
    EXPECT_EQ(error_of(ev, [&] { i1mach_(&seventeen); }), " i1mach - i out of bounds");
    std::vector<std::string> w = {" i1mach - i out of bounds", "      in message above, i1 = 17"};
    EXPECT_EQ(warnings(), w);
    ev->options->warn = -1;
    int32_t zero = 0;
    // The call with 17 was the first report of this message, and these nine make ten. The next one
    // is over the limit and its text is empty; a different index doesn't start a new count.
    for (int k = 2; k <= 10; k++) EXPECT_EQ(error_of(ev, [&] { i1mach_(&zero); }), " i1mach - i out of bounds");
    EXPECT_EQ(error_of(ev, [&] { i1mach_(&zero); }), "");
}

TEST_F(ErrorPackage, LongMessageErrorIsCutAt255) {
    std::string text(300, 'm');
    ev->options->warn = -1;
    EXPECT_EQ(error_of(ev, [&] { report(text.c_str(), 1, 2); }), std::string(255, 'm'));
}

}  // namespace
