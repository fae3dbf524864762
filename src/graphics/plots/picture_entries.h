// The S entry points of the graphics engine that need the library: single
// low-level operations (S_gr_things), showing pictures (S_gr_disp), setting
// and querying picture parameters (S_gr_set), beginning and ending a
// picture (S_cur_pic).  All .Internal routines: routine(call, args, ev)
// with the index of the .Internal call in the evaluator.
#pragma once
#ifndef KELB_IN_GRAPHICS_PLOTS
#error "graphics/plots/picture_entries.h is private to src/graphics/plots/: include graphics/plots/plots.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
S_EXPORT s_object *S_gr_things(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_gr_disp(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_gr_set(s_object *call, s_object *args, evaluator_record *ev);
S_EXPORT s_object *S_cur_pic(s_object *call, s_object *args, evaluator_record *ev);
}

// Sets the picture parameters of an object (a named vector, a list or a
// picture) or, with query, answers their values; the value holds the
// values before any change.
s_object *picture_par_set(s_object *object, long query, evaluator_record *ev);
// Brings the picture state and the block to values (the defaults when null).
void picture_par_restore(const float *values, evaluator_record *ev);
