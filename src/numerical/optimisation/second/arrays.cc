// Machine constants, defaults, the parameter check and the interrupt hook of
// the second minimiser.
#include <cfloat>
#include <cmath>

#include "numerical/optimisation/second/second.h"

namespace {

// rmdcon_'s 1, 3 and 6.
constexpr double tiny = 0x1p-1022, eps = 0x1p-52, big = DBL_MAX;

// Bounds of v(19)..v(41).
constexpr double bounds_lo[23] = {0.001, -0.99, 0.001, 0.01, 1.2, 0.01, 1.2, 0.0,  0.0, 0.001, -1.0, eps,
                                  tiny,  eps,   0.0,   0.0,  tiny, 0.0, 0.0, -big, 0.0, eps,   0.0};
// Entry k - 19 in both tables limits v(k), so the two must stay aligned with each other and with
// the defaults in dfaltu_.
constexpr double bounds_hi[23] = {0.9, -0.001, 10.0, 0.8, 100.0, 0.8, 100.0, 0.5, 0.5, 1.0, 1.0, big,
                                  big, 0.1,    1.0,  1.0, big,   1.0, big,   big, big, 1.0, 1.0};

}  // namespace

extern "C" {

// Any k without a case of its own, not just 1, gets tiny.
double rmdcon_(const int32_t *k) {
    switch (*k) {
        case 2: return 0x1.0020c2830b9c7p-511;
        case 3: return eps;
        case 4: return 0x1.ffbe72966ccadp-27;
        case 5: return 0x1.ffbe72966ccacp+511;
        case 6: return big;
        default: return tiny;
    }
}

int32_t imdcon_(const int32_t *k) {
    static const int32_t table[3] = {6, 8, 5};
    return *k >= 1 && *k <= 3 ? table[*k - 1] : 0;
}

void dfaltu_(int32_t *iv, double *v) {
    const int32_t one = 1, three = 3, four = 4;
    const double eps = rmdcon_(&three);
    iv[0] = 12;
    iv[13] = 1;
    iv[15] = 0;
    iv[16] = 200;
    iv[17] = 150;
    iv[18] = 1;
    iv[19] = 1;
    iv[20] = imdcon_(&one);
    iv[21] = iv[22] = iv[23] = 1;
    const double fixed[23] = {0.1,  -0.1, 0.1, 0.5, 2.0, 0.1, 4.0, 0.1, 0.0001, 0.75, 0.5, 0.75,
                              0.0,  0.0,  0.0, 0.0, 1.0, 0.8, 1.0, -1.0, 1e-6,  0.0,  0.6};
    // Fills v(19) to v(41) first; the assignments below then replace the entries that depend on
    // the machine, so they must come after.
    for (int k = 0; k < 23; ++k) v[18 + k] = fixed[k];
    v[30] = eps > 1e-10 ? eps * eps : 1e-20;
    // With eps = 2^-52, v(32) comes out as 1e-10, since eps^(2/3) is only about 3.7e-11.
    v[31] = std::fmax(1e-10, std::pow(eps, 2.0 / 3.0));
    v[32] = rmdcon_(&four);
    v[33] = 100.0 * eps;
    v[39] = 1000.0 * eps;
}

void parcku_(const double *d, int32_t *iv, const int32_t *n, const double *v) {
    // Zero in iv[0] asks for defaults and then continues as a fresh start, because dfaltu_ sets
    // 12. The const is cast away here, so v must be writable memory.
    if (iv[0] == 0) dfaltu_(iv, const_cast<double *>(v));
    const bool restart = iv[0] != 12;
    if (!restart) {
        if (*n < 1) {
            iv[0] = 16;
            return;
        }
        iv[32] = *n;
    } else {
        // A restart must keep the n stored at the fresh start, since the position of the vectors
        // in v depends on it.
        if (*n != iv[32]) {
            iv[0] = 17;
            return;
        }
        if (iv[0] < 1 || iv[0] > 11) {
            iv[0] = 50;
            return;
        }
    }
    int32_t flag = 0;
    for (int32_t k = 19; k <= 41; ++k) {
        if (k == 31) continue;
        double x = v[k - 1];
        // Written as a negated range test so that a NaN fails too. The last failing index is the
        // one reported.
        if (!(x >= bounds_lo[k - 19] && x <= bounds_hi[k - 19])) flag = k;
    }
    if (restart || (iv[15] <= 0 && v[37] <= 0.0))
        for (int32_t i = 0; i < *n; ++i)
            if (d[i] <= 0.0) flag = 18;
    if (restart || v[38] <= 0.0) {
        const double *dtol = v + kelb::second::vectors_start(*n) - 1;
        for (int32_t i = 0; i < *n; ++i)
            if (dtol[i] <= 0.0) flag = 51;
    }
    // When all checks pass, iv[0] keeps its value, so the caller can still tell a fresh start from
    // a restart.
    if (flag != 0) iv[0] = flag;
}

// Always answers 0, so no interrupt is ever signalled through this hook.
int32_t stopx_(const int32_t *) { return 0; }

}  // extern "C"
