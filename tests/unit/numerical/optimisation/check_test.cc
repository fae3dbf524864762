// The PORT work-array defaults, the machine constants they rest on, the
// parameter check with its status codes, seterr_ and dmod_.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "layer_fixture.h"
#include "numerical/optimisation/port/port.h"

namespace {

// Storage is at least 120 and 200 words whatever lengths are declared, so a test can claim a short
// liv or lv while the vectors stay larger. The -777 marks words of v that a routine has not
// written.
struct arrays {
    std::vector<int32_t> iv;
    std::vector<double> v;
    int32_t liv, lv;
    arrays(int32_t li, int32_t lv_) : iv(std::max(li, 120), 0), v(std::max(lv_, 200), -777.0), liv(li), lv(lv_) {}
};

TEST(PortDefaults, MachineConstants) {
    // Entry 3 is the double epsilon 2^-52 and entry 4 its square root 2^-26. Entries 2 and 5 are
    // the square roots of the smallest normal and the largest double. The out-of-range 0 and 7
    // give the same value as 1.
    const double table[][2] = {{0, 2.2250738585072014e-308}, {1, 2.2250738585072014e-308},
                               {2, 1.4916681462400413e-154}, {3, 2.220446049250313e-16},
                               {4, 1.4901161193847656e-08},  {5, 1.3407807929942596e+154},
                               {6, 1.7976931348623157e+308}, {7, 2.2250738585072014e-308}};
    for (auto &row : table) {
        int32_t k = static_cast<int32_t>(row[0]);
        EXPECT_EQ(dr7mdc_(&k), row[1]) << k;
    }
}

TEST(PortDefaults, CodesAndLengths) {
    arrays a(60, 100);
    int32_t code = 5;
    divset_(&code, a.iv.data(), &a.liv, &a.lv, a.v.data());
    EXPECT_EQ(a.iv[0], 67);
    EXPECT_EQ(a.iv[50], 5);
    // With liv = 50 the word iv(51) lies past the declared length, so the planted -1 must survive,
    // whereas the call with liv = 60 records the code there.
    arrays b(50, 100);
    b.iv[50] = -1;
    divset_(&code, b.iv.data(), &b.liv, &b.lv, b.v.data());
    EXPECT_EQ(b.iv[0], 67);
    EXPECT_EQ(b.iv[50], -1);
    code = 2;
    struct row {
        int32_t liv, lv, expect;
    } rows[] = {{59, 71, 12}, {58, 71, 15}, {59, 70, 16}};
    // Code 2 needs 59 integers and 71 doubles. One word less gives 15 for iv and 16 for v, and a
    // short v is left without its defaults.
    for (auto &r : rows) {
        arrays c(r.liv, r.lv);
        divset_(&code, c.iv.data(), &c.liv, &c.lv, c.v.data());
        EXPECT_EQ(c.iv[0], r.expect) << r.liv << " " << r.lv;
        if (r.expect == 16) {
            EXPECT_EQ(c.v[18], -777.0);  // v(19) left unset
        }
    }
}

// Codes 1 and 3 agree in iv(50) and iv(16), as do 2 and 4, while iv(101) separates codes above 2
// from the rest.
TEST(PortDefaults, PositionsPerCode) {
    struct row {
        int32_t code, iv49, iv42, iv50, iv16;
    } rows[] = {{1, 67, 99, 32, 1}, {2, 47, 72, 25, 0}, {3, 70, 102, 32, 1}, {4, 61, 86, 25, 0}};
    for (auto &r : rows) {
        arrays a(120, 200);
        divset_(&r.code, a.iv.data(), &a.liv, &a.lv, a.v.data());
        EXPECT_EQ(a.iv[0], 12);
        EXPECT_EQ(a.iv[48], r.iv49) << r.code;
        EXPECT_EQ(a.iv[41], r.iv42) << r.code;
        EXPECT_EQ(a.iv[49], r.iv50) << r.code;
        EXPECT_EQ(a.iv[15], r.iv16) << r.code;
        EXPECT_EQ(a.iv[100], r.code > 2 ? 1 : 0);
        EXPECT_EQ(a.v[43], 1.4901161193847656e-08);  // v(44)
        EXPECT_EQ(a.v[31], 1e-10);                   // v(32)
        EXPECT_EQ(a.v[30], 1e-20);                   // v(31)
        // v(42) is the cube root of the double epsilon, about 6.06e-6, and v(46) is the constant
        // dr7mdc_ returns for 5.
        if (r.code == 1) {
            EXPECT_EQ(a.iv[59], 58);
            EXPECT_EQ(a.v[41], std::pow(2.220446049250313e-16, 0.3333333333333333));
            EXPECT_EQ(a.v[45], 1.3407807929942596e+154);
        }
        if (r.code % 2 == 0) {
            for (int k = 45; k <= 50; ++k) EXPECT_EQ(a.v[k - 1], -777.0) << k;
        }
    }
}

// A fresh general-family check with the defaults and n = 2.
struct fresh : arrays {
    std::vector<double> d{1.0, 1.0};
    int32_t n = 2, code = 2;
    fresh(int32_t li = 59, int32_t lv_ = 100) : arrays(li, lv_) {
        // The defaults are laid down with the real storage sizes, so they are complete even when
        // the declared liv or lv is too short. Then check() passes the declared lengths, and a
        // length code comes from dparck_ and not from divset_.
        int32_t big = 120, bigv = 200;
        divset_(&code, iv.data(), &big, &bigv, v.data());
    }
    int32_t check() {
        dparck_(&code, d.data(), iv.data(), &liv, &lv, &n, v.data());
        return iv[0];
    }
};

TEST(PortCheck, LengthCodes) {
    // iv(1) = 0 through a driver with liv 58: 15 with iv(44) = 59, and again.
    {
        arrays a(58, 200);
        int32_t n = 2;
        double d[2] = {1, 1}, fx = 0, g[2] = {0, 0}, x[2] = {0, 0};
        drmng_(d, &fx, g, a.iv.data(), &a.liv, &a.lv, &n, a.v.data(), x);
        EXPECT_EQ(a.iv[0], 15);
        EXPECT_EQ(a.iv[43], 59);
        // The second call starts from iv(1) = 15 with nothing enlarged, and must report the same
        // need again.
        drmng_(d, &fx, g, a.iv.data(), &a.liv, &a.lv, &n, a.v.data(), x);
        EXPECT_EQ(a.iv[0], 15);
        EXPECT_EQ(a.iv[43], 59);
        EXPECT_EQ(a.iv[44], 0);
    }
    // drmng_ asks for 71 + n(n+13)/2 doubles: one word short gives 16.
    {
        // For n = 2 the need is 71 + 2*15/2 = 86 and 85 are declared. Raising lv to 86 and setting
        // iv(1) = 12 makes a fresh start, which answers 1, the request for a function value.
        arrays a(59, 71 + 15 - 1);
        int32_t n = 2;
        double d[2] = {1, 1}, fx = 0, g[2] = {0, 0}, x[2] = {0, 0};
        drmng_(d, &fx, g, a.iv.data(), &a.liv, &a.lv, &n, a.v.data(), x);
        EXPECT_EQ(a.iv[0], 16);
        EXPECT_EQ(a.iv[44], 86);
        a.lv = 86;
        a.iv[0] = 12;
        drmng_(d, &fx, g, a.iv.data(), &a.liv, &a.lv, &n, a.v.data(), x);
        EXPECT_EQ(a.iv[0], 1);
    }
    // Too short a v for divset_ itself, through a driver: 16 and the least
    // length, not a restart code.
    {
        arrays a(59, 70);
        int32_t n = 1;
        double d = 1, fx = 0, g = 0, x = 0;
        // iv(38) is where n is recorded. The stale 5 disagrees with n = 1, which on a restart
        // would give 17, so this checks that the length is reported first.
        a.iv[37] = 5;
        drmng_(&d, &fx, &g, a.iv.data(), &a.liv, &a.lv, &n, a.v.data(), &x);
        EXPECT_EQ(a.iv[0], 16);
        EXPECT_EQ(a.iv[44], 71);
    }
    // A driver layer asked for 10 more iv words.
    for (int32_t lst : {0, 1}) {
        for (int32_t li = 59; li <= 68; li += 9) {
            // Both lengths are too short here: 59 + 10 = 69 integers are needed and v has 50 of 71
            // doubles. iv(21) decides which code is reported, while iv(44) holds 69 either way.
            fresh f(li, 50);
            f.iv[2] = 10;
            f.iv[20] = lst;
            EXPECT_EQ(f.check(), lst ? 16 : 15) << li;
            EXPECT_EQ(f.iv[43], 69);
        }
    }
    fresh ok(69, 100);
    ok.iv[2] = 10;
    EXPECT_EQ(ok.check(), 12);
    // The request for extra words is cleared once it has been met.
    EXPECT_EQ(ok.iv[2], 0);
    EXPECT_EQ(ok.iv[45], 60);  // iv(46) = iv(58)
    EXPECT_EQ(ok.iv[46], 72);  // iv(47) = iv(42)
    EXPECT_EQ(ok.iv[37], 2);   // n recorded
}

TEST(PortCheck, ParameterAndRestartCodes) {
    // A change to a fresh set of defaults and the code it must give. A parameter out of range
    // reports its own position in v; when v(19) and v(33) are both out, the later one is reported.
    // The NaN row needs the range test to fail for values that compare false with everything.
    struct row {
        const char *what;
        void (*set)(fresh &);
        int32_t expect;
    } rows[] = {
        {"n = 0", [](fresh &f) { f.n = 0; }, 81},
        {"bad code", [](fresh &f) { f.code = 1; }, 67},
        {"v(23) low", [](fresh &f) { f.v[22] = 1.0; }, 23},
        {"v(19) and v(33)", [](fresh &f) { f.v[18] = 0.95; f.v[32] = 2.0; }, 33},
        {"NaN v(28)", [](fresh &f) { f.v[27] = std::numeric_limits<double>::quiet_NaN(); }, 28},
        {"general v(45) not checked", [](fresh &f) { f.v[44] = -5.0; }, 12},
        {"d(2) = 0", [](fresh &f) { f.d[1] = 0.0; f.v[37] = -1.0; }, 18},
        {"d set by the driver", [](fresh &f) { f.d[1] = 0.0; f.v[37] = 1.0; }, 12},
        {"iv(50) wrong", [](fresh &f) { f.iv[49] = 24; }, 51},
        {"storage only", [](fresh &f) { f.iv[0] = 13; }, 13},
    };
    for (auto &r : rows) {
        fresh f;
        r.set(f);
        EXPECT_EQ(f.check(), r.expect) << r.what;
    }
    // Restarts: d(2) = 0 with v(23) low gives 18; a new n gives 17 first.
    fresh f;
    ASSERT_EQ(f.check(), 12);
    // iv(1) = 4 makes the next check a restart of the set that has just passed.
    f.iv[0] = 4;
    f.v[22] = 1.0;
    f.d[1] = 0.0;
    EXPECT_EQ(f.check(), 18);
    f.iv[0] = 4;
    // d(2) = 0 and the low v(23) are still in place, so 17 shows that a changed n takes precedence
    // over both.
    f.n = 3;
    EXPECT_EQ(f.check(), 17);
    f.n = 2;
    f.iv[0] = 12;
    // A value of iv(1) that is no known start or restart gives 80.
    f.iv[0] = -3;
    EXPECT_EQ(f.check(), 80);
    // Regression family: v(32) = 0.5 and v(45) = 0 gives 45.
    arrays r(82, 98);
    int32_t one = 1, n = 2;
    double d[2] = {1, 1};
    r.iv[20] = 0;
    divset_(&one, r.iv.data(), &r.liv, &r.lv, r.v.data());
    r.v[31] = 0.5;
    // The general family accepted v(45) = -5 above; here the regression family checks the same
    // word.
    r.v[44] = 0.0;
    dparck_(&one, d, r.iv.data(), &r.liv, &r.lv, &n, r.v.data());
    EXPECT_EQ(r.iv[0], 45);
}

TEST(PortCheck, SavedParameterArea) {
    fresh f;
    f.v[22] = 3.0;
    ASSERT_EQ(f.check(), 12);
    // The defaults, not the changed v(23), at a fresh start.
    EXPECT_EQ(f.v[46 + 4], 2.0);
    EXPECT_EQ(f.iv[53], 0);
    // With the listing switch on, the current values are copied.
    fresh g;
    g.iv[20] = 6;
    g.v[22] = 3.0;
    ASSERT_EQ(g.check(), 12);
    EXPECT_EQ(g.v[46 + 4], 3.0);
}

class PortErrors : public kelb_test::LayerTest {};

TEST_F(PortErrors, SeterrRaisesTheReport) {
    // The length limits the text: 2 of "abc" gives "ab". A length of 10 for "xy" stops at the
    // terminator.
    int32_t len = 2, num = 12;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { seterr_("abc", &len, nullptr, &num, nullptr); }),
              "Port error number 12:ab");
    len = 10;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { seterr_("xy", &len, nullptr, &num, nullptr); }),
              "Port error number 12:xy");
    // A negative length produces two reports, a warning about the length and then the numbered
    // error with empty text, so the call is made once for each.
    len = -1;
    num = 5;
    EXPECT_EQ(kelb_test::warning_of(ev, [&] { seterr_("abc", &len, nullptr, &num, nullptr); }),
              "Port error message length negative");
    EXPECT_EQ(kelb_test::error_of(ev, [&] { seterr_("abc", &len, nullptr, &num, nullptr); }),
              "Port error number 5:");
}

TEST(PortErrorsPlain, Remainder) {
    // The quotient is truncated towards zero and the remainder takes the sign of the first
    // argument: -7 - (-3)*2 = -1 and 7 - (-3)*(-2) = 1. The values are exact in binary, so
    // equality is used.
    const double rows[][3] = {{-7, 2, -1}, {7, -2, 1}, {7.5, 2, 1.5}};
    for (auto &r : rows) EXPECT_EQ(dmod_(&r[0], &r[1]), r[2]);
}

}  // namespace
