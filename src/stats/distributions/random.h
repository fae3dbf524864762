// The uniform generator and its seed object: the two generator words, the
// seed-read flag, the .Random.seed format (twelve base-64 digits, the
// congruential word first, least significant digit first) and the reading
// and writing of the seed around every series of draws.
//
// Invariant: nothing draws before seed_in or a setseed has loaded the
// words (with both words 0 the generator would never return).
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Generator state, process-wide.

// Values in .Random.seed.
inline constexpr long seed_length = 12;

// The twelve seed digits of two words.
void seed_digits(uint32_t congr, uint32_t taus, int32_t *digits);
// Validates twelve seed values and, only when all are good, loads them into
// the words and sets seed_read.  The length error names `culprit` (when not
// null) in place of a call.
void load_seed_values(const int32_t *values, long n, s_object *culprit, evaluator_record *ev);
// The words setseed(i) gives.
void seed_words_for(int32_t i, uint32_t *congr, uint32_t *taus);

extern "C" {
// One uniform value in (0,1), without any check of seed_read.
S_EXPORT double S_runif(void);
// S_runif for callers that must have read the seed first.
S_EXPORT double unif_rand(evaluator_record *ev);
// Loads the words from vector's first 12 values, or with no vector from
// .Random.seed found from the current frame outward.
S_EXPORT void seed_in(s_object *vector, evaluator_record *ev);
S_EXPORT void seedin(s_object *vector, evaluator_record *ev);
// Assigns the words to .Random.seed (permanently, in frame 1), also into
// vector when given, and clears seed_read.
S_EXPORT void seed_out(s_object *vector, evaluator_record *ev);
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

