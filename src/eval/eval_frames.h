// Evaluation frames: the per-frame lists of the evaluator record, opening a
// frame (new_frame) and matching a call's arguments into it, switching and
// leaving frames, the expansion of "...", frames made from lists, frame
// attributes, and the small frame accessors the rest of the engine uses.
//
// Frame numbers run from 1 (the top level of the task); frame f owns storage
// frame f.  The S lists of the record (Frames, calls, f_args, ...) keep
// element f-1 for frame f; Frames->length is the number of frames in use.
// The lists grow when a frame is opened: hold frame numbers, never pointers
// into the lists, across anything that can open a frame.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/eval_frames.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
