// The formula expansion behind terms(): pass 1 turns a formula into a flat
// list of term expressions, pass 2 finds each term's variables and fills the
// code matrix, orders, labels, %in% marks, intercept and special index.
// Both are .C routines: lists arrive as element pointers, character vectors
// as string pointers.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/terms.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {

S_EXPORT void terms_pass1(s_object **expressions, int32_t *n, int32_t *nvar, int32_t *response);

S_EXPORT void terms_pass2(s_object **terms, int32_t *nterms, int32_t *nvar, int32_t *codes,
                          int32_t *in_marks, int32_t *order, s_object **variables, char **labels,
                          int32_t *intercept, char **specials, int32_t *nspecials,
                          int32_t *special_index, int32_t *response_index, int32_t *cancel);

}  // extern "C"
