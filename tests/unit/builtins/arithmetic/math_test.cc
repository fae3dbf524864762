// The mathematical functions: do_math's entry steps, rounding, domain errors
// with "NAs generated", cumulative functions with missing values and integer
// overflow, complex forms, and log-gamma against high-precision values.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "builtins/arithmetic/cxmath.h"
#include "storage/storage.h"
#include "../ops_test_support.h"
#include "builtins/arithmetic/math.h"
#include "numerical/elementary/elementary.h"
#include "numerical/elementary/elementary_state.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

class MathTest : public OpsTest {
  protected:
    // The overloads cover the calls with one and two arguments; a call with three has to use
    // call_internal directly.
    s_object *math(int code, s_object *x) { return call_internal(do_math, code, {x}); }
    s_object *math(int code, s_object *x, s_object *y) { return call_internal(do_math, code, {x, y}); }
};

// Exact halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2. A small negative value keeps
// its sign, so -0.4 becomes -0.
TEST_F(MathTest, Rounding) {
    EXPECT_EQ(shown(math(MATH_ROUND, num({0.5, 1.5, 2.5, -2.5, 2.6, -0.4}))),
              (texts{"0", "2", "2", "-2", "3", "-0"}));
    // Negative digits round to the left of the point. With -1 the unit is ten, and ties again go
    // to the even multiple: 25 to 20, 35 to 40.
    EXPECT_EQ(shown(math(MATH_ROUND, num({25, 35, 36, -25}), num({-1}))), (texts{"20", "40", "40", "-20"}));
    EXPECT_EQ(shown(math(MATH_ROUND, num({2.5, 0.125}), num({0}))), (texts{"2", "0"}));
    // 0.125 is exact in binary, so it is a true tie at two digits and goes to the even 0.12.
    EXPECT_EQ(shown(math(MATH_ROUND, num({1.2345, 0.125}), num({2}))), (texts{"1.23", "0.12"}));
    // Digits beyond the range of doubles leave values alone or make them 0.
    EXPECT_EQ(shown(math(MATH_ROUND, num({1.5, 1e300}), num({400}))), (texts{"1.5", "1e+300"}));
    // With -400 digits the rounding unit is 10^400, far above any double, so the nearest multiple
    // is 0.
    EXPECT_EQ(shown(math(MATH_ROUND, num({1.5e300}), num({-400}))), (texts{"0"}));
    // Integer data stays integer when rounded, and an NA passes through.
    s_object *r = math(MATH_ROUND, ints({25, 35, kNA}), num({-1}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"20", "40", "NA"}));
    r = math(MATH_ROUND, ints({2147483647}), num({-1}));  // 2147483650 is no integer
    EXPECT_EQ(shown(r), (texts{"NA"}));
    EXPECT_EQ(warnings(), (texts{"NAs generated"}));
    // Logical data turns into integers here, and its NA is kept.
    for (int code : {MATH_FLOOR, MATH_CEILING, MATH_TRUNC}) {
        r = math(code, lgl({1, 0, kNA}));
        EXPECT_EQ(r->mode, S_MODE_INT);
        EXPECT_EQ(shown(r), (texts{"1", "0", "NA"}));
    }
    // Truncation goes towards zero, so -1.7 gives -1 where the floor would be -2.
    EXPECT_EQ(shown(math(MATH_TRUNC, num({-1.7, 1.7, dNaN}))), (texts{"-1", "1", "NaN"}));
    EXPECT_EQ(shown(math(MATH_FLOOR, sgl({-1.5f}))), (texts{"-2"}));
}

