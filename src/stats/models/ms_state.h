// The ms() trace state shared by the set-up, the drivers and the tracer.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/ms_state.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>

#include "S.h"

struct ms_trace_state {
    long flag = 0;               // tracing asked for
    s_object *tracer = nullptr;  // the S function mstrac_ calls
    long liv = 60, lv = 0;       // lengths handed to the PORT driver
    long error_mode = 0;         // 1 from the first setup_min on
    double *d = nullptr;         // scale vector of the running driver
    int32_t *iv = nullptr;       // iv of the running driver
};
ms_trace_state &ms_trace();
