// Hooks of the graphics engine called from the evaluator.
#include "graphics/device_hooks.h"

void gr_signalled() {}

void device_init(evaluator_record *) {}

void gr_wrap(evaluator_record *) {}