TEST_F(MathTest, SignificantDigits) {
    EXPECT_EQ(shown(math(MATH_SIGNIF, num({123456}), num({2}))), (texts{"120000"}));
    // Zero digits count as one: 123456 becomes 100000.
    EXPECT_EQ(shown(math(MATH_SIGNIF, num({123456, -0.0012345}), num({0}))), (texts{"100000", "-0.001"}));
    // Without a second argument six significant digits are kept, and infinity passes through.
    EXPECT_EQ(shown(math(MATH_SIGNIF, num({dPosInf, 1.23456789}))), (texts{"Inf", "1.23457"}));
    // This is exact equality: the result has to be the very double that the literal 0.12 gives,
    // with no error in the last bit from scaling.
    EXPECT_EQ(math(MATH_SIGNIF, num({0.1234}), num({2}))->value.Double[0], 0.12);
    EXPECT_EQ(math(MATH_SIGNIF, num({123.0}), num({20}))->value.Double[0], 123.0);
    s_object *r = math(MATH_SIGNIF, ints({123456}), num({2}));
    EXPECT_EQ(r->mode, S_MODE_INT);
    EXPECT_EQ(shown(r), (texts{"120000"}));
    int decpt, sign;
    // S_ecvt returns bare digits, and decpt tells where the point goes: "12" with decpt 0 is 0.12.
    // Each call overwrites decpt and sign, so they are checked before the next one.
    EXPECT_STREQ(S_ecvt(0.125, 2, &decpt, &sign), "12");
    EXPECT_EQ(decpt, 0);
    // Rounding 9.99 to two digits carries over, so the digits are "10" and decpt moves to 2. The
    // minus sign shows only in sign.
    EXPECT_STREQ(S_ecvt(-9.99, 2, &decpt, &sign), "10");
    EXPECT_EQ(decpt, 2);
    EXPECT_EQ(sign, 1);
    EXPECT_STREQ(S_ecvt(0.0, 3, &decpt, &sign), "000");
    EXPECT_EQ(decpt, 1);
}

TEST_F(MathTest, DomainsAndBounds) {
    // An argument outside the domain gives NA with a warning, while a limit or an overflow gives
    // an infinity without one: log(-1) against log(0), atanh(1.5) against atanh(1). Sine and
    // tangent also refuse very large arguments. The log-gamma of -0.5 is NA because gamma is
    // negative there.
    const struct {
        int code;
        double x;
        const char *expected;
        bool warns;
    } cases[] = {
        {MATH_LOG, 0, "-Inf", false},       {MATH_LOG, -1, "NA", true},
        {MATH_LOG, std::exp(2.0), "2", false},
        {MATH_EXP, 1000, "Inf", false},     {MATH_EXP, -1000, "0", false},
        {MATH_SIN, 1e16, "NA", true},       {MATH_SIN, 4e14, "", false},
        {MATH_TAN, -1e15, "NA", true},      {MATH_ASIN, 1.5, "NA", true},
        {MATH_ACOS, -1, "3.14159265358979", false},
        {MATH_ATANH, 1, "Inf", false},      {MATH_ATANH, -1, "-Inf", false},
        {MATH_ATANH, 1.5, "NA", true},      {MATH_TANH, 1000, "1", false},
        {MATH_SINH, -1000, "-Inf", false},  {MATH_COSH, -1000, "Inf", false},
        {MATH_ACOSH, 0.5, "NA", true},      {MATH_ACOSH, 1, "0", false},
        {MATH_ASINH, 0, "0", false},        {MATH_ABS, -3, "3", false},
        {MATH_GAMMA, 0, "NA", true},        {MATH_GAMMA, -3, "NA", true},
        {MATH_GAMMA, 173, "Inf", false},    {MATH_GAMMA, 5, "24", false},
        {MATH_LGAMMA, -0.5, "NA", true},    {MATH_LGAMMA, 1, "0", false},
        {MATH_LGAMMA, dPosInf, "Inf", false}, {MATH_GAMMA, dNaN, "NaN", false},
    };
    for (const auto &c : cases) {
        s_object *r = math(c.code, num({c.x}));
        // An empty expected text means that only the warning is checked; the sine of 4e14 is
        // compared with std::sin after the loop.
        if (*c.expected) {
            EXPECT_EQ(shown(r), texts{c.expected}) << c.code << " " << c.x;
        }
        // Rows with and without a warning are mixed, so this relies on warnings() emptying the
        // list that it returns.
        EXPECT_EQ(!warnings().empty(), c.warns) << c.code << " " << c.x;
    }
    // A tolerance of 0 asks for the same double that std::sin gives.
    EXPECT_NEAR(math(MATH_SIN, num({4e14}))->value.Double[0], std::sin(4e14), 0);
    EXPECT_LT(math(MATH_GAMMA, num({-0.5}))->value.Double[0], 0);
    // Gamma is positive between -2 and -1, about 2.363 at -1.5, so its logarithm exists, unlike at
    // -0.5.
    EXPECT_NEAR(math(MATH_LGAMMA, num({-1.5}))->value.Double[0], 0.8600470153764810, 1e-14);
    // The series and the logarithmic forms of the inverse hyperbolic functions.
    for (double x : {0.1, -0.2, 0.25, 0.3, -3.0}) {
        // The tolerance is relative to the result, so that small arguments are tested as strictly
        // as large ones.
        EXPECT_NEAR(math_asinh(x), std::asinh(x), 1e-15 * std::fabs(std::asinh(x)));
        if (std::fabs(x) < 1) {
            EXPECT_NEAR(math_atanh(x), std::atanh(x), 2e-15 * std::fabs(x));
        }
    }
    EXPECT_NEAR(math_acosh(3), std::acosh(3.0), 1e-15);
    // Called directly outside their domain, these helpers return 0 and leave the NA or the
    // infinity to the caller; do_math gives Inf for the atanh of 1.
    EXPECT_EQ(math_acosh(0.5), 0);
    EXPECT_EQ(math_atanh(1), 0);
    // Single data uses the single bounds.
    EXPECT_EQ(shown(math(MATH_EXP, sgl({100}))), (texts{"Inf"}));
    EXPECT_EQ(shown(math(MATH_SIN, sgl({1e6f}))), (texts{"NA"}));
    // Drops the warning left by the refused sine.
    warnings();
}

