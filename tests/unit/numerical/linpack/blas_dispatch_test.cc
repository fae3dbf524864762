// The BLAS dispatch: the switch routines, every entry point on both paths,
// the option letters passed on as one character, and argument errors.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "numerical/linpack/linpack.h"

namespace {

using cd = blas_complex16;
using cf = blas_complex8;

// The routine takes its argument by address, so this lets the tests pass plain numbers.
void set_switch(int v) { setmkl_(&v); }

// Operands of every entry: a few random arrays of each type, and the
// function value.  Matrices are 4 by 4 (lda 4) with entries of size 0.5 to
// 1.5, so the triangular solves stay well conditioned.
struct operands {
    double d[5][64];
    float s[5][64];
    cd z[5][64];
    cf c[5][64];
    // Results of the entries that are functions; they stay 0 for entries that only write to
    // arrays.
    double rd = 0;
    float rs = 0;
    int ri = 0;
    cd rz = 0;
    cf rc = 0;

    // The fixed seed makes every new object hold the same numbers. The comparison of the libraries
    // rests on this: both runs start from equal operands, and a third object recovers the starting
    // values.
    operands() {
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(0.5, 1.5);
        // A random sign on a size of at least 0.5 keeps the elements away from zero, the diagonals
        // used by the triangular solves among them.
        auto r = [&] { return (gen() & 1 ? 1 : -1) * u(gen); };
        for (int a = 0; a < 5; a++)
            for (int i = 0; i < 64; i++) {
                d[a][i] = r();
                s[a][i] = static_cast<float>(r());
                z[a][i] = cd(r(), r());
                c[a][i] = cf(static_cast<float>(r()), static_cast<float>(r()));
            }
        // Modified Givens rotations: a full matrix (flag -1).
        d[4][0] = -1;
        s[4][0] = -1;
    }

