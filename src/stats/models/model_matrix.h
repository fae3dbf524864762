// The model matrix of a model frame alone: factors coded by indicator
// columns for all their levels or, under the sigma restriction, by
// sum-to-zero contrasts; returned with the terms information as one list.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/model_matrix.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

extern "C" {

S_EXPORT s_object *S_ModelMatrix(s_object *frame, s_object *sigma);

// .Internal(model.matrix(terms, frame, contrast functions, row names,
// intercept, contrasts)): the model matrix with its "assign" and
// "contrasts" attributes; the contrast functions are the two function
// objects for unordered and ordered factors.
S_EXPORT s_object *do_model_matrix(s_object *call, s_object *args, evaluator_record *ev);

}  // extern "C"
