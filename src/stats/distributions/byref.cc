// The by-reference entries that compiled code uses to reach the generator
// and the scalar kernels: every argument by address, the value stored into
// the last one.  They are thin on purpose: no parameter check, no support
// rule, no location or scale (each works on the kernel's standard form).
#include "core/evaluator.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"
#include "stats/distributions/stable.h"

extern "C" {

// ---- seed and uniform ----
S_EXPORT void fseedi_(void) { seed_in(nullptr, S_evaluator); }
S_EXPORT void fseedo_(void) { seed_out(nullptr, S_evaluator); }
S_EXPORT void ranu_(double *x) { *x = unif_rand(S_evaluator); }

// ---- kernels: one call on the dereferenced arguments ----
#define BYREF0(name, kernel) \
    S_EXPORT void name(double *out) { *out = kernel(); }
#define BYREF1(name, kernel) \
    S_EXPORT void name(double *a, double *out) { *out = kernel(*a); }
#define BYREF2(name, kernel) \
    S_EXPORT void name(double *a, double *b, double *out) { *out = kernel(*a, *b); }
#define BYREF3(name, kernel) \
    S_EXPORT void name(double *a, double *b, double *c, double *out) { *out = kernel(*a, *b, *c); }

BYREF3(vexalpbeta_, S_pbeta)
BYREF3(vexalpbinom_, S_pbinom)
BYREF1(vexalpcauchy_, S_pcauchy)
BYREF2(vexalpchisq_, S_pchisq)
BYREF1(vexalpexp_, S_pexp)
BYREF3(vexalpf_, S_pf)
BYREF2(vexalpgamma_, S_pgamma)
BYREF2(vexalpgeom_, S_pgeom)
BYREF3(vexalplnorm_, S_plnorm)
BYREF1(vexalplogis_, S_plogis)
BYREF3(vexalpnbinom_, S_pnbinom)
BYREF1(vexalpnorm_, S_pnorm)
BYREF2(vexalppois_, S_ppois)
BYREF2(vexalpt_, S_pt)
BYREF1(vexalpunif_, S_punif)
BYREF2(vexalpweibull_, S_pweibull)

BYREF3(vexalqbeta_, S_qbeta)
BYREF3(vexalqbinom_, S_qbinom)
BYREF1(vexalqcauchy_, S_qcauchy)
BYREF2(vexalqchisq_, S_qchisq)
BYREF1(vexalqexp_, S_qexp)
BYREF3(vexalqf_, S_qf)
BYREF2(vexalqgamma_, S_qgamma)
BYREF2(vexalqgeom_, S_qgeom)
BYREF3(vexalqlnorm_, S_qlnorm)
BYREF1(vexalqlogis_, S_qlogis)
BYREF3(vexalqnbinom_, S_qnbinom)
BYREF1(vexalqnorm_, S_qnorm)
BYREF2(vexalqpois_, S_qpois)
BYREF2(vexalqt_, S_qt)
BYREF1(vexalqunif_, S_qunif)
BYREF2(vexalqweibull_, S_qweibull)

BYREF3(vexaldbeta_, S_dbeta)
BYREF3(vexaldbinom_, S_dbinom)
BYREF1(vexaldcauchy_, S_dcauchy)
BYREF2(vexaldchisq_, S_dchisq)
BYREF1(vexaldexp_, S_dexp)
BYREF3(vexaldf_, S_df)
BYREF2(vexaldgamma_, S_dgamma)
BYREF2(vexaldgeom_, S_dgeom)
BYREF3(vexaldlnorm_, S_dlnorm)
BYREF1(vexaldlogis_, S_dlogis)
BYREF3(vexaldnbinom_, S_dnbinom)
BYREF1(vexaldnorm_, S_dnorm)
BYREF2(vexaldpois_, S_dpois)
BYREF2(vexaldt_, S_dt)
BYREF1(vexaldunif_, S_dunif)
BYREF2(vexaldweibull_, S_dweibull)

// The variate entries draw without looking at the seed-read flag.
BYREF2(vexalrbeta_, S_rbeta)
BYREF2(vexalrbinom_, S_rbinom)
BYREF0(vexalrcauchy_, S_rcauchy)
BYREF1(vexalrchisq_, S_rchisq)
BYREF0(vexalrexp_, S_rexp)
BYREF2(vexalrf_, S_rf)
BYREF1(vexalrgamma_, S_rgamma)
BYREF1(vexalrgeom_, S_rgeom)
BYREF2(vexalrlnorm_, S_rlnorm)
BYREF0(vexalrlogis_, S_rlogis)
BYREF2(vexalrnbinom_, S_rnbinom)
BYREF0(vexalrnorm_, S_rnorm)
BYREF1(vexalrpois_, S_rpois)
BYREF2(vexalrstab_, S_rstab)
BYREF1(vexalrt_, S_rt)
BYREF0(vexalrunif_, S_runif)
BYREF1(vexalrweibull_, S_rweibull)

#undef BYREF0
#undef BYREF1
#undef BYREF2
#undef BYREF3

}  // extern "C"