    // Lays all arrays and results out as doubles, six for each index: d, s, z real and imaginary,
    // c real and imaginary. One array number takes 64 * 6 = 384 words, so word 770 in a failure
    // message is 2 * 384 + 2, the real part of z[2][0]. Words 1920 to 1926 are the function
    // values.
    std::vector<double> flat() const {
        std::vector<double> out;
        for (int a = 0; a < 5; a++)
            for (int i = 0; i < 64; i++) {
                out.push_back(d[a][i]);
                out.push_back(s[a][i]);
                out.push_back(z[a][i].real());
                out.push_back(z[a][i].imag());
                out.push_back(c[a][i].real());
                out.push_back(c[a][i].imag());
            }
        for (double v : {rd, double(rs), double(ri), rz.real(), rz.imag(), double(rc.real()),
                         double(rc.imag())})
            out.push_back(v);
        return out;
    }
};

// Named constants because BLAS arguments are passed by address. Matrices use three rows of a
// leading dimension of 4, so a routine that confuses the two reads or writes the wrong elements,
// and the increment of two does the same service for vectors.
const int n = 3, m = 3, k = 2, kl = 1, ku = 1, ld = 4, one = 1, two = 2;

// One BLAS entry and a call of it. The name must be the exact exported symbol with its trailing
// underscore, since it is also looked up with dlsym.
struct entry_case {
    const char *name;
    bool single;  // single precision: compared to 1e-4
    std::function<void(operands &)> call;
};

// Shorthand for the operand arrays; it relies on the parameter of each lambda below being called
// o.
#define D(i) o.d[i]
#define S(i) o.s[i]
#define Z(i) o.z[i]
#define C(i) o.c[i]
// The entries of every level in table order, each called on the operands.
const std::vector<entry_case> &entry_cases() {
    // Built on the first call and shared afterwards. A position in this list is also the index
    // into the routine tables, so a new entry has to go in the same place in both.
    static const std::vector<entry_case> cases = {
        {"caxpy_", 1, [](operands &o) { caxpy_(&n, C(0), C(1), &one, C(2), &one); }},
        {"ccopy_", 1, [](operands &o) { ccopy_(&n, C(0), &two, C(1), &one); }},
        {"cdotc_", 1, [](operands &o) { o.rc = cdotc_(&n, C(0), &one, C(1), &two); }},
        {"cdotu_", 1, [](operands &o) { o.rc = cdotu_(&n, C(0), &one, C(1), &one); }},
        {"crotg_", 1, [](operands &o) { crotg_(C(0), C(1), S(0), C(2)); }},
        {"dasum_", 0, [](operands &o) { o.rd = dasum_(&n, D(0), &two); }},
        {"daxpy_", 0, [](operands &o) { daxpy_(&n, D(0), D(1), &one, D(2), &two); }},
        {"dcopy_", 0, [](operands &o) { dcopy_(&n, D(0), &one, D(1), &two); }},
        {"ddot_", 0, [](operands &o) { o.rd = ddot_(&n, D(0), &one, D(1), &two); }},
        {"dnrm2_", 0, [](operands &o) { o.rd = dnrm2_(&n, D(0), &one); }},
        {"drot_", 0, [](operands &o) { drot_(&n, D(0), &one, D(1), &one, D(2), D(3)); }},
        {"drotg_", 0, [](operands &o) { drotg_(D(0), D(1), D(2), D(3)); }},
        {"drotm_", 0, [](operands &o) { drotm_(&n, D(0), &one, D(1), &one, D(4)); }},
        {"drotmg_", 0, [](operands &o) {
             // The first two arguments are the squared scale factors. A negative first one sends
             // drotmg_ down its error branch, which just zeroes the results, so the random signs
             // are replaced with positive values.
             o.d[0][0] = 0.7, o.d[1][0] = 1.3;
             drotmg_(D(0), D(1), D(2), D(3), D(4));
         }},
        {"dscal_", 0, [](operands &o) { dscal_(&n, D(0), D(1), &one); }},
        {"dswap_", 0, [](operands &o) { dswap_(&n, D(0), &one, D(1), &two); }},
        {"dzasum_", 0, [](operands &o) { o.rd = dzasum_(&n, Z(0), &one); }},
        {"dznrm2_", 0, [](operands &o) { o.rd = dznrm2_(&n, Z(0), &two); }},
        {"icamax_", 0, [](operands &o) { o.ri = icamax_(&n, C(0), &one); }},
        {"idamax_", 0, [](operands &o) { o.ri = idamax_(&n, D(0), &one); }},
        {"isamax_", 0, [](operands &o) { o.ri = isamax_(&n, S(0), &one); }},
        {"izamax_", 0, [](operands &o) { o.ri = izamax_(&n, Z(0), &one); }},
        {"sasum_", 1, [](operands &o) { o.rs = sasum_(&n, S(0), &one); }},
        {"saxpy_", 1, [](operands &o) { saxpy_(&n, S(0), S(1), &one, S(2), &one); }},
        {"scasum_", 1, [](operands &o) { o.rs = scasum_(&n, C(0), &one); }},
        {"scnrm2_", 1, [](operands &o) { o.rs = scnrm2_(&n, C(0), &one); }},
        {"scopy_", 1, [](operands &o) { scopy_(&n, S(0), &one, S(1), &one); }},
        {"sdot_", 1, [](operands &o) { o.rs = sdot_(&n, S(0), &one, S(1), &one); }},
        {"snrm2_", 1, [](operands &o) { o.rs = snrm2_(&n, S(0), &one); }},
        {"srot_", 1, [](operands &o) { srot_(&n, S(0), &one, S(1), &one, S(2), S(3)); }},
        {"srotg_", 1, [](operands &o) { srotg_(S(0), S(1), S(2), S(3)); }},
        {"srotm_", 1, [](operands &o) { srotm_(&n, S(0), &one, S(1), &one, S(4)); }},
        {"srotmg_", 1, [](operands &o) {
             // Positive for the same reason as in drotmg_.
             o.s[0][0] = 0.7f, o.s[1][0] = 1.3f;
             srotmg_(S(0), S(1), S(2), S(3), S(4));
         }},
        {"sscal_", 1, [](operands &o) { sscal_(&n, S(0), S(1), &one); }},
        {"sswap_", 1, [](operands &o) { sswap_(&n, S(0), &one, S(1), &one); }},
        {"zaxpy_", 0, [](operands &o) { zaxpy_(&n, Z(0), Z(1), &one, Z(2), &one); }},
        {"zcopy_", 0, [](operands &o) { zcopy_(&n, Z(0), &one, Z(1), &one); }},
        {"zdotc_", 0, [](operands &o) { o.rz = zdotc_(&n, Z(0), &one, Z(1), &one); }},
        {"zdotu_", 0, [](operands &o) { o.rz = zdotu_(&n, Z(0), &two, Z(1), &one); }},
        {"zdrot_", 0, [](operands &o) { zdrot_(&n, Z(0), &one, Z(1), &one, D(0), D(1)); }},
        {"zdscal_", 0, [](operands &o) { zdscal_(&n, D(0), Z(0), &one); }},
        {"zrotg_", 0, [](operands &o) { zrotg_(Z(0), Z(1), D(0), Z(2)); }},
        {"zscal_", 0, [](operands &o) { zscal_(&n, Z(0), Z(1), &one); }},
        {"zswap_", 0, [](operands &o) { zswap_(&n, Z(0), &one, Z(1), &one); }},
        // Levels 2 and 3: a is D(0)/Z(0), x/b D(1), y/c D(2), scalars in D(3).
        {"dgbmv_", 0, [](operands &o) {
             // The trailing 1 is the hidden length that Fortran compilers add for a character
             // argument; calls with more option letters carry one such length for each. The
             // scalars alpha and beta are the first two elements of D(3).
             dgbmv_("T", &m, &n, &kl, &ku, D(3), D(0), &ld, D(1), &one, D(3) + 1, D(2), &one, 1);
         }},
        {"dgemv_", 0, [](operands &o) {
             dgemv_("N", &m, &n, D(3), D(0), &ld, D(1), &one, D(3) + 1, D(2), &one, 1);
         }},
        {"dger_", 0, [](operands &o) { dger_(&m, &n, D(3), D(1), &one, D(2), &one, D(0), &ld); }},
        {"dsbmv_", 0, [](operands &o) {
             // Band storage needs k + 1 = 3 rows, which fit in the leading dimension of 4.
             dsbmv_("L", &n, &k, D(3), D(0), &ld, D(1), &one, D(3) + 1, D(2), &one, 1);
         }},
        {"dspmv_", 0, [](operands &o) {
             // Packed storage has no leading dimension: the triangle of order 3 is the first 6
             // elements of D(0).
             dspmv_("U", &n, D(3), D(0), D(1), &one, D(3) + 1, D(2), &one, 1);
         }},
        {"dspr_", 0, [](operands &o) { dspr_("L", &n, D(3), D(1), &one, D(0), 1); }},
        {"dspr2_", 0, [](operands &o) { dspr2_("U", &n, D(3), D(1), &one, D(2), &one, D(0), 1); }},
        {"dsymv_", 0, [](operands &o) {
             dsymv_("L", &n, D(3), D(0), &ld, D(1), &one, D(3) + 1, D(2), &one, 1);
         }},
        {"dsyr_", 0, [](operands &o) { dsyr_("U", &n, D(3), D(1), &one, D(0), &ld, 1); }},
        {"dsyr2_", 0, [](operands &o) {
             dsyr2_("L", &n, D(3), D(1), &one, D(2), &one, D(0), &ld, 1);
         }},
        {"dtbmv_", 0, [](operands &o) { dtbmv_("U", "T", "N", &n, &k, D(0), &ld, D(1), &one, 1, 1, 1); }},
        {"dtbsv_", 0, [](operands &o) { dtbsv_("L", "N", "N", &n, &k, D(0), &ld, D(1), &one, 1, 1, 1); }},
        {"dtpmv_", 0, [](operands &o) { dtpmv_("L", "N", "U", &n, D(0), D(1), &one, 1, 1, 1); }},
        {"dtpsv_", 0, [](operands &o) { dtpsv_("U", "T", "N", &n, D(0), D(1), &one, 1, 1, 1); }},
        {"dtrmv_", 0, [](operands &o) { dtrmv_("U", "N", "N", &n, D(0), &ld, D(1), &one, 1, 1, 1); }},
        {"dtrsv_", 0, [](operands &o) { dtrsv_("L", "T", "N", &n, D(0), &ld, D(1), &one, 1, 1, 1); }},
        {"zgbmv_", 0, [](operands &o) {
             // The conjugate transpose, which for complex data differs from the plain transpose
             // used in zgemv_ below.
             zgbmv_("C", &m, &n, &kl, &ku, Z(3), Z(0), &ld, Z(1), &one, Z(3) + 1, Z(2), &one, 1);
         }},
        {"zgemv_", 0, [](operands &o) {
             zgemv_("T", &m, &n, Z(3), Z(0), &ld, Z(1), &one, Z(3) + 1, Z(2), &one, 1);
         }},
        {"zgerc_", 0, [](operands &o) { zgerc_(&m, &n, Z(3), Z(1), &one, Z(2), &one, Z(0), &ld); }},
        {"zgeru_", 0, [](operands &o) { zgeru_(&m, &n, Z(3), Z(1), &one, Z(2), &one, Z(0), &ld); }},
        {"zhbmv_", 0, [](operands &o) {
             zhbmv_("U", &n, &k, Z(3), Z(0), &ld, Z(1), &one, Z(3) + 1, Z(2), &one, 1);
         }},
        {"zhemv_", 0, [](operands &o) {
             zhemv_("L", &n, Z(3), Z(0), &ld, Z(1), &one, Z(3) + 1, Z(2), &one, 1);
         }},
        {"zher_", 0, [](operands &o) { zher_("U", &n, D(3), Z(1), &one, Z(0), &ld, 1); }},
        {"zher2_", 0, [](operands &o) {
             zher2_("L", &n, Z(3), Z(1), &one, Z(2), &one, Z(0), &ld, 1);
         }},
        {"zhpmv_", 0, [](operands &o) {
             zhpmv_("U", &n, Z(3), Z(0), Z(1), &one, Z(3) + 1, Z(2), &one, 1);
         }},
        {"zhpr_", 0, [](operands &o) { zhpr_("L", &n, D(3), Z(1), &one, Z(0), 1); }},
        {"zhpr2_", 0, [](operands &o) { zhpr2_("U", &n, Z(3), Z(1), &one, Z(2), &one, Z(0), 1); }},
        {"ztbmv_", 0, [](operands &o) { ztbmv_("L", "C", "N", &n, &k, Z(0), &ld, Z(1), &one, 1, 1, 1); }},
        {"ztbsv_", 0, [](operands &o) { ztbsv_("U", "N", "N", &n, &k, Z(0), &ld, Z(1), &one, 1, 1, 1); }},
        {"ztpmv_", 0, [](operands &o) { ztpmv_("U", "T", "U", &n, Z(0), Z(1), &one, 1, 1, 1); }},
        {"ztpsv_", 0, [](operands &o) { ztpsv_("L", "C", "N", &n, Z(0), Z(1), &one, 1, 1, 1); }},
        {"ztrmv_", 0, [](operands &o) { ztrmv_("L", "N", "N", &n, Z(0), &ld, Z(1), &one, 1, 1, 1); }},
        {"ztrsv_", 0, [](operands &o) { ztrsv_("U", "C", "N", &n, Z(0), &ld, Z(1), &one, 1, 1, 1); }},
        {"dgemm_", 0, [](operands &o) {
             // With op(a) = a and op(b) = b', both a and b are 3 by 2 and the product is 3 by 3.
             dgemm_("N", "T", &m, &n, &k, D(3), D(0), &ld, D(1), &ld, D(3) + 1, D(2), &ld, 1, 1);
         }},
        {"dsymm_", 0, [](operands &o) {
             dsymm_("R", "U", &m, &n, D(3), D(0), &ld, D(1), &ld, D(3) + 1, D(2), &ld, 1, 1);
         }},
        {"dsyr2k_", 0, [](operands &o) {
             dsyr2k_("L", "T", &n, &k, D(3), D(0), &ld, D(1), &ld, D(3) + 1, D(2), &ld, 1, 1);
         }},
        {"dsyrk_", 0, [](operands &o) {
             dsyrk_("U", "N", &n, &k, D(3), D(0), &ld, D(3) + 1, D(2), &ld, 1, 1);
         }},
        {"dtrmm_", 0, [](operands &o) {
             // The result replaces b in D(1), unlike dgemm_, which writes to a third matrix.
             dtrmm_("L", "U", "T", "N", &m, &n, D(3), D(0), &ld, D(1), &ld, 1, 1, 1, 1);
         }},
        {"dtrsm_", 0, [](operands &o) {
             // A unit diagonal is assumed, so the diagonal elements stored in D(0) play no part.
             dtrsm_("R", "L", "N", "U", &m, &n, D(3), D(0), &ld, D(1), &ld, 1, 1, 1, 1);
         }},
        {"zgemm_", 0, [](operands &o) {
             zgemm_("C", "N", &m, &n, &k, Z(3), Z(0), &ld, Z(1), &ld, Z(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"zhemm_", 0, [](operands &o) {
             zhemm_("L", "L", &m, &n, Z(3), Z(0), &ld, Z(1), &ld, Z(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"zher2k_", 0, [](operands &o) {
             // In a Hermitian rank 2k update alpha is complex but beta is real, hence Z(3) beside
             // D(3).
             zher2k_("U", "C", &n, &k, Z(3), Z(0), &ld, Z(1), &ld, D(3), Z(2), &ld, 1, 1);
         }},
        {"zherk_", 0, [](operands &o) {
             // Here alpha and beta are both real, or the result would not be Hermitian.
             zherk_("L", "N", &n, &k, D(3), Z(0), &ld, D(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"zsymm_", 0, [](operands &o) {
             zsymm_("R", "U", &m, &n, Z(3), Z(0), &ld, Z(1), &ld, Z(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"zsyr2k_", 0, [](operands &o) {
             // The complex symmetric update takes N or T and does not conjugate, unlike zher2k_.
             zsyr2k_("L", "N", &n, &k, Z(3), Z(0), &ld, Z(1), &ld, Z(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"zsyrk_", 0, [](operands &o) {
             zsyrk_("U", "T", &n, &k, Z(3), Z(0), &ld, Z(3) + 1, Z(2), &ld, 1, 1);
         }},
        {"ztrmm_", 0, [](operands &o) {
             ztrmm_("R", "U", "C", "N", &m, &n, Z(3), Z(0), &ld, Z(1), &ld, 1, 1, 1, 1);
         }},
        {"ztrsm_", 0, [](operands &o) {
             ztrsm_("L", "L", "N", "N", &m, &n, Z(3), Z(0), &ld, Z(1), &ld, 1, 1, 1, 1);
         }},
    };
    return cases;
}
#undef D
#undef S
#undef Z
#undef C

class BlasDispatch : public kelb_test::LayerTest {
  protected:
    // One test replaces the optimised library with a path that does not exist, so both libraries
    // are loaded again and the switch is turned off. The next test then starts on the reference
    // path whatever this one did.
    void TearDown() override {
        blas_load_from(blas_reference_path(), blas_vendor_path());
        set_switch(0);
        LayerTest::TearDown();
    }
};

// The file name of the library that holds a routine.
std::string library_of(void *routine) {
    // dladdr maps an address back to the shared object that contains it, which shows where a table
    // entry really points.
    Dl_info info{};
    return dladdr(routine, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST_F(BlasDispatch, SwitchKeepsTheLowBitAndReportsMinusOne) {
    const struct {
        // Only the lowest bit counts: 3 is odd and reads as on, -2 is even and reads as off. On is
        // reported as -1, not as the value that was set.
        int set, on;
    } cases[] = {{1, -1}, {3, -1}, {-1, -1}, {0, 0}, {2, 0}, {-2, 0}};
    for (const auto &c : cases) {
        set_switch(c.set);
        // 7 is neither of the two answers, so a getmkl_ that writes nothing is noticed.
        int got = 7;
        getmkl_(&got);
        EXPECT_EQ(got, c.on) << c.set;
        EXPECT_EQ(ismkl_(), c.on) << c.set;
    }
}

TEST_F(BlasDispatch, EveryEntryGivesTheSameOnBothLibraries) {
    blas_tables *t = blas_load();
    // Fatal, because without the library the second row of the table has nothing to compare.
    ASSERT_TRUE(t->vendor_loaded) << "the optimised BLAS is not installed";
    // Ties the list of cases to the number of entries; adding an entry means changing this count
    // too.
    ASSERT_EQ(entry_cases().size(), 92u);
    for (size_t i = 0; i < entry_cases().size(); i++) {
        const entry_case &c = entry_cases()[i];
        // The table follows the entry order, and each entry has a routine in
        // each library.
        void *ref = t->routine[0][i], *opt = t->routine[1][i];
        // Row 0 of the table is the reference library and row 1 the optimised one. Checking the
        // file names ensures that the comparison below is not between a library and itself.
        EXPECT_NE(library_of(ref).find("/blas/libblas"), std::string::npos) << c.name;
        EXPECT_NE(library_of(opt).find("openblas"), std::string::npos) << c.name;
        // Looking the routine up by name catches a table whose order has drifted from the list.
        // RTLD_NOLOAD takes the copy already loaded instead of bringing in another.
        EXPECT_EQ(ref, dlsym(dlopen(blas_reference_path(), RTLD_NOW | RTLD_NOLOAD), c.name))
            << c.name;
        // Separate objects, because most entries overwrite their operands and the second run must
        // not see the results of the first.
        operands on_ref, on_opt;
        set_switch(0);
        c.call(on_ref);
        set_switch(1);
        c.call(on_opt);
        // start is a third object that no routine has touched.
        std::vector<double> a = on_ref.flat(), b = on_opt.flat(), start = operands().flat();
        ASSERT_EQ(a.size(), b.size());
        double tol = c.single ? 1e-4 : 1e-12;
        size_t changed = 0;
        for (size_t j = 0; j < a.size(); j++) {
            // The tolerance is absolute for values up to 1 and relative above that: a double
            // result of 200 may differ by 2e-10. Elements outside the area an entry should write
            // are compared as well.
            EXPECT_NEAR(a[j], b[j], tol * std::max(1.0, std::fabs(a[j]))) << c.name << " word " << j;
            changed += a[j] != start[j];
        }
        // Two routines that did nothing would agree perfectly, so at least one word must differ
        // from its starting value.
        EXPECT_GT(changed, 0u) << c.name << " changed nothing";
    }
}

TEST_F(BlasDispatch, OptionLettersArePassedAsOneCharacter) {
    // A = [1 2; 3 4] by columns, B = I: op(A) * B with a nine-character
    // transa whose first letter is T gives A'.
    double a[] = {1, 3, 2, 4}, b[] = {1, 0, 0, 1}, alpha = 1, beta = 0;
    const int two_ = 2;
    for (int path : {0, 1}) {
        set_switch(path);
        double c[4] = {0, 0, 0, 0};
        // 9 is the hidden length of the first option and 1 that of the second. a holds the columns
        // (1, 3) and (2, 4); the columns of its transpose are (1, 2) and (3, 4), whereas an
        // untransposed product would give 1, 3, 2, 4.
        dgemm_("Transpose", "n", &two_, &two_, &two_, &alpha, a, &two_, b, &two_, &beta, c, &two_, 9, 1);
        EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{1, 2, 3, 4})) << path;
    }
    // Lower-case letters mean what the upper-case ones do.
    double l[] = {1, 2, 0, 1}, x1[] = {1, 0, 0, 1}, x2[] = {1, 0, 0, 1};
    set_switch(0);
    dtrsm_("r", "l", "n", "u", &two_, &two_, &alpha, l, &two_, x1, &two_, 1, 1, 1, 1);
    dtrsm_("R", "L", "N", "U", &two_, &two_, &alpha, l, &two_, x2, &two_, 1, 1, 1, 1);
    EXPECT_EQ(std::vector<double>(x1, x1 + 4), std::vector<double>(x2, x2 + 4));
    EXPECT_EQ(x1[1], -2.0);
}

TEST_F(BlasDispatch, BadArgumentsRaiseTheSameErrorOnBothPaths) {
    // Parameters are counted from 1 through the argument list, without the hidden lengths.
    // Parameter 8 is lda, here 4 for 5 rows; 1 is transa; 13 is ldc, here 1 for 2 rows.
    const struct {
        const char *transa;
        int m, lda, ldc;
        const char *message;
    } cases[] = {
        {"N", 5, 4, 5, " ** On entry to DGEMM  parameter number  8 had an illegal value"},
        {"X", 2, 4, 4, " ** On entry to DGEMM  parameter number  1 had an illegal value"},
        {"N", 2, 4, 1, " ** On entry to DGEMM  parameter number 13 had an illegal value"},
    };
    double a[64], b[64], c[64], alpha = 1, beta = 0;
    // beta is 0, so a call that went ahead would overwrite the 9s in c.
    for (int i = 0; i < 64; i++) a[i] = b[i] = 1, c[i] = 9;
    const int two_ = 2;
    for (const auto &cs : cases)
        for (int path : {0, 1}) {
            set_switch(path);
            // The error raised inside the call is caught and its text returned, so that both paths
            // can be held to the same wording.
            std::string got = kelb_test::error_of(ev, [&] {
                dgemm_(cs.transa, "N", &cs.m, &two_, &two_, &alpha, a, &cs.lda, b, &two_, &beta, c,
                       &cs.ldc, 1, 1);
            });
            EXPECT_EQ(got, cs.message) << "path " << path;
            // The arguments must be rejected before anything is written.
            for (int i = 0; i < 64; i++) ASSERT_EQ(c[i], 9.0) << "path " << path;
        }
}

TEST_F(BlasDispatch, MissingVendorLibraryLeavesTheReferencePath) {
    // Capturing has to start before the load, which is when the notice is printed.
    testing::internal::CaptureStderr();
    blas_tables *t = blas_load_from(blas_reference_path(), "/nonexistent/libopenblas.so.0");
    std::string notice = testing::internal::GetCapturedStderr();
    EXPECT_NE(notice.find("could not be loaded"), std::string::npos);
    EXPECT_FALSE(t->vendor_loaded);
    set_switch(1);
    // The switch still reports on: it tells what was asked for, not whether an optimised library
    // is present.
    EXPECT_EQ(ismkl_(), -1);
    // Dispatch nevertheless falls back to row 0 of the table, so callers need no check of their
    // own.
    EXPECT_EQ(blas_routine(blas_id::ddot_), t->routine[0][static_cast<int>(blas_id::ddot_)]);
    double x[] = {1, 2, 3};
    // 1 + 4 + 9 = 14, through the public entry and not just the table.
    EXPECT_EQ(ddot_(&n, x, &one, x, &one), 14.0);
}

}  // namespace

// Loading the optimised library gives it the engine's polling time of idle
// workers only for the load: the environment the session and its child
// processes see is as it was, and a value the user set is kept.
TEST_F(BlasDispatch, LoadingLeavesTheThreadTimeoutAsTheUserHadIt) {
    const char *variable = "OPENBLAS_THREAD_TIMEOUT";
    // A null pointer stands for a variable that is not set. The cast gives both list elements one
    // type, which the loop needs to deduce its list.
    for (const char *given : {static_cast<const char *>(nullptr), "25"}) {
        if (given)
            setenv(variable, given, 1);
        else
            unsetenv(variable);
        // The variable is prepared before this call because the load is the moment at which it
        // could be changed.
        blas_tables *t = blas_load_from(blas_reference_path(), blas_vendor_path());
        EXPECT_TRUE(t->vendor_loaded);
        const char *after = std::getenv(variable);
        // A std::string cannot be made from a null pointer, so an unset variable is compared as a
        // fixed word.
        EXPECT_EQ(after ? std::string(after) : "(unset)", given ? given : "(unset)");
    }
    // Keeps the 25 of the last round from reaching later tests and child processes.
    unsetenv(variable);
}
