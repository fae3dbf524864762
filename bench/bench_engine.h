// The engine brought up for a benchmark program without a session, as the
// unit tests have it.
#pragma once

#include "core/evaluator.h"
#include "eval/session_init.h"

namespace kelb_bench {

inline evaluator_record *start_engine() {
    static options_record options;
    static evaluator_record record;
    static bool started = false;
    if (!started) start_engine_alone(&record, &options);
    started = true;
    return &record;
}

}  // namespace kelb_bench
