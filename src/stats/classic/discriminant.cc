// Discriminant coordinates.  The centred data are orthonormalised (Q R);
// the group means of Q weighted by the square roots of the group sizes are
// decomposed, and the left vectors carried back through R to the scale of
// the variables, each normalised to unit pooled within-group variance.
// The rows of x come grouped: counts(1) rows of group 1, then group 2 ...
#include "stats/classic/discriminant.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/deviations.h"
#include "stats/classic/gram_schmidt.h"
#include "stats/classic/svd.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(classic_discriminant_signatures) = {
    {"discr_", "x:real[n*p] n:int p:int counts:int[g] g:int v:real[g*g] coef:real[p*p] d:real[g]"},
    {"discro_", "q:real[n*p] n:int p:int counts:int[g] g:int v:real[g*g] d:real[g] u:real[p*p] w:real[p*g]"},
    {"discwv_", "s:real[n*p] n:int p:int counts:int[g] g:int wv:real[p]"},
    {"backsu_", "r:real[ldr*k] k:int ldr:int b:real[ldr*m] m:int xout:real[ldr*m]"},
};

namespace {

constexpr int32_t real_mode = 3;

// The group sizes must cover the n rows exactly.
void check_groups(const char *routine, int32_t n, const int32_t *counts, int32_t g) {
    long total = 0;
    bool negative = false;
    for (int32_t j = 0; j < g; j++) {
        negative |= counts[j] < 0;
        total += counts[j];
    }
    if (g < 1 || negative || total != n)
        rtl_abort(("Error: " + std::string(routine) + ": the group sizes do not add up to the number of rows")
                      .c_str());
}

}  // namespace

void backsu_(const float *r, const int32_t *k, const int32_t *ldr, const float *b, const int32_t *m, float *xout) {
    const long ld = *ldr;
    const int32_t one = 1;
    if (ld < *k) rtl_abort("Error: backsu: leading dimension below the order");
    for (long j = 0; j < *m; j++) {
        const float *bj = b + j * ld;
        float *xj = xout + j * ld;
        for (long i = *k - 1; i >= 0; i--) {
            const int32_t rest = *k - 1 - static_cast<int32_t>(i);
            const float minus = -bj[i];
            // t = b(i, j) - sum over l > i of r(i, l) xout(l, j)
            float t = -dot_(&minus, r + i + (i + 1) * ld, ldr, &rest, xj + i + 1, &one);
            float pivot = r[i + i * ld];
            if (std::fabs(pivot) <= 1.2e-38f * std::fabs(t)) xj[i] = t >= 0 ? 1e38f : -1e38f;
            else xj[i] = t / pivot;
        }
    }
}

void discro_(const float *q, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g, float *v,
             float *d, float *u, float *w) {
    check_groups("discro", *n, counts, *g);
    long first = 0;
    for (long j = 0; j < *g; j++) {
        const float weight = std::sqrt(static_cast<float>(counts[j]));
        for (long c = 0; c < *p; c++)
            w[c + j * *p] = counts[j] > 0 ? weight * mean_(q + first + c * *n, &counts[j]) : 0.0f;
        first += counts[j];
    }
    svd_(w, p, g, u, p, d, v, g);
}

void discwv_(const float *s, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g,
             float *wv) {
    check_groups("discwv", *n, counts, *g);
    for (long c = 0; c < *p; c++) {
        float sum = 0;
        long first = 0;
        for (long j = 0; j < *g; j++) {
            if (counts[j] > 1) sum += (counts[j] - 1) * var_(s + first + c * *n, &counts[j]);
            first += counts[j];
        }
        wv[c] = *n > 1 ? sum / (*n - 1) : 0.0f;
    }
}

void discr_(const float *x, const int32_t *n, const int32_t *p, const int32_t *counts, const int32_t *g, float *v,
            float *coef, float *d) {
    check_groups("discr", *n, counts, *g);
    if (*p < 1) rtl_abort("Error: discr: no variables");
    for (long j = 0; j < *g; j++) d[j] = 0;
    const long np = static_cast<long>(*n) * *p;
    const long words = (static_cast<long>(*p) + 2L * *n + *g) * *p;
    if (words > INT32_MAX) rtl_abort("Error: discr: the problem is too large for the work space");
    const int32_t size = static_cast<int32_t>(words), one = 1;
    float *q = reinterpret_cast<float *>(item_address(jstkgt_(&size, &real_mode)));
    float *xc = q + np, *r = xc + np, *w = r + static_cast<long>(*p) * *p;

    dev_(x, n, n, p, xc, r);
    // A constant variable, or one that the others give exactly, leaves no
    // residual to orthonormalise: the within-group covariance is singular.
    std::vector<float> norms(*p);
    for (long c = 0; c < *p; c++) norms[c] = std::sqrt(dotv_(xc + c * *n, n, xc + c * *n));
    gs_(xc, n, p, q, r);
    for (long c = 0; c < *p; c++) {
        float pivot = r[c + c * *p];
        if (!(std::fabs(pivot) > 1e-5f * norms[c]) || norms[c] == 0)
            rtl_abort(("Error: discr: variable " + std::to_string(c + 1) +
                       " is constant or a linear combination of the variables before it")
                          .c_str());
    }
    discro_(q, n, p, counts, g, v, d, coef, w);
    backsu_(r, p, p, coef, p, coef);
    matp_(x, n, n, p, coef, p, p, xc, n);
    discwv_(xc, n, p, counts, g, r);
    for (long c = 0; c < *p; c++) {
        if (!(r[c] > 0)) continue;
        const float scale = std::sqrt(r[c]);
        for (long i = 0; i < *p; i++) coef[i + c * *p] /= scale;
    }
    jstkrl_(&one);
}
