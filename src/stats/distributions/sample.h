// Sampling of category indices, uniformly from 1..N or by given weights,
// with or without replacement.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/sample.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: (size, weights, replace) -> size indices from 1.
S_EXPORT s_object *S_sample(s_object *call, s_object *args, evaluator_record *ev);
}
