// The engine of a fuzz target: brought up once with warnings off (they are
// no findings), and the storage of one input's evaluation given back after it.
#pragma once

#include "engine_fixture.h"
#include "eval/errors.h"
#include "storage/alloc.h"

namespace kelb_fuzz {

inline evaluator_record *engine() {
    static evaluator_record *ev = [] {
        evaluator_record *e = kelb_test::start_engine();
        e->options->warn = -1;
        return e;
    }();
    return ev;
}

// After each input: the queued warnings and the storage of the evaluation frames.
inline void after_input(evaluator_record *ev) {
    clear_warnings(ev);
    if (!ev->Frames) ev->cur_frame = 0;
    clear_alloc(CONSTANT_FRAME, ev);
    set_alloc(1, ev);
}

}  // namespace kelb_fuzz
