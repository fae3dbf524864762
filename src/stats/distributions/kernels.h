// The scalar kernels of the 17 distributions: probability (S_p...),
// quantile (S_q...), density (S_d...) and variate (S_r...) of the standard
// form.  None checks its parameters; the element loops of the entries apply
// the checks, the support rules and the location and scale transforms.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/kernels.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

#include "stats/distributions/distributions.h"

struct evaluator_record;

extern "C" {
// ---- probability: P(X <= x) ----
S_EXPORT double S_pbeta(double x, double a, double b);
S_EXPORT double S_pbinom(double x, double n, double p);
S_EXPORT double S_pcauchy(double z);
S_EXPORT double S_pchisq(double x, double df);
S_EXPORT double S_pexp(double z);
S_EXPORT double S_pf(double x, double m, double n);
S_EXPORT double S_pgamma(double x, double a);
S_EXPORT double S_pgeom(double x, double p);
S_EXPORT double S_plnorm(double x, double mu, double sigma);
S_EXPORT double S_plogis(double z);
S_EXPORT double S_pnbinom(double x, double n, double p);
S_EXPORT double S_pnorm(double z);
S_EXPORT double S_ppois(double x, double lambda);
S_EXPORT double S_pstab(double x, double alpha, double beta, evaluator_record *ev);
S_EXPORT double S_pt(double t, double df);
S_EXPORT double S_punif(double u);
S_EXPORT double S_pweibull(double z, double c);

// ---- quantile: the inverse of the probability, 0 < p < 1 ----
S_EXPORT double S_qbeta(double p, double a, double b);
S_EXPORT double S_qbinom(double p, double n, double prob);
S_EXPORT double S_qcauchy(double p);
S_EXPORT double S_qchisq(double p, double df);
S_EXPORT double S_qexp(double p);
S_EXPORT double S_qf(double p, double m, double n);
S_EXPORT double S_qgamma(double p, double a);
S_EXPORT double S_qgeom(double p, double prob);
S_EXPORT double S_qlnorm(double p, double mu, double sigma);
S_EXPORT double S_qlogis(double p);
S_EXPORT double S_qnbinom(double p, double n, double prob);
S_EXPORT double S_qpois(double p, double lambda);
S_EXPORT double S_qstab(double p, double alpha, double beta, evaluator_record *ev);
S_EXPORT double S_qt(double p, double df);
S_EXPORT double S_qunif(double p);
S_EXPORT double S_qweibull(double p, double c);

// ---- density (discrete: the probability of the point) ----
S_EXPORT double S_dbeta(double x, double a, double b);
S_EXPORT double S_dbinom(double x, double n, double p);
S_EXPORT double S_dcauchy(double z);
S_EXPORT double S_dchisq(double x, double df);
S_EXPORT double S_dexp(double z);
S_EXPORT double S_df(double x, double m, double n);
S_EXPORT double S_dgamma(double x, double a);
S_EXPORT double S_dgeom(double x, double p);
S_EXPORT double S_dlnorm(double x, double mu, double sigma);
S_EXPORT double S_dlogis(double z);
S_EXPORT double S_dnbinom(double x, double n, double p);
S_EXPORT double S_dnorm(double z);
S_EXPORT double S_dpois(double x, double lambda);
S_EXPORT double S_dstab(double x, double alpha, double beta, evaluator_record *ev);
S_EXPORT double S_dt(double t, double n);
S_EXPORT double S_dunif(double u);
S_EXPORT double S_dweibull(double z, double c);

// ---- continuous variates, from S_runif ----
S_EXPORT double S_rbeta(double a, double b);
S_EXPORT double S_rcauchy(void);
S_EXPORT double S_rchisq(double df);
S_EXPORT double S_rexp(void);
S_EXPORT double S_rf(double m, double n);
S_EXPORT double S_rgamma(double a);
S_EXPORT double S_rlnorm(double mu, double sigma);
S_EXPORT double S_rlogis(void);
S_EXPORT double S_rnorm(void);
S_EXPORT double S_rt(double df);
S_EXPORT double S_rweibull(double c);
// ---- discrete variates ----
S_EXPORT double S_rpois(double lambda);
S_EXPORT double S_rbinom(double n, double p);
S_EXPORT double S_rgeom(double p);
S_EXPORT double S_rnbinom(double n, double p);
// S_rnorm and S_rgamma for callers that must have read the seed first.
S_EXPORT double norm_rand(evaluator_record *ev);
S_EXPORT double gamma_rand(double a);
}
