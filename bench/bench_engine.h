// The engine brought up for a benchmark program the way start-up does it,
// as far as the routines under test need: streams, storage, names, classes,
// the built-in constants, the frame lists and frame 1.
#pragma once

#include "builtins/na.h"
#include "builtins/subscript.h"
#include "db/session.h"
#include "eval/constants.h"
#include "eval/errors.h"
#include "core/evaluator.h"
#include "eval/eval_frames.h"
#include "eval/session_init.h"
#include "io/sinks.h"
#include "io/streams.h"
#include "core/tokens.h"
#include "storage/alloc.h"
#include "storage/mmap.h"

namespace kelb_bench {

inline evaluator_record *start_engine() {
    static options_record options;
    static evaluator_record record;
    static bool started = false;
    evaluator_record *ev = &record;
    if (started) return ev;
    started = true;
    S_newio_initialize();
    set_default_options(&options);
    ev->options = &options;
    ev->errors_in_a_row = 20;
    ev->session_frame = CONSTANT_FRAME;
    S_evaluator = ev;
    error_buffers_init(ev);
    s_localHeap_init(1);
    error_message_stream_init(ev);
    ev->stdin_stream = S_newio_stdin;
    ev->stdout_stream = S_newio_stdout;
    ev->stderr_stream = S_newio_stderr;
    mem_init();
    set_alloc(CONSTANT_FRAME, ev);
    make_formats();
    init_na();
    classes_init(ev);
    frames_init(ev);
    first_init_data(ev);
    subscript_init(ev);
    session_frames_init(ev);
    reset_builtin_classes(ev);
    set_alloc(1, ev);
    set_mode_classes(ev);
    return ev;
}

}  // namespace kelb_bench
