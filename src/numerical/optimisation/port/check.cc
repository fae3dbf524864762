// The PORT parameter check that every driver runs before a call that is
// not a request answer: defaults on iv(IV_STATUS) = 0, the algorithm code, the
// array lengths the driver layers asked for, n, the scale vector and the
// range of every tunable parameter, each failure a code in iv(IV_STATUS).  Also
// seterr_, which turns a PORT error report into an S error, and dmod_.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/port/layout.h"
#include "numerical/optimisation/port/port.h"
#include "numerical/optimisation/port/positions.h"
#include "storage/storage.h"

using namespace port;
using namespace port::positions;

namespace {

// Bounds of v(V_EPSLON) .. v(V_SIGMIN); rows 42 to 50 are those of the regression
// family, general_lo and general_hi the general family's v(V_ETA0) and v(V_BIAS).
struct range_table {
    double lo[32], hi[32];
    double general_lo[2], general_hi[2];
};

// Evaluated at compile time. Row i bounds v(19 + i), so the order of the rows must follow the
// positions in v.
constexpr range_table make_ranges() {
    const double s = machine_constant(1), eps = machine_constant(3), b = machine_constant(6);
    const double rows[32][2] = {
        {0.001, 0.9},  {-0.99, -0.001}, {0.001, 10.0}, {0.01, 0.8}, {1.2, 100.0},
        {0.01, 0.8},   {1.2, 100.0},    {0.0, 0.5},    {0.0, 0.5},  {0.001, 1.0},
        {-1.0, 1.0},   {eps, b},        {0.0, b},      {eps, 0.1},  {0.0, 1.0},
        {0.0, 1.0},    {s, b},          {s, b},        {0.0, 1.0},  {-10.0, b},
        {0.0, b},      {0.0, b},        {0.0, 1.0},    {eps, 1.0},  {eps, 1.0},
        {eps, 1.0},    {1.01, 1e10},    {1e10, machine_constant(5)},
        {eps, 1.0},    {0.0, b},        {0.0, 1.0},    {0.0, 1.0}};
    range_table r{};
    for (int i = 0; i < 32; ++i) {
        r.lo[i] = rows[i][0];
        r.hi[i] = rows[i][1];
    }
    r.general_lo[0] = eps;
    r.general_hi[0] = 1.0;
    r.general_lo[1] = 0.0;
    r.general_hi[1] = 1.0;
    return r;
}

constexpr range_table ranges = make_ranges();

// Index of the highest failing parameter, or 0.
int32_t range_failure(int family, const double *v) {
    cdvec V{v};
    // The general family stops at v(43): 25 entries from 19 on, the last two of which take their
    // bounds from general_lo and general_hi.
    const int count = family == 1 ? 32 : 25;
    int32_t m = 0;
    for (int i = 0; i < count; ++i) {
        int k = 19 + i;
        double lo = ranges.lo[i], hi = ranges.hi[i];
        if (family != 1 && k >= 42) {
            lo = ranges.general_lo[k - 42];
            hi = ranges.general_hi[k - 42];
        }
        double x = V(k);
        // Written as a negated conjunction so that a NaN, which fails both comparisons, counts as
        // out of range.
        if (!(lo <= x && x <= hi)) m = k;
    }
    return m;
}

}  // namespace

