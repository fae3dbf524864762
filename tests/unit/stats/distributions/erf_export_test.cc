// The engine's erf and erfc are exported under the C library's names and
// so serve every caller in the process: they must be the ones found by
// name, and must agree with the C library's own (reached in libm itself).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

#include "stats/distributions/normal.h"

namespace {

using real_fn = double (*)(double);

real_fn libm_function(const char *name) {
    static void *libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return libm ? reinterpret_cast<real_fn>(dlsym(libm, name)) : nullptr;
}

TEST(ErfExport, TheNamesResolveToTheEngine) {
    Dl_info mine{}, found{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void *>(&vexalerf_), &mine));
    for (const char *name : {"erf", "erfc"}) {
        void *address = dlsym(RTLD_DEFAULT, name);
        ASSERT_TRUE(address && dladdr(address, &found)) << name;
        EXPECT_EQ(found.dli_fbase, mine.dli_fbase) << name;
    }
}

TEST(ErfExport, AgreesWithTheCLibrary) {
    real_fn c_erf = libm_function("erf"), c_erfc = libm_function("erfc");
    ASSERT_TRUE(c_erf && c_erfc);
    const double inf = HUGE_VAL;
    const double xs[] = {0.0, -0.0, 1e-300, -1e-300, 1e-8, 0.1, 0.46875, -0.46875, 0.5, 1, -1,
                         2.5, 3.999, 4, 4.001, 6, -6, 10, 26, 26.5, 27, 30, -30, inf, -inf};
    for (double x : xs) {
        double e = erf(x), ce = c_erf(x), ec = erfc(x), cec = c_erfc(x);
        EXPECT_EQ(std::signbit(e), std::signbit(ce)) << "erf(" << x << ")";
        // The rational forms hold to about 2e-15 relative; erfc's far tail
        // also carries the rounding of x^2 in exp(-x^2), and is 0 past
        // sqrt(log(DBL_MAX)), where the C library's is below 1e-307.
        double tol = std::fabs(x) > 4 ? 1e-13 : 3e-15;
        EXPECT_NEAR(e, ce, 3e-15 * std::fabs(ce)) << "erf(" << x << ")";
        EXPECT_NEAR(ec, cec, tol * std::fabs(cec) + 1e-307) << "erfc(" << x << ")";
    }
    EXPECT_TRUE(std::isnan(erf(std::nan(""))));
    EXPECT_TRUE(std::isnan(erfc(std::nan(""))));
}

}  // namespace
