// What the minimisers do next once da7sst_ has set its verdict in iv(29).
#pragma once

#include "optim/port/arrays.h"

namespace port {

enum class after_assess {
    accept,   // the step is kept: update the model
    retry,    // try a step of radius v(8) again from the same point
    finish,   // converged or stopped: wind up
    stop,     // iv(1) is set to the return code; return to the caller
    update,   // iv(29) = 14: go straight to the model update
    limit,    // radius v(8) is set; check the iteration limit, then step
};

// Reads iv(29) and sets v(8), iv(55), iv(13) or iv(1) as the verdict asks.
after_assess next_after_assess(ivec iv, dvec v);

}  // namespace port
