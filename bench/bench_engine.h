// The engine brought up for a benchmark program without a session, as the
// unit tests have it.
#pragma once

#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "eval/eval.h"
#include "language/language.h"
#include "session/session.h"
#include "storage/storage.h"

namespace kelb_bench {

inline evaluator_record *start_engine() {
    static options_record options;
    static evaluator_record record;
    static bool started = false;
    if (!started) start_engine_alone(&record, &options);
    started = true;
    return &record;
}

// Evaluates the expressions of an S text at top level; the last value.
inline s_object *run(const std::string &text, evaluator_record *ev) {
    s_object *e = parse_text(text, ev);
    s_object *v = S_void;
    for (long i = 0; i < e->length; i++) v = eval(e->value.tree[i], ev);
    return v;
}

// Ends the task without committing its assignments (the benchmark keeps
// nothing) and frees the evaluation storage.
inline void end_task(evaluator_record *ev) {
    if (ev->perm_assign_table) name_table_clear(ev->perm_assign_table);
    ev->running = 0;
    clear_alloc(CONSTANT_FRAME, ev);
    ev->cur_frame = 0;
    set_alloc(1, ev);
}

}  // namespace kelb_bench
