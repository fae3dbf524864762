// The upper tail of the chi-square distribution for the S code of the
// tests and analysis tables, which reaches it through .C.
#include <cmath>
#include <cstdint>

#include <S.h>

#include "ffi/ffi_types.h"
#include "stats/distributions/distributions.h"

KELB_ARG_SIGNATURES(models_upper_tail_signatures) = {
    {"s_chisq_upper_tail", "n:int q:dbl[n] df:dbl[n] p:dbl[n]"},
};

extern "C" {

// P(X > q) for chi-square X on df degrees of freedom, element by element:
// the upper tail itself, so that a p-value far below 1e-16 keeps its
// digits where 1 - pchisq would leave none.
S_EXPORT void s_chisq_upper_tail(const int32_t *n, const double *q, const double *df, double *p) {
    for (int32_t i = 0; i < *n; i++) {
        if (std::isnan(q[i]) || std::isnan(df[i])) p[i] = q[i] + df[i];  // keeps an NA an NA
        else if (!(df[i] > 0)) p[i] = std::nan("");
        else p[i] = incomplete_gamma_tail(q[i] / 2, df[i] / 2, true);
    }
}

}  // extern "C"
