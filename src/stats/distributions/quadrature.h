// Fixed Gauss quadrature rules for compiled integrands.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/quadrature.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

extern "C" {
// An integrand: the address of x in, f(x) out.
typedef double (*integrand)(double *x);
// The integral of f over [*a, *b] by the 64-point Gauss-Legendre rule;
// vexaldq64a_ is an independent copy for nesting.
S_EXPORT void vexaldq64_(double *a, double *b, integrand f, double *result);
S_EXPORT void vexaldq64a_(double *a, double *b, integrand f, double *result);
// The integral of f(x) exp(-x^2) over the line by the 32-point Gauss-Hermite rule.
S_EXPORT void vexaldqh32_(integrand f, double *result);
}
