// Errors and warnings: the evaluator's reporting half (the raising half that
// every subsystem calls is core/errors.h).
//
// Raising an error is three steps: format the text into the evaluator's
// error_message_stream, copy it into error_buf (set_error_buf), then call
// Recover, which never returns: it reports the error and throws the
// restart exception that only restart points catch.  s_error and
// s_warning do the three steps for a printf-style message.
//
// Recover unwinds the evaluation frames before it throws: each frame above
// the target is left through the evaluator's frame_exit hook (which must
// run do_C_stop for the frame), so by the time the exception travels the
// frames' exit actions have run exactly once and the error level is back
// at 0.  Code between the throw and the restart point must not run them
// again.
#pragma once
#ifndef KELB_IN_EVAL
#error "eval/errors.h is private to src/eval/: include eval/eval.h"
#endif

#include "eval/eval.h"
