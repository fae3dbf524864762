// The seasonal adjustment's revisions: how much the adjustment of each of
// the last few cycles changes between the year-ahead projection of its
// seasonal part and the decomposition that contains it.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <algorithm>

namespace {

// rgo_ finds where the revisions can start, and rev_ computes them from there to the end of the
// series. For each cycle rev_ sets a seasonal part projected from the data before it against one
// decomposed with that cycle included, then takes both adjusted series back through ptri_ to
// compare them.
KELB_ARG_SIGNATURES(ts_sabl_revision_signatures) = {
    {"rgo", "m1:int[1] y1:int[1] m2:int[1] y2:int[1] np:int[1] rm:int[1] ry:int[1]"},
    {"rev",
     "x:real[(y2-y1)*np+m2-m1+1] m1:int y1:int m2:int y2:int np:int tw:int[1] sw:int[1] p:real[1] "
     "ry:int kind:int[1] rev:real[(y2-ry+1)*np]"},
};

} // namespace

extern "C" {

void rgo_(const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2, const int32_t *np_,
          int32_t *rm, int32_t *ry) {
    const int32_t np = *np_ <= 1 ? 12 : *np_;
    int32_t m1 = *m1_, m2 = *m2_;
    *rm = *ry = -1;
    const long n = sabl_span(m1, *y1, m2, *y2, np);
    if (n <= 0) sabl_report(194, 2);
    long k = n / np - 6;
    if (k <= 0) {
        sabl_report(90, 3);
        return;
    }
    // The start is the season after m2, so whole cycles are covered: m2 = 6, y2 = 2000 and k = 4
    // give season 7 of 1996, while m2 = 12 gives season 1 of 1997.
    k = std::min(k, 5L);
    *rm = m2 % np + 1;
    *ry = static_cast<int32_t>(*y2 - k + (*rm == 1 ? 1 : 0));
}

} // extern "C"

long sabl_revision_count(int32_t ry, int32_t m2, int32_t y2, int32_t np) {
    return (static_cast<long>(y2) - ry) * np + (m2 == np ? np : 0);
}

extern "C" {

void rev_(const float *x, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2,
          const int32_t *np_, const int32_t *tw, const int32_t *sw, const float *p, const int32_t *ry,
          int32_t *kind, float *rev) {
    const int32_t np = *np_ <= 1 ? 12 : *np_;
    int32_t m1 = *m1_, m2 = *m2_;
    const long N = sabl_span(m1, *y1, m2, *y2, np);
    if (N <= 0) sabl_report(190, 2);
    const long nrev = sabl_revision_count(*ry, m2, *y2, np);
    if (nrev <= 0 || N - nrev < 3L * np) sabl_report(192, 2);
    sabl_stack_mark mark;
    float *A = mark.reals(N), *B = mark.reals(N), *C = mark.reals(N), *D = mark.reals(N + np);
    const int32_t iterations = 2;
    // nrev is a multiple of np, so the last cut falls on N - nrev. Going from long to short
    // matters: each projection fills the cycle after its cut, and the shorter runs that follow
    // must not disturb it.
    for (long m = N; m >= N - nrev; m -= np) {
        const int32_t cut = static_cast<int32_t>(m);
        dcom_(x, &cut, &np, tw, sw, &iterations, A, B, C, D);
        if (m != N) dpse_(B, &cut, &np, sw, D + m);
    }
    const long m0 = N - nrev;
    const int32_t count = static_cast<int32_t>(nrev);
    for (long t = m0; t < N; t++) {
        D[t] = x[t] - D[t];
        B[t] = x[t] - B[t];
    }
    ptri_(D + m0, &count, p, D + m0);
    ptri_(B + m0, &count, p, B + m0);
    bool positive = true;
    // A single non-positive value switches the whole result to differences, and kind is set to 0
    // to tell the caller.
    for (long t = m0; t < N; t++) positive = positive && D[t] > 0 && B[t] > 0;
    if (*kind == 1 && positive) {
        for (long i = 0; i < nrev; i++) rev[i] = 100 * (B[m0 + i] / D[m0 + i] - 1);
    } else {
        for (long i = 0; i < nrev; i++) rev[i] = D[m0 + i] - B[m0 + i];
        *kind = 0;
    }
}

} // extern "C"
