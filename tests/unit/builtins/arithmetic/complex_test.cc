// The complex vector routines of .C: parts, modulus and argument with
// missing elements, the conjugate, the matrix product that leaves cells
// with a missing term alone, and the column centring.
#include <cmath>

#include "builtins/arithmetic/complex.h"
#include "../ops_test_support.h"

namespace {

using ops_test::OpsTest;
using ops_test::texts;

class ComplexRoutinesTest : public OpsTest {
  protected:
    s_object *doubles(long n) { return alcvec(S_MODE_DOUBLE, n, ev); }
};

TEST_F(ComplexRoutinesTest, PartsModulusArgument) {
    s_object *z = cplx({{1, 2}, na_complex(), {3, -4}, {0, 0}, {-1, 0}, {1, dNaN}});
    int32_t n = z->length;
    s_object *re = doubles(n), *im = doubles(n), *mod = doubles(n), *arg = doubles(n);
    cx_re(z->value.Complex, &n, re->value.Double);
    cx_im(z->value.Complex, &n, im->value.Double);
    cx_mod(z->value.Complex, &n, mod->value.Double);
    cx_arg(z->value.Complex, &n, arg->value.Double);
    EXPECT_EQ(shown(re), (texts{"1", "NA", "3", "0", "-1", "NA"}));
    EXPECT_EQ(shown(im), (texts{"2", "NA", "-4", "0", "0", "NA"}));
    EXPECT_EQ(shown(mod), (texts{"2.23606797749979", "NA", "5", "0", "1", "NaN"}));
    EXPECT_EQ(shown(arg), (texts{"1.10714871779409", "NA", "-0.927295218001612", "0", "3.14159265358979", "NA"}));
    cx_conj(z->value.Complex, &n);
    EXPECT_EQ(shown(z), (texts{"1-2i", "NA", "3+4i", "0-0i", "-1-0i", "1+NaNi"}));
}

TEST_F(ComplexRoutinesTest, MatrixProduct) {
    int32_t one = 1, two = 2, zero = 0;
    s_object *a = cplx({{1, 1}}), *b = cplx({{1, -1}}), *c = cplx({{9, 9}});
    cx_mat_mul(a->value.Complex, b->value.Complex, c->value.Complex, &one, &one, &one);
    EXPECT_EQ(shown(c), (texts{"2+0i"}));
    // 2 x 2 times 2 x 1; the missing element of row 2 leaves c[2] as passed in.
    a = cplx({{1, 0}, na_complex(), {0, 1}, {2, 0}});
    b = cplx({{1, 0}, {1, 1}});
    c = cplx({{7, 7}, {7, 7}});
    cx_mat_mul(a->value.Complex, b->value.Complex, c->value.Complex, &two, &one, &two);
    EXPECT_EQ(shown(c), (texts{"0+1i", "7+7i"}));
    // nca = 0: every cell is the empty sum.
    c = cplx({{7, 7}, {7, 7}});
    cx_mat_mul(a->value.Complex, b->value.Complex, c->value.Complex, &two, &one, &zero);
    EXPECT_EQ(shown(c), (texts{"0+0i", "0+0i"}));
}

TEST_F(ComplexRoutinesTest, MeanSweep) {
    s_object *z = cplx({{1, 1}, {3, 3}, {1, 0}, na_complex(), {dPosInf, 0}, {dNegInf, 0}, {2, 2}, {4, 0}});
    int32_t rows = 2, cols = 4;
    cx_mean_sweep(z->value.Complex, &rows, &cols);
    EXPECT_EQ(shown(z), (texts{"-1-1i", "1+1i", "NA", "NA", "NA", "NA", "-1+1i", "1-1i"}));
}

}  // namespace
