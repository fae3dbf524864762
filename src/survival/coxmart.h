// Martingale residuals of a Cox fit for right-censored data, reached
// through .C: status less each observation's cumulative hazard times its
// risk score, with the Breslow or the Efron hazard increments.
#pragma once

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_coxmart(const int32_t *n, const int32_t *method, const double *time,
                                   const int32_t *status, int32_t *strata, const double *score,
                                   const double *weights, double *resid);