TEST_F(MathTest, TwoArgumentArctangent) {
    // The first argument is the ordinate and the second the abscissa. For -0.0 and -1 the result
    // is +pi, so the sign of the zero does not count. NaN in either argument gives NA, without a
    // warning.
    s_object *r = math(MATH_ATAN, num({1, na_double(), -0.0, 1}), num({1, 1, -1, dNaN}));
    EXPECT_EQ(shown(r), (texts{"0.785398163397448", "NA", "3.14159265358979", "NA"}));
    EXPECT_TRUE(warnings().empty());
    // Lengths must match exactly; a shorter argument is not recycled, unlike the digits of round.
    EXPECT_EQ(error([&] { math(MATH_ATAN, num({1, 2}), num({1})); }),
              "atan only defined for two args of equal length");
    EXPECT_EQ(shown(math(MATH_ATAN, ints({1}), ints({0}))), (texts{"1.5707963267949"}));
}

TEST_F(MathTest, CumulativeFunctions) {
    const double NA = na_double(), NaN = dNaN;
    // Once an element is missing, every later result is missing too, with a warning even though
    // the input already held the NA. A NaN becomes NA in a double sum but stays NaN in a product.
    // Integer overflow also gives NA: 65536 * 65536 is 2^32, and -2147483647 - 1 is refused
    // although 32 bits could hold it.
    const struct {
        int code;
        s_object *x;
        texts expected;
        bool warns;
    } cases[] = {
        {MATH_CUMSUM, num({1, NA, 3}), {"1", "NA", "NA"}, true},
        {MATH_CUMSUM, num({1, NaN, 3}), {"1", "NA", "NA"}, true},
        {MATH_CUMSUM, num({1, 2, 3}), {"1", "3", "6"}, false},
        {MATH_CUMPROD, num({1, NaN, 3}), {"1", "NaN", "NaN"}, true},
        {MATH_CUMPROD, num({2, 3, NA}), {"2", "6", "NA"}, true},
        {MATH_CUMMAX, num({NA, 5, 7}), {"NA", "NA", "NA"}, true},
        {MATH_CUMMAX, num({1, 3, 2, 5}), {"1", "3", "3", "5"}, false},
        {MATH_CUMSUM, ints({1, kNA, 3}), {"1", "NA", "NA"}, true},
        {MATH_CUMSUM, ints({2147483647, 1, 5}), {"2147483647", "NA", "NA"}, true},
        {MATH_CUMSUM, ints({-2147483647, -1}), {"-2147483647", "NA"}, true},
        {MATH_CUMSUM, lgl({1, 1, 0}), {"1", "2", "2"}, false},
        {MATH_CUMPROD, ints({65536, 65536, 2}), {"65536", "NA", "NA"}, true},
        {MATH_CUMPROD, ints({-3, 4}), {"-3", "-12"}, false},
        {MATH_CUMMAX, ints({kNA, 2}), {"NA", "NA"}, true},
        {MATH_CUMMAX, ints({3, 1, kNA, 9}), {"3", "3", "NA", "NA"}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown(math(c.code, c.x)), c.expected) << c.code;
        EXPECT_EQ(!warnings().empty(), c.warns) << c.code;
    }
    // Singles are summed in single precision.
    s_object *r = math(MATH_CUMSUM, sgl({16777216.0f, 1.0f, 1.0f}));
    EXPECT_EQ(r->mode, S_MODE_REAL);
    // 16777216 is 2^24, where adding 1 to a single rounds back to the same value. A sum kept in
    // double would end at 16777218.
    EXPECT_EQ(r->value.Float[2], 16777216.0f);
}

