// The PORT work-array defaults: divset_ stores the iv defaults and the
// minimum lengths of an algorithm code, dv7dfl_ the tunable v parameters
// of its family, and dr7mdc_ the machine constants they rest on.
//
// Algorithm codes: 1 regression, 2 general minimisation, 3 and 4 the same
// with simple bounds; the family of a code is ((code - 1) mod 2) + 1.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/port/arrays.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"

using namespace port;

namespace {

}  // namespace

namespace port {

const code_table &table_of(int code) {
    static const code_table tables[4] = {
        {82, 98, 67, 32}, {59, 71, 47, 25}, {103, 101, 70, 32}, {103, 85, 61, 25}};
    return tables[code - 1];
}

bool start_defaults(int32_t code, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v) {
    if (iv[0] != 0) return true;
    divset_(&code, iv, liv, lv, v);
    if (iv[0] == 15) {
        if (*liv >= 44) iv[43] = table_of(code).min_liv;
        return false;
    }
    if (iv[0] == 16) {
        if (*liv >= 45) iv[44] = table_of(code).min_lv;
        return false;
    }
    return iv[0] != 67;
}

}  // namespace port

extern "C" {

double dr7mdc_(const int32_t *k) { return machine_constant(*k); }

void dv7dfl_(const int32_t *alg, const int32_t *, double *v) {
    dvec V{v};
    const int32_t k3 = 3, k4 = 4, k5 = 5;
    const double eps = dr7mdc_(&k3), sqeps = dr7mdc_(&k4);
    V(31) = 1e-20;
    if (eps > 1e-10) V(31) = eps * eps;
    V(22) = 0.5;
    V(41) = 0.6;
    V(44) = sqeps;
    V(39) = 1e-6;
    const double kappa = std::pow(eps, 0.3333333333333333);
    V(40) = 1.0;
    V(19) = 0.1;
    V(23) = 2.0;
    V(35) = 1.0;
    V(36) = 1.0;
    V(20) = -0.1;
    V(21) = 0.1;
    V(24) = 0.1;
    V(25) = 4.0;
    V(32) = std::max(1e-10, kappa * kappa);
    V(37) = V(32);
    V(26) = 0.1;
    V(27) = 0.0001;
    V(28) = 0.75;
    V(29) = 0.5;
    V(30) = 0.75;
    V(33) = sqeps;
    V(34) = 100.0 * eps;
    if (*alg < 2) {
        V(47) = std::max(1e-6, 100.0 * eps);
        V(38) = 0.0;
        V(42) = kappa;
        V(43) = sqeps;
        V(45) = 1.5;
        V(48) = 0.7;
        V(46) = dr7mdc_(&k5);
        V(49) = 0.001;
        V(50) = 0.0001;
    } else {
        V(43) = 0.8;
        V(38) = -1.0;
        V(42) = 1000.0 * eps;
    }
}

void divset_(const int32_t *alg, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v) {
    ivec IV{iv};
    const int32_t code = *alg;
    if (*liv >= 51) IV(51) = code;
    if (code < 1 || code > 4) {
        IV(1) = 67;
        return;
    }
    const code_table &t = table_of(code);
    if (*liv < t.min_liv) {
        IV(1) = 15;
        return;
    }
    if (*lv < t.min_lv) {
        IV(1) = 16;
        return;
    }
    const int32_t family = (code - 1) % 2 + 1;
    dv7dfl_(&family, lv, v);
    IV(1) = 12;
    if (code > 2) IV(101) = 1;
    IV(45) = t.min_lv;
    IV(42) = t.min_lv + 1;
    IV(3) = 0;
    IV(44) = t.min_liv;
    IV(58) = t.min_liv + 1;
    IV(17) = 200;
    IV(4) = 0;
    IV(18) = 150;
    IV(19) = IV(20) = IV(22) = IV(23) = IV(24) = 1;
    if (family == 1) {
        IV(14) = 3;
        IV(71) = 0;
        IV(75) = 0;
        IV(25) = 0;
        IV(15) = 1;
        IV(76) = 0;
        IV(16) = 1;
        IV(50) = 32;
        IV(60) = code > 2 ? 61 : 58;
        IV(49) = IV(60) + 9;
        IV(80) = 1;
        IV(57) = 3;
        IV(78) = 0;
    } else {
        IV(25) = 1;
        IV(52) = 0;
        IV(16) = 0;
        IV(53) = 0;
        IV(50) = 25;
        IV(49) = code > 2 ? 61 : 47;
    }
}

}  // extern "C"
