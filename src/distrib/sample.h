// Sampling of category indices, uniformly from 1..N or by given weights,
// with or without replacement.
#pragma once

#include <S.h>

struct evaluator_record;

// One index from 0 to k - 1 for one uniform value: with one weight N,
// uniform on 0..N-1; else the first whose cumulative weight is >= U.
long sample_draw(const double *cumulative, long k);

extern "C" {
// .Internal: (size, weights, replace) -> size indices from 1.
S_EXPORT s_object *S_sample(s_object *call, s_object *args, evaluator_record *ev);
}