TEST_F(MathTest, EntryStepsAndErrors) {
    // Zero-length atomic data comes back unchanged for every code.
    for (int code : {107, int{MATH_LOG}, int{MATH_CUMSUM}}) {
        s_object *e = chr({});
        EXPECT_EQ(math(code, e), e);
    }
    EXPECT_EQ(math(MATH_LOG, num({}))->length, 0);
    EXPECT_EQ(error([&] { math(MATH_LOG, num({1}), num({2})); }), "Only 1 argument allowed");
    EXPECT_EQ(error([&] { call_internal(do_math, MATH_LOG, {num({1}), num({2}), num({3})}); }),
              "3 arguments not allowed");
    EXPECT_EQ(error([&] { math(MATH_LOG, chr({"a"})); }), "Numerical function not defined on character data");
    EXPECT_EQ(error([&] { math(MATH_LOG, alcvec(S_MODE_RAW, 1, ev)); }),
              "Numerical function not defined on data of mode \"raw\"");
    EXPECT_EQ(error([&] { math(107, num({1})); }), "Invalid internal code for math function: 107");
    EXPECT_EQ(error([&] { math(116, ints({1})); }), "Invalid internal code for math function: 116");
    EXPECT_EQ(error([&] { math(MATH_CUMMAX, cplx({{1, 1}})); }), "cummax not defined for complex numbers");

    // A matrix keeps its dimensions; a bound argument is left unchanged.
    s_object *m = num({1, 4, 9, 16});
    set_dim(m, ints({2, 2}));
    // Binding comes before the call, so the logarithm may not overwrite m, whose data are checked
    // afterwards.
    bind(m);
    s_object *r = math(MATH_LOG, m);
    EXPECT_NE(r, m);
    EXPECT_EQ(shown(get_dim(r)), (texts{"2", "2"}));
    EXPECT_EQ(shown(data(m)), (texts{"1", "4", "9", "16"}));
    EXPECT_NEAR(data(r)->value.Double[3], std::log(16.0), 1e-15);
    // An unbound argument is computed in place.
    s_object *t = num({-1, 2});
    EXPECT_EQ(math(MATH_ABS, t), t);
    EXPECT_EQ(shown(t), (texts{"1", "2"}));
    // Integers turn double for the other functions.
    r = math(MATH_EXP, ints({0}));
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    // The absolute value of INT32_MIN would be 2147483648, which no 32-bit integer can hold, so it
    // becomes NA.
    EXPECT_EQ(shown(math(MATH_ABS, ints({-3, kNA, INT32_MIN}))), (texts{"3", "NA", "NA"}));
    warnings();
}

