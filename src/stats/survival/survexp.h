// Expected survival from a population rate table of daily rates by age
// group, sex and calendar period, reached through .C: curves over a grid
// of follow-up days (one per subject or their average), or each subject's
// expected survival at its own follow-up time.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/survexp.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" S_EXPORT void S_survexp2(const int32_t *nt, const int32_t *times, const int32_t *dims,
                                    const int32_t *agecut, const int32_t *yearcut, const float *rates,
                                    const int32_t *n, const int32_t *entry, const int32_t *birth,
                                    const int32_t *sex, double *work, const int32_t *ncurve, const int32_t *mode,
                                    double *surv);
