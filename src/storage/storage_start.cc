// The storage layer's start-up for an engine without a session.
#include "storage/storage_start.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/frames.h"
#include "storage/mmap.h"

void start_storage_alone(evaluator_record *ev, options_record *options) {
    set_default_options(options);
    ev->options = options;
    ev->errors_in_a_row = 20;
    ev->session_frame = CONSTANT_FRAME;
    S_evaluator = ev;
    error_buffers_init(ev);
    s_localHeap_init(1);
    mem_init();
}