TEST_F(MathTest, ComplexForms) {
    const double pi = 3.141592653589793;
    // The modulus turns complex data into doubles. A complex NA gives NA, but a NaN in one part
    // gives NaN.
    s_object *r = math(MATH_ABS, cplx({{3, 4}, na_complex(), {1, dNaN}}));
    EXPECT_EQ(r->mode, S_MODE_DOUBLE);
    EXPECT_EQ(shown(r), (texts{"5", "NA", "NaN"}));
    // Rounding works on each part by itself, so the floor of 1.5-1.5i is 1-2i. On overflow the
    // real part becomes infinite and the imaginary part of the argument is carried over, as in
    // Inf+1i for exp(1000+1i). The logarithm of zero is NA with a warning here, although real data
    // give -Inf.
    const struct {
        int code;
        s_complex z;
        const char *expected;
        bool warns;
    } cases[] = {
        {MATH_FLOOR, {1.5, -1.5}, "1-2i", false},
        {MATH_ROUND, {2.5, 3.5}, "2+4i", false},
        {MATH_TRUNC, {-1.5, 1.5}, "-1+1i", false},
        {MATH_LOG, {0, 0}, "NA", true},
        {MATH_EXP, {1000, 1}, "Inf+1i", false},
        {MATH_EXP, {1, 1e16}, "NA", true},
        {MATH_SIN, {1, 1000}, "Inf+1000i", false},
        {MATH_SIN, {1e16, 0}, "NA", true},
        {MATH_ATAN, {0, 1}, "Inf+Infi", false},
        {MATH_ATAN, {0, -1}, "Inf-Infi", false},
        {MATH_ATANH, {1, 0}, "NA", true},
        {MATH_ATANH, {-1, 0}, "NA", true},
        {MATH_GAMMA, {-2, 0}, "NA", true},
        {MATH_GAMMA, {200, 1}, "Inf+1i", false},
        {MATH_LGAMMA, {0, 0}, "NA", true},
        {MATH_SIGNIF, {123456, 0.0012345}, "120000+0.0012i", false},
    };
    for (const auto &c : cases) {
        s_object *v = cplx({c.z});
        // The significant-digits case is the one row that needs a second argument.
        if (c.code == MATH_SIGNIF)
            v = math(c.code, v, num({2}));
        else
            v = math(c.code, v);
        EXPECT_EQ(shown(v), texts{c.expected}) << c.code;
        EXPECT_EQ(!warnings().empty(), c.warns) << c.code;
    }
    // Off the cuts every function agrees with the principal branch.
    using cd = std::complex<double>;
    // The std functions for complex numbers are templates, so lambdas without captures wrap them;
    // such lambdas convert to plain function pointers.
    const struct {
        int code;
        cd (*f)(const cd &);
    } functions[] = {
        {MATH_LOG, [](const cd &z) { return std::log(z); }},
        {MATH_EXP, [](const cd &z) { return std::exp(z); }},
        {MATH_SIN, [](const cd &z) { return std::sin(z); }},
        {MATH_COS, [](const cd &z) { return std::cos(z); }},
        {MATH_TAN, [](const cd &z) { return std::tan(z); }},
        {MATH_SINH, [](const cd &z) { return std::sinh(z); }},
        {MATH_COSH, [](const cd &z) { return std::cosh(z); }},
        {MATH_TANH, [](const cd &z) { return std::tanh(z); }},
        {MATH_ASIN, [](const cd &z) { return std::asin(z); }},
        {MATH_ACOS, [](const cd &z) { return std::acos(z); }},
        {MATH_ATAN, [](const cd &z) { return std::atan(z); }},
        {MATH_ASINH, [](const cd &z) { return std::asinh(z); }},
        {MATH_ACOSH, [](const cd &z) { return std::acosh(z); }},
        {MATH_ATANH, [](const cd &z) { return std::atanh(z); }},
    };
    // There is one point in each quadrant, so a wrong sign or a wrong branch shows up.
    const s_complex points[] = {{2, 1}, {-0.5, 0.3}, {0.2, -3}, {-1.5, -0.7}};
    for (const auto &f : functions) {
        for (const s_complex &z : points) {
            s_object *v = math(f.code, cplx({z}));
            cd want = f.f(cd(z.re, z.im));
            s_complex got = v->value.Complex[0];
            // Errors are measured against the modulus of the whole result, because one part may be
            // tiny beside the other. The added 1e-300 keeps the scale above zero.
            double scale = std::abs(want) + 1e-300;
            EXPECT_NEAR(got.re, want.real(), 1e-13 * scale) << f.code << " at " << z.re << "," << z.im;
            EXPECT_NEAR(got.im, want.imag(), 1e-13 * scale) << f.code << " at " << z.re << "," << z.im;
        }
    }
    // On the real axis: the principal inverse hyperbolic functions.
    const struct {
        int code;
        double x;
        s_complex expected;
    } axis[] = {
        {MATH_ATANH, 2, {0.5493061443340549, pi / 2}},
        {MATH_ATANH, 0.5, {0.5493061443340549, 0}},
        {MATH_ATANH, -0.5, {-0.5493061443340549, 0}},
        {MATH_ACOSH, 2, {1.3169578969248166, 0}},
        {MATH_ACOSH, 0.5, {0, 1.0471975511965979}},
        {MATH_ASINH, 1, {0.881373587019543, 0}},
        {MATH_ATAN, 1, {pi / 4, 0}},
    };
    for (const auto &c : axis) {
        s_complex got = math(c.code, cplx({{c.x, 0}}))->value.Complex[0];
        EXPECT_NEAR(got.re, c.expected.re, 1e-15) << c.code << " " << c.x;
        EXPECT_NEAR(got.im, c.expected.im, 1e-15) << c.code << " " << c.x;
    }
    // Cumulative sum and product of complex data.
    EXPECT_EQ(shown(math(MATH_CUMSUM, cplx({{1, 0}, na_complex(), {2, 0}}))), (texts{"1+0i", "NA", "NA"}));
    EXPECT_TRUE(warned("NAs generated"));
    // (1+i)(1-i) is 2. The NaN in one part then spreads to both parts of the product and stays
    // there.
    EXPECT_EQ(shown(math(MATH_CUMPROD, cplx({{1, 1}, {1, -1}, {dNaN, 0}, {2, 0}}))),
              (texts{"1+1i", "2+0i", "NaN+NaNi", "NaN+NaNi"}));
    warnings();
    // A second argument is not used for complex data.
    EXPECT_EQ(shown(math(MATH_ATAN, cplx({{0, 0}}), num({5}))), (texts{"0+0i"}));
}

