// The PORT work-array defaults: divset_ stores the iv defaults and the
// minimum lengths of an algorithm code, dv7dfl_ the tunable v parameters
// of its family, and dr7mdc_ the machine constants they rest on.
//
// Algorithm codes: 1 regression, 2 general minimisation, 3 and 4 the same
// with simple bounds; the family of a code is ((code - 1) mod 2) + 1.
#include <algorithm>
#include <cmath>

#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"

using namespace port;
using namespace port::positions;

namespace {

}  // namespace

namespace port {

// No range check here: code must be 1 to 4 because code - 1 indexes the rows directly. divset_
// rejects other codes before its lookup, and start_defaults looks up only after divset_ has got as
// far as a length test.
const code_table &table_of(int code) {
    static const code_table tables[4] = {
        {82, 98, 67, 32}, {59, 71, 47, 25}, {103, 101, 70, 32}, {103, 85, 61, 25}};
    return tables[code - 1];
}

// A nonzero status on entry means iv is already set, so nothing is touched and the result is true.
// Otherwise the result tells whether divset_ stored the defaults.
bool start_defaults(int32_t code, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v) {
    if (iv[IV_STATUS - 1] != 0) return true;
    divset_(&code, iv, liv, lv, v);
    // With status 15 iv itself is too short, so the needed length is reported only if liv reaches
    // that slot.
    if (iv[IV_STATUS - 1] == 15) {
        if (*liv >= 44) iv[IV_LIVNEED - 1] = table_of(code).min_liv;
        return false;
    }
    if (iv[IV_STATUS - 1] == 16) {
        if (*liv >= 45) iv[IV_LVNEED - 1] = table_of(code).min_lv;
        return false;
    }
    return iv[IV_STATUS - 1] != 67;
}

}  // namespace port

extern "C" {

double dr7mdc_(const int32_t *k) { return machine_constant(*k); }

void dv7dfl_(const int32_t *alg, const int32_t *, double *v) {
    dvec V{v};
    const int32_t k3 = 3, k4 = 4, k5 = 5;
    const double eps = dr7mdc_(&k3), sqeps = dr7mdc_(&k4);
    V(V_AFCTOL) = 1e-20;
    if (eps > 1e-10) V(V_AFCTOL) = eps * eps;
    V(V_DECFAC) = 0.5;
    V(V_DFAC) = 0.6;
    V(V_DLTFDC) = sqeps;
    V(V_DTINIT) = 1e-6;
    const double kappa = std::pow(eps, 0.3333333333333333);
    V(V_D0INIT) = 1.0;
    V(V_EPSLON) = 0.1;
    V(V_INCFAC) = 2.0;
    V(V_LMAX0) = 1.0;
    V(V_LMAXS) = 1.0;
    V(V_PHMNFC) = -0.1;
    V(V_PHMXFC) = 0.1;
    V(V_RDFCMN) = 0.1;
    V(V_RDFCMX) = 4.0;
    // With eps near 2.2e-16, kappa is about 6.1e-6 and its square about 3.7e-11, so the floor
    // 1e-10 wins.
    V(V_RFCTOL) = std::max(1e-10, kappa * kappa);
    V(V_SCTOL) = V(V_RFCTOL);
    V(V_TUNER1) = 0.1;
    V(V_TUNER2) = 0.0001;
    V(V_TUNER3) = 0.75;
    V(V_TUNER4) = 0.5;
    V(V_TUNER5) = 0.75;
    V(V_XCTOL) = sqeps;
    V(V_XFTOL) = 100.0 * eps;
    // This is the family, 1 or 2, not the algorithm code: a raw code 3 would wrongly select the
    // minimiser branch, which is why divset_ converts it first.
    if (*alg < 2) {
        V(V_COSMIN) = std::max(1e-6, 100.0 * eps);
        V(V_DINIT) = 0.0;
        V(V_DELTA0) = kappa;
        V(V_DLTFDJ) = sqeps;
        V(V_FUZZ) = 1.5;
        V(V_HUBERC) = 0.7;
        V(V_RLIMIT) = dr7mdc_(&k5);
        V(V_RSPTOL) = 0.001;
        V(V_SIGMIN) = 0.0001;
    } else {
        V(V_BIAS) = 0.8;
        V(V_DINIT) = -1.0;
        V(V_ETA0) = 1000.0 * eps;
    }
}

void divset_(const int32_t *alg, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v) {
    ivec IV{iv};
    const int32_t code = *alg;
    // Stored before the code is checked, so a rejected code is recorded too.
    if (*liv >= 51) IV(IV_ALGSAV) = code;
    if (code < 1 || code > 4) {
        IV(IV_STATUS) = 67;
        return;
    }
    const code_table &t = table_of(code);
    if (*liv < t.min_liv) {
        IV(IV_STATUS) = 15;
        return;
    }
    if (*lv < t.min_lv) {
        IV(IV_STATUS) = 16;
        return;
    }
    // Codes 1 and 3 give family 1, codes 2 and 4 family 2; for code 3, (3 - 1) % 2 + 1 = 1.
    const int32_t family = (code - 1) % 2 + 1;
    dv7dfl_(&family, lv, v);
    IV(IV_STATUS) = 12;
    if (code > 2) IV(IV_BOUNDS) = 1;
    IV(IV_LVNEED) = t.min_lv;
    // Free storage starts just past the fixed part of each array: here for v, and in IV_IVFREE for
    // iv.
    IV(IV_LMAT) = t.min_lv + 1;
    IV(IV_IVNEED) = 0;
    IV(IV_LIVNEED) = t.min_liv;
    IV(IV_IVFREE) = t.min_liv + 1;
    IV(IV_MXFCAL) = 200;
    // Starts at zero because outer layers add their own needs to it, as rmnf does with 2n + 6.
    IV(IV_VNEED) = 0;
    IV(IV_MXITER) = 150;
    IV(IV_OUTLEV) = IV(IV_PARPRT) = IV(IV_SOLPRT) = IV(IV_STATPR) = IV(IV_X0PRT) = 1;
    if (family == 1) {
        IV(IV_COVPRT) = 3;
        IV(IV_GNH) = 0;
        IV(IV_IERR) = 0;
        IV(IV_INITS) = 0;
        IV(IV_COVREQ) = 1;
        IV(IV_IPIVOT) = 0;
        IV(IV_DTYPE) = 1;
        IV(IV_NVDFLT) = 32;
        IV(IV_VSAVE) = code > 2 ? 61 : 58;
        // Gives 67 for code 1 and 70 for code 3.
        IV(IV_PARSAV) = IV(IV_VSAVE) + 9;
        IV(IV_REGPOS) = 1;
        IV(IV_RDREQ) = 3;
        IV(IV_RMAT) = 0;
    } else {
        IV(IV_INITH) = 1;
        IV(IV_NFCOV) = 0;
        IV(IV_DTYPE) = 0;
        IV(IV_NGCOV) = 0;
        IV(IV_NVDFLT) = 25;
        IV(IV_PARSAV) = code > 2 ? 61 : 47;
    }
}

}  // extern "C"
