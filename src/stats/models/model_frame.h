// The model frame of a terms object: its variables from a data frame, a
// list, the calling frame or a numbered frame, with the extra arguments,
// the subset, the row checks and the missing-value action.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/model_frame.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

extern "C" {

// .Internal(model.frame(terms, data, na.action, extras)): extras is a list
// whose first element is not used and whose others are the named,
// unevaluated extra arguments ("subset" among them).
S_EXPORT s_object *model_frame(s_object *call, s_object *args, evaluator_record *ev);

}  // extern "C"