// ---- log-gamma and gamma ------------------------------------------------------------

struct reference_row {
    // The flag tells how to read the rest: gamma_or_im is the gamma value in a real row and the
    // imaginary part of log-gamma in a complex one. The fields sign and gamma_infinite are filled
    // for real rows only.
    bool complex;
    double x, y, lgamma, gamma_or_im;
    int sign;
    bool gamma_infinite;
};

std::vector<reference_row> read_reference() {
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/'));
    // The data are looked up beside this source file unless KELB_SOURCE_DIR names another source
    // tree, which helps when the path in __FILE__ does not lead to them at run time.
    if (const char *src = std::getenv("KELB_SOURCE_DIR")) dir = std::string(src) + "/tests/unit/builtins/arithmetic";
    std::ifstream in(dir + "/data/gamma_reference.txt");
    std::vector<reference_row> rows;
    std::string line;
    // If the file cannot be opened, getline fails at once and the result is an empty vector; the
    // row count in the first test catches that.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, a, b, c, d;
        // A real row holds x, log-gamma, gamma and the sign; any other row holds x, y and the two
        // parts of log-gamma. The fifth word is read in the branches.
        words >> kind >> a >> b >> c;
        // The empty braces zero the fields, so a real row keeps complex false and y at 0.
        reference_row r{};
        if (kind == "real") {
            words >> d;
            r.x = std::strtod(a.c_str(), nullptr);
            r.lgamma = std::strtod(b.c_str(), nullptr);
            r.gamma_infinite = c == "Inf";
            // The 0 only fills the field when gamma is infinite; gamma_infinite carries the
            // meaning.
            r.gamma_or_im = r.gamma_infinite ? 0 : std::strtod(c.c_str(), nullptr);
            r.sign = std::atoi(d.c_str());
        } else {
            words >> d;
            r.complex = true;
            r.x = std::strtod(a.c_str(), nullptr);
            r.y = std::strtod(b.c_str(), nullptr);
            r.lgamma = std::strtod(c.c_str(), nullptr);
            r.gamma_or_im = std::strtod(d.c_str(), nullptr);
        }
        rows.push_back(r);
    }
    return rows;
}

// Relative error, with an absolute floor where log-gamma crosses zero.
double relative(double got, double want) {
    // The scale never drops below 1: for an expected 200 an error of 2e-12 counts as 1e-14, while
    // for an expected 0.001 the plain difference is used.
    double scale = std::fabs(want) > 1 ? std::fabs(want) : 1.0;
    return std::fabs(got - want) / scale;
}

TEST(LogGamma, AgainstHighPrecisionReference) {
    std::vector<reference_row> rows = read_reference();
    // Stops the test when the reference file is missing or cut short, since the loop would then
    // check little or nothing.
    ASSERT_GT(rows.size(), 60u);
    for (const reference_row &r : rows) {
        if (r.complex) continue;
        double lg = S_lgamma(r.x);
        // Below 0 the reflection divides by sin(pi x), which loses digits in x's rounding.
        double tolerance = r.x < 0 ? 1e-13 : 1e-14;
        EXPECT_LE(relative(lg, r.lgamma), tolerance) << "lgamma(" << r.x << ") = " << lg;
        // S_lgamma returns the logarithm of the absolute value and leaves the sign of gamma in
        // shared state, so the sign must be read before the next call replaces it.
        EXPECT_EQ(elementary_st().gamma_sign, r.sign) << r.x;
        // Just above this bound, near 171.6, gamma outgrows a double, and only its logarithm can
        // be compared.
        if (r.x <= 171.5) {
            double g = std::exp(lg) * elementary_st().gamma_sign;
            // exp multiplies the absolute error of the logarithm into the relative one.
            double slack = 1e-14 * (std::fabs(r.lgamma) > 1 ? std::fabs(r.lgamma) : 1.0) + 4e-15;
            // A log-gamma of 700, for example, allows a relative error of about 7e-12 in gamma.
            EXPECT_LE(std::fabs(g - r.gamma_or_im) / std::fabs(r.gamma_or_im), slack) << "gamma(" << r.x << ")";
        }
    }
}

