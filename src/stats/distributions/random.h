// The uniform generator and its seed object: the two generator words, the
// seed-read flag, the .Random.seed format (twelve base-64 digits, the
// congruential word first, least significant digit first) and the reading
// and writing of the seed around every series of draws.
//
// Invariant: nothing draws before seed_in or a setseed has loaded the
// words (with both words 0 the generator would never return).
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/random.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <S.h>

#include <cstdint>

#include "stats/distributions/distributions.h"

struct evaluator_record;

// Generator state, process-wide.

// Values in .Random.seed.
inline constexpr long seed_length = 12;

// The twelve seed digits of two words.
void seed_digits(uint32_t congr, uint32_t taus, int32_t *digits);

extern "C" {
// One uniform value in (0,1), without any check of seed_read.
S_EXPORT double S_runif(void);
S_EXPORT void seedin(s_object *vector, evaluator_record *ev);
S_EXPORT void seedout(s_object *vector, evaluator_record *ev);
// .C-style setters: the base word advanced i * 2^20 steps; the
// congruential word k steps from the base; the shift register k steps
// from its base.
S_EXPORT void setseed(int32_t *i);
S_EXPORT void setseed_congrval(int32_t *k);
S_EXPORT void setseed_tausval(int32_t *k);
// *result = pow32(*a, *b), the arguments truncated to 32-bit integers.
S_EXPORT void S_pow32(double *a, double *b, double *result);
// .Internal: set.seed(i), through setseed.
S_EXPORT s_object *S_setseed(s_object *call, s_object *args, evaluator_record *ev);
}

