// Dropping the evaluator's engine state.
#include "eval/eval_state.h"

void drop_eval_state(engine_record &engine) {
    delete engine.eval;
    engine.eval = nullptr;
}