TEST(LogGamma, EdgeCases) {
    const double largest = 1.7976931348623157e308;
    EXPECT_EQ(S_lgamma(1), 0);
    EXPECT_EQ(S_lgamma(2), 0);
    EXPECT_NEAR(S_lgamma(0.5), 0.5723649429247001, 1e-16);
    EXPECT_NEAR(S_lgamma(20), 39.339884187199495, 4e-15 * 39.3);
    // At a pole, and for NaN, S_lgamma returns the largest finite double with sign 1. It is
    // do_math that turns gamma at 0 and -3 into NA.
    for (double pole : {0.0, -3.0, -1e10, std::nan("")}) {
        EXPECT_EQ(S_lgamma(pole), largest) << pole;
        EXPECT_EQ(elementary_st().gamma_sign, 1);
    }
    // Gamma of -0.5 is -2*sqrt(pi), so the logarithm is taken of 2*sqrt(pi) and the sign is
    // reported as -1.
    EXPECT_NEAR(S_lgamma(-0.5), std::log(2 * std::sqrt(3.141592653589793)), 1e-15);
    EXPECT_EQ(elementary_st().gamma_sign, -1);
    // Called only for the sign it leaves behind, which is positive between -2 and -1.
    S_lgamma(-1.5);
    EXPECT_EQ(elementary_st().gamma_sign, 1);
    // So far below zero gamma is too small for a double, and the result is minus infinity.
    EXPECT_EQ(S_lgamma(-200.5), -HUGE_VAL);
    EXPECT_EQ(S_lgamma(HUGE_VAL), HUGE_VAL);
    double x = 7.25;
    // The entry with the trailing underscore takes its argument by address and must agree to the
    // last bit.
    EXPECT_EQ(vexallgamma_(&x), S_lgamma(7.25));
}

TEST(LogGamma, ComplexAgainstReference) {
    for (const reference_row &r : read_reference()) {
        if (!r.complex) continue;
        s_complex z = {r.x, r.y};
        // cx_lgamma replaces its argument with the result, so z is built anew for each row.
        cx_lgamma(&z);
        EXPECT_LE(relative(z.re, r.lgamma), 1e-13) << r.x << "," << r.y;
        // The added 1 keeps the tolerance usable when the imaginary part is close to zero.
        EXPECT_LE(std::fabs(z.im - r.gamma_or_im), 1e-13 * (std::fabs(r.gamma_or_im) + 1)) << r.x << "," << r.y;
    }
    s_complex z = {3, 0};
    cx_lgamma(&z);
    // Gamma of 3 is 2, and on the positive real axis the imaginary part must be exactly 0.
    EXPECT_NEAR(z.re, std::log(2.0), 1e-15);
    EXPECT_EQ(z.im, 0);
    z = {2, 3};
    cx_lgamma(&z);
    EXPECT_NEAR(z.re, -2.0928517530927335, 1e-14);
    EXPECT_NEAR(z.im, 2.302396543466867, 1e-14);
    z = {4, 0};
    cx_gamma(&z);
    EXPECT_NEAR(z.re, 6, 1e-13);
    EXPECT_NEAR(z.im, 0, 1e-13);
    // Both sides of |z|^2 = 100, the switch between the series and Stirling's form.
    s_complex a = {6, 8}, b = {6, 8.000000001};
    cx_lgamma(&a);
    cx_lgamma(&b);
    // For a, 36 + 64 is exactly 100, and b lies just above it. Log-gamma grows at a rate of about
    // log(10) = 2.3 here, so a step of 1e-9 moves it by roughly 2.3e-9; a jump between the two
    // methods would exceed the tolerance.
    EXPECT_NEAR(a.re, b.re, 1e-8);
    EXPECT_NEAR(a.im, b.im, 1e-8);
}

}  // namespace