extern "C" {

// Validates a call in stages, each relying on the one before: array lengths before positions are
// used, the layout before defaults are saved, the tunables last. A failure overwrites
// iv(IV_STATUS) and returns at once; success leaves the request as it was.
void dparck_(const int32_t *alg, const double *d, int32_t *iv, const int32_t *liv,
             const int32_t *lv, const int32_t *n, double *v) {
    ivec IV{iv};
    dvec V{v};
    const int32_t code = *alg, L = *liv;
    // iv(IV_PRUNIT) is read only when iv is long enough to hold it.
    const int32_t lst = L > 20 ? IV(IV_PRUNIT) : 0;
    if ((L >= 51 && code != IV(IV_ALGSAV)) || code < 1 || code > 4) {
        IV(IV_STATUS) = 67;
        return;
    }
    const code_table &t = table_of(code);
    int32_t base = t.min_liv;
    if (IV(IV_STATUS) == 15) {
        // The last call found iv too short: say again how long it must be.
        if (L >= 44) IV(IV_LIVNEED) = base;
        if (L >= 45) IV(IV_LVNEED) = 0;
        return;
    }
    if (!start_defaults(code, iv, liv, lv, v)) return;
    // Codes 1 and 3 form family 1 (regression), 2 and 4 family 2 (general).
    const int family = (code - 1) % 2 + 1;
    int32_t c = IV(IV_STATUS);
    bool too_short = false;
    if (c == 12 || c == 13) {
        // Space already reserved past the code's minimum raises the base, so the lengths asked for
        // include it.
        if (L >= 58 && IV(IV_IVFREE) - 1 > base) base = IV(IV_IVFREE) - 1;
        if (L >= 3) optimisation_st().last_need = base + (IV(IV_IVNEED) > 0 ? IV(IV_IVNEED) : 0);
        const int32_t need = optimisation_st().last_need;
        if (L >= 44) IV(IV_LIVNEED) = need;
        if (L < base) {
            too_short = true;
        } else {
            IV(IV_IVNEED) = 0;
            // The last position needed, not a count: with iv(IV_LMAT) = 90 and 9 places requested,
            // v must reach 98.
            IV(IV_LVNEED) = (IV(IV_VNEED) > 0 ? IV(IV_VNEED) : 0) + IV(IV_LMAT) - 1;
            // The request is consumed here; left standing, it would be counted again by a later
            // storage pass.
            IV(IV_VNEED) = 0;
            if (L < need) {
                too_short = true;
            } else if (*lv < IV(IV_LVNEED)) {
                IV(IV_STATUS) = 16;
                return;
            }
        }
        if (too_short) {
            IV(IV_STATUS) = 15;
            // The test on base matters because iv(IV_LVNEED) was computed in this call only if iv
            // reached that length.
            if (lst != 0 && L >= base && *lv < IV(IV_LVNEED)) IV(IV_STATUS) = 16;
            return;
        }
    }
    if (c == 12 || c == 13 || c == 14) {
        if (*n < 1) {
            IV(IV_STATUS) = 81;
            return;
        }
        // Code 14 means that storage is already laid out, so the free positions must not be reset.
        if (c != 14) {
            IV(IV_NEXTIV) = IV(IV_IVFREE);
            IV(IV_NEXTV) = IV(IV_LMAT);
        }
        if (c == 13) return;
        double defaults[50];
        dv7dfl_(&family, lv, defaults);
        // The defaults are saved for later comparison; defaults[18] is v(19) counted from zero.
        for (int i = 0; i < t.n_parameters; ++i) V(IV(IV_PARSAV) + i) = defaults[18 + i];
        IV(IV_DTYPE0) = 2 - family;
        IV(IV_OLDN) = *n;
    } else {
        // On a resumption the stored layout depends on n, so it must match the value saved at the
        // start.
        if (*n != IV(IV_OLDN)) {
            IV(IV_STATUS) = 17;
            return;
        }
        if (c < 1 || c > 11) {
            IV(IV_STATUS) = 80;
            return;
        }
    }
    if (c == 14) c = 12;
    int32_t m = range_failure(family, v);
    if (IV(IV_NVDFLT) != t.n_parameters) {
        IV(IV_STATUS) = 51;
        return;
    }
    // At a start the scale vector goes unchecked if the minimiser is to set it itself. Otherwise
    // each element must be positive, and a NaN fails too.
    if (!(c == 12 && (IV(IV_DTYPE) > 0 || V(V_DINIT) > 0.0)))
        for (int32_t i = 0; i < *n; ++i)
            if (!(d[i] > 0.0)) m = 18;
    if (m != 0) {
        // The code is the position of the failing tunable, so v(21) out of range gives 21; 18
        // stands for the scale vector and hides a range failure.
        IV(IV_STATUS) = m;
        return;
    }
    if (lst != 0 && IV(IV_PARPRT) != 0) {
        IV(IV_DTYPE0) = IV(IV_DTYPE);
        for (int i = 0; i < IV(IV_NVDFLT); ++i) V(IV(IV_PARSAV) + i) = V(19 + i);
    }
}

void seterr_(const char *message, const int32_t *length, const void *, const int32_t *number,
             const void *) {
    evaluator_record *ev = S_evaluator;
    long len = *length;
    if (len < 0) {
        s_warning(ev, "Port error message length negative");
        len = 0;
    }
    char prefix[40];
    // The longest 32-bit number makes 30 characters with the wording, so the prefix is never cut
    // and np is its true length.
    int np = std::snprintf(prefix, sizeof prefix, "Port error number %ld:", long{*number});
    char *text = static_cast<char *>(S_alloc(np + len + 1, 1, ev));
    std::memcpy(text, prefix, np);
    for (long i = 0; i < len && message[i] != '\0'; ++i) text[np + i] = message[i];
    // Passed as an argument, not as the format, so a per cent sign in the message is printed as it
    // stands.
    s_error(ev, "%s", text);
}

// The result takes the sign of x: -7 and 3 give -1. A zero y gives NaN.
double dmod_(const double *x, const double *y) { return std::fmod(*x, *y); }

}  // extern "C"
