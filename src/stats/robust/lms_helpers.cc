// The least median of squares helpers (see lms_helpers.h): selection and
// subset draws are the shared kernels, so the searches that use them agree.
#include "stats/robust/lms_helpers.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi_types.h"
#include "stats/robust/mcd_subsets.h"
#include "stats/robust/subset_kernels.h"

// Selects, sorts and measures residuals for a median search and draws its random subsets. pull_
// and ranpn_ hand their work to kernels defined elsewhere, while lmsloc_ scans windows of h
// neighbouring values and so needs input in the ascending order rangs_ produces.
KELB_ARG_SIGNATURES(robust_lms_helper_signatures) = {
    {"pull_", "a:dbl[n] b:dbl[n] n:int k:int{1:n}"},
    {"rangs_", "a:dbl[n] n:int"},
    {"lmsloc_", "x:dbl[n] n:int h:int{1:n} loc:dbl[1] s:dbl[1] tol:dbl[1] work:dbl[n] const:dbl[1]"},
    {"ranpn_", "n:int p:int idx:int[p] x4:any seed:int[1] count:int[1] maxcount:int"},
};

extern "C" {

double pull_(double *a, const double *b, const int32_t *n, const int32_t *k) {
    std::copy(b, b + *n, a);
    double q;
    vexalfindqs_(a, n, k, &q);
    return q;
}

void rangs_(double *a, const int32_t *n) { std::sort(a, a + *n); }

void lmsloc_(const double *x, const int32_t *n, const int32_t *h, double *loc, double *s, const double *tol,
             double *work, const double *cnst) {
    const int32_t hh = *h;
    double len = x[hh - 1] - x[0];
    *s = len / 2;
    work[0] = (x[0] + x[hh - 1]) / 2;
    *loc = work[0];
    if (*n == 2) return;
    // c counts the tied midpoints held in work. Three ties give int(2.0) = 2, the middle one, and
    // two give int(1.5) = 1, the lower.
    int32_t c = 1;
    for (int32_t j = 1; j <= *n - hh; j++) {
        const double l2 = x[hh - 1 + j] - x[j], mid = (x[j] + x[hh - 1 + j]) / 2;
        // Only a window shorter by more than tol restarts the list. One within tol joins it, and
        // len and *s stay with the window that started the list.
        if (std::fabs(l2 - len) > *tol && l2 < len) {
            len = l2;
            *s = l2 / 2;
            c = 1;
            work[0] = mid;
        } else if (std::fabs(l2 - len) <= *tol) {
            work[c++] = mid;
        }
    }
    // Candidate int(0.5 c + 0.5) of the tied windows, in single precision.
    *loc = work[static_cast<int32_t>(0.5f * static_cast<float>(c) + 0.5f) - 1];
    *s *= *cnst;
}

void ranpn_(const int32_t *n, const int32_t *p, int32_t *idx, void *, int32_t *seed, int32_t *count,
            const int32_t *maxcount) {
    ++*count;
    // Past the limit idx and seed stay untouched, but count has still gone up, so the caller can
    // tell.
    if (*count <= *maxcount) vexalrangen_(n, p, idx, seed);
}

}  // extern "C"
