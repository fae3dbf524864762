// The t and F kernels at huge and infinite degrees of freedom, where the
// beta forms lose their digits or give NaN: the normal and chi-square
// limits, a gamma form when one df dwarfs the other, and a normal form of
// the cube root of F when both are huge.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/large_df.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

// Each returns false when the degrees of freedom are not large enough for
// it; the general kernel is used then.
bool large_df_pf(double x, double m, double n, double *value);
bool large_df_qf(double p, double m, double n, double *value);
bool large_df_df(double x, double m, double n, double *value);
bool large_df_qt(double p, double df, double *value);
bool large_df_dt(double t, double df, double *value);
