// The model matrix of a model frame alone: factors coded by indicator
// columns for all their levels or, under the sigma restriction, by
// sum-to-zero contrasts; returned with the terms information as one list.
#pragma once

#include <S.h>

extern "C" {

S_EXPORT s_object *S_ModelMatrix(s_object *frame, s_object *sigma);

}  // extern "C"
