// Picture objects (mode graphics): the picture parameter state, the changes
// of the parameter block since the last step, and the recorder through which
// the primitives append their calls while the option show is off.  The S
// entries that show, query and set pictures are the library's
// (graphics/plots/picture_entries.h), since setting a parameter rederives the layout.
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/pictures.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <S.h>

#include <cstdint>

#include "graphics/engine/engine.h"

struct evaluator_record;

// The current values of a row's parameters, from bgrp().
void picture_current_values(const picture_row &row, float *out);

// The recording step of one primitive in picture mode.
void picture_begin_step(evaluator_record *ev);
// A call of k + 1 elements: the name, then copies of x and y (k >= 1, 2).
s_object *make_picture_call(const char *name, int k, const float *x, const float *y, long n,
                            evaluator_record *ev);
void picture_end_step(s_object *call, evaluator_record *ev);
// Drops the picture being built and closes any open step.
void picture_drop(evaluator_record *ev);
