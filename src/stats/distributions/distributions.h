// Distributions and random numbers: what the rest of the engine sees of
// src/stats/distributions/.  S reaches the density, probability, quantile
// and variate routines by their exported names; other statistics draw from
// the uniform generator around a read and a write of .Random.seed, and call
// a few kernels directly.  The record of the generator's words and the
// seed-read flag is the folder's types header, distributions_state.h.
#pragma once

#include <S.h>

#include <cstdint>

struct engine_record;
struct evaluator_record;

// ---- The uniform generator and its seed (random.h)
// Validates twelve seed values and, only when all are good, loads them into
// the words and sets seed_read.  The length error names `culprit` (when not
// null) in place of a call.
void load_seed_values(const int32_t *values, long n, s_object *culprit, evaluator_record *ev);
// The words setseed(i) gives.
void seed_words_for(int32_t i, uint32_t *congr, uint32_t *taus);

extern "C" {
// S_runif for callers that must have read the seed first.
S_EXPORT double unif_rand(evaluator_record *ev);
// Loads the words from vector's first 12 values, or with no vector from
// .Random.seed found from the current frame outward.
S_EXPORT void seed_in(s_object *vector, evaluator_record *ev);
// Assigns the words to .Random.seed (permanently, in frame 1), also into
// vector when given, and clears seed_read.
S_EXPORT void seed_out(s_object *vector, evaluator_record *ev);
}

// ---- Kernels other statistics call (incomplete.h, kernels.h, normal.h)
// P(a, x), or Q(a, x) = 1 - P(a, x) when upper, each to full relative
// precision on its own side.
double incomplete_gamma_tail(double x, double a, bool upper);
extern "C" {
// The standard normal quantile.
S_EXPORT double S_qnorm(double p);
// The complementary error function, by reference for compiled code.
S_EXPORT double vexalerfc_(double *x);
}

// ---- State: the folder's record of one engine (distributions_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_distributions_state(engine_record &engine);
