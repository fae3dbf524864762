// The recorded signal and the processor hook of the safe-point test.
#include "core/signals.h"

volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t signal_count = 0;
void (*signal_processor)(evaluator_record *ev) = nullptr;
int interrupt_deferred = 0;
