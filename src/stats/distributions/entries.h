// The .Internal entries of the distributions: density, probability,
// quantile and variates of the 17 distributions over recycled vectors, the
// distribution named by the .Internal index (dist_code below).
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/entries.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

struct evaluator_record;

// The distribution numbers, in the order of the S functions' .Internal index.
enum dist_code : int {
    DIST_BETA = 1, DIST_CAUCHY, DIST_CHISQ, DIST_EXP, DIST_F, DIST_GAMMA, DIST_LNORM,
    DIST_LOGIS, DIST_NORM, DIST_STAB, DIST_T, DIST_UNIF, DIST_POIS, DIST_BINOM, DIST_GEOM,
    DIST_NBINOM, DIST_WEIBULL,
};

extern "C" {
// (points, parameter 1, parameter 2) -> one value per element of the
// longest, every argument recycled.
S_EXPORT s_object *S_pfuns(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_qfuns(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_dfuns(s_object *call, s_object *args, evaluator_record *ev);
// (n, parameter 1, parameter 2) -> n variates; n of length 2 or more means
// its length.  Reads .Random.seed before the first draw, writes it after.
S_EXPORT s_object *S_rfuns(s_object *call, s_object *args, evaluator_record *ev);
}
