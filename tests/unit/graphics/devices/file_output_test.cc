// The file drivers' shared output: numbers stay in the C form under a
// decimal-comma locale (one is compiled into a temporary directory with
// localedef; the tests skip when that cannot be done), and the broken-pipe
// guard turns a write to a closed pipe into a flag, nests, and gives back the
// handler it found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/devices/file_output.h"
#include "layer_fixture.h"
#include "io/io.h"
#include "platform/platform.h"

namespace {

// A German locale for the calling thread, or null when none can be made.
locale_t comma_locale() {
    static locale_t loc = [] {
        locale_t made = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (made) return made;
        std::string dir = testing::TempDir() + "kelb_comma_locale";
        std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return static_cast<locale_t>(nullptr);
        setenv("LOCPATH", dir.c_str(), 1);
        made = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        unsetenv("LOCPATH");
        return made;
    }();
    return loc;
}

class FileOutput : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        locale_t loc = comma_locale();
        if (!loc) GTEST_SKIP() << "no decimal-comma locale can be made here";
        char buf[32];
        before_ = uselocale(loc);
        std::snprintf(buf, sizeof buf, "%g", 1.5);
        ASSERT_STREQ(buf, "1,5");  // the locale really writes commas
    }
    void TearDown() override {
        if (before_) uselocale(before_);
        LayerTest::TearDown();
    }
    locale_t before_ = static_cast<locale_t>(nullptr);
};

TEST_F(FileOutput, NumbersKeepThePointUnderACommaLocale) {
    struct row {
        double v;
        int digits;
        const char *g, *fixed;
    } rows[] = {
        {1.5, 6, "1.5", "1.500000"},
        {570.24, 6, "570.24", "570.240000"},
        {-0.000125, 6, "-0.000125", "-0.000125"},
        {1e6, 6, "1e+06", "1000000.000000"},
        {123456789.0, 6, "1.23457e+08", "123456789.000000"},
        {0.1, 17, "0.10000000000000001", "0.10000000000000000555"},
        {2.0 / 3.0, 3, "0.667", "0.667"},
        {0.0, 6, "0", "0.000000"},
    };
    for (const row &r : rows) {
        std::string g, f;
        put_g(g, r.v, r.digits);
        put_fixed(f, r.v, r.digits == 17 ? 20 : r.digits);
        EXPECT_EQ(g, r.g) << r.v;
        EXPECT_EQ(f, r.fixed) << r.v;
        std::string printed;
        c_format(printed, "%.*g", r.digits, r.v);
        EXPECT_EQ(printed, r.g) << r.v;
    }
    std::string longer;
    c_format(longer, "%300.3f|%g", 2.25, 0.5);  // past the small buffer
    EXPECT_EQ(longer.size(), 300u + 4);
    EXPECT_EQ(longer.substr(295), "2.250|0.5");
}

TEST_F(FileOutput, StreamOutputAndTheLocaleGivenBack) {
    std::string path = testing::TempDir() + "kelb_file_output.txt";
    S_newio_stream *s = S_newio_fopen(path.c_str(), "w");
    ASSERT_NE(s, nullptr);
    c_fprintf(s, "%g %g %s\n", 20.88, -3.5e-7, "So");
    S_newio_fclose(s);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "20.88 -3.5e-07 So\n");
    std::remove(path.c_str());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", 2.5);
    EXPECT_STREQ(buf, "2,5");  // the caller's locale is back
}

// The fixed-point fast road against the C library's own %.Nf in the C
// locale: random coordinates of every size, exact halves and values a hair
// either side of them (where the scaled product's rounding could mislead),
// signed zeros and tiny negatives, and the values it must hand back.
TEST(FixedDigits, AgreesWithTheCLibrary) {
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_TRUE(c);
    locale_t before = uselocale(c);
    std::vector<double> values = {0.0, -0.0, -0.00001, 0.00005, 0.00015, 0.99995, 1.00005, 2.5, 0.125, 612.0,
                                  -792.00005, 4503599.62737, 999999999.99994, 12345.678949999};
    std::mt19937_64 gen(20261230);
    std::uniform_real_distribution<double> page(-1000, 1000), unit(0, 1);
    for (int i = 0; i < 20000; i++) {
        values.push_back(page(gen));
        values.push_back(std::ldexp(unit(gen), static_cast<int>(gen() % 60) - 30));
        // Halves at 4 decimals and their neighbours.
        double half = (std::floor(page(gen) * 1e4) + 0.5) / 1e4;
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e9));
        values.push_back(std::nextafter(half, -1e9));
    }
    long fast = 0;
    for (double v : values) {
        for (int decimals : {0, 1, 4, 6, 9}) {
            char want[400], got[32];
            std::snprintf(want, sizeof want, "%.*f", decimals, v);
            size_t len = fixed_digits(got, v, decimals);
            if (len == 0) {
                std::string general;
                put_fixed(general, v, decimals);
                EXPECT_EQ(general, want) << v;
                continue;
            }
            fast++;
            ASSERT_EQ(std::string(got, len), want) << v << " at " << decimals;
        }
    }
    EXPECT_GT(fast, static_cast<long>(values.size()) * 4);  // the fast road carries nearly all
    char buf[32];
    for (double v : {1e9, -1e12, std::nan(""), HUGE_VAL})
        EXPECT_EQ(fixed_digits(buf, v, 4), 0u) << v;
    EXPECT_EQ(fixed_digits(buf, 1.5, 12), 0u);
    uselocale(before);
    freelocale(c);
}

// Writing into a pipe whose reader is gone, under guards.
class PipeGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        close(fds_[0]);
        ASSERT_EQ(QvGetSignalDisposition(SIGPIPE, &before_), 0);
    }
    void TearDown() override {
        close(fds_[1]);
        struct sigaction now;
        QvGetSignalDisposition(SIGPIPE, &now);
        EXPECT_EQ(now.sa_handler, before_.sa_handler);  // the handler found is given back
    }
    bool write_byte() { return write(fds_[1], "x", 1) == 1; }
    int fds_[2] = {-1, -1};
    struct sigaction before_ {};
};

TEST_F(PipeGuard, ABreakIsAFlagAndNestedGuardsSeeIt) {
    pipe_guard outer(true);
    EXPECT_FALSE(outer.broken());
    {
        pipe_guard inner(true);
        EXPECT_FALSE(write_byte());  // the process survives the write
        EXPECT_FALSE(write_byte());  // and the second one of the burst
        EXPECT_TRUE(inner.finish());
    }
    EXPECT_TRUE(outer.broken());
    pipe_guard later(true);
    EXPECT_FALSE(later.broken());  // a new burst starts clean
    EXPECT_FALSE(write_byte());
    EXPECT_TRUE(later.finish());
    EXPECT_TRUE(outer.finish());
}

TEST_F(PipeGuard, AnInactiveGuardTouchesNothing) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old;
    sigaction(SIGPIPE, &ignore, &old);
    {
        pipe_guard g(false);
        EXPECT_FALSE(write_byte());
        EXPECT_FALSE(g.finish());
        struct sigaction now;
        QvGetSignalDisposition(SIGPIPE, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
    }
    sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
