// Machine constants, the integer NA word and the 2^n allocation check, with
// the messages numerical code raises on misuse.
#include <gtest/gtest.h>

#include <cmath>

#include "layer_fixture.h"
#include "numerical/elementary/elementary.h"

namespace {

using kelb_test::error_of;

class MachineConstants : public kelb_test::LayerTest {};

TEST_F(MachineConstants, IeeeValues) {
    // The comparisons are exact, with no tolerance. Row 4 is twice row 3 in both precisions. In
    // row 5, 0.30103 has no exact single-precision form, so r1mach_ must return it in double
    // precision to match.
    struct {
        int32_t i;
        double single, dbl;
    } cases[] = {
        {1, std::ldexp(1.0, -126), std::ldexp(1.0, -1022)},
        {2, (2 - std::ldexp(1.0, -23)) * std::ldexp(1.0, 127), 1.7976931348623157e308},
        {3, std::ldexp(1.0, -23), std::ldexp(1.0, -53)},
        {4, std::ldexp(1.0, -22), std::ldexp(1.0, -52)},
        {5, 0.30103, std::log10(2.0)},
    };
    for (auto &c : cases) {
        EXPECT_EQ(r1mach_(&c.i), c.single) << c.i;
        EXPECT_EQ(d1mach_(&c.i), c.dbl) << c.i;
        EXPECT_EQ(D1MACH(&c.i), c.dbl) << c.i;
        // x starts at -1, which no row expects, so a call that stored nothing would show.
        double x = -1;
        tmach_(&c.i, &x);
        EXPECT_EQ(x, c.dbl) << c.i;
    }
    EXPECT_EQ(deps_(), std::ldexp(1.0, -52));
    EXPECT_EQ(Precis_(), std::ldexp(1.0, -23));
    EXPECT_EQ(Largei_(), 2147483647);
    EXPECT_EQ(Bigexp_(), 128);
    // Index 6 gives zero from tmach_ without an error, though r1mach_ raises for it.
    int32_t six = 6;
    double x = -1;
    tmach_(&six, &x);
    EXPECT_EQ(x, 0.0);
}

TEST_F(MachineConstants, MisuseRaisesItsError) {
    int32_t zero = 0, six = 6;
    EXPECT_EQ(error_of(ev, [&] { r1mach_(&six); }), "Invalid index (6) to Version 2 R1mach");
    EXPECT_EQ(error_of(ev, [&] { d1mach_(&zero); }), "Invalid argument to d1mach()");
    double x;
    // tmach_ raises the d1mach text for index zero.
    EXPECT_EQ(error_of(ev, [&] { tmach_(&zero, &x); }), "Invalid argument to d1mach()");
}

TEST_F(MachineConstants, IntegerNaWord) {
    EXPECT_EQ(NACONS_(), 2146435073);
    // The NA test matches one exact word, 0x7ff00001; the value one below it is an ordinary
    // integer.
    int32_t na = 2146435073, other = 2146435072;
    EXPECT_EQ(natst_(&na), 1);
    EXPECT_EQ(natsti_(&na), 1);
    EXPECT_EQ(natst_(&other), 0);
}

TEST_F(MachineConstants, PowerOfTwoAllocationCheck) {
    // 2^30 = 1073741824 fits a 32-bit integer, while 2^31 is one more than the largest,
    // 2147483647.
    int32_t n30 = 30, n31 = 31, neg = -1, n20 = 20;
    EXPECT_EQ(chk2pr_(&n30), 0);
    EXPECT_EQ(error_of(ev, [&] { chk2pr_(&n31); }), " 2^n not representable (n == 31)");
    EXPECT_EQ(error_of(ev, [&] { chk2pr_(&neg); }),
              "not meaningful to allocate 2^(-n) elements (n == -1)");
    int32_t saved = ev->options->object_size;
    // 2^20 = 1048576 is just over this lowered limit. error_of hands back the message, so the next
    // line restores the option before anything is compared.
    ev->options->object_size = 1000000;
    std::string text = error_of(ev, [&] { chk2pr_(&n20); });
    ev->options->object_size = saved;
    EXPECT_EQ(text, " 2^n (1048576, n == 20) larger than max. object size (1000000)");
}

}  // namespace
