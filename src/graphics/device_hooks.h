// Hooks of the graphics engine that the evaluator calls: the interrupt
// hook run when a signal is processed, and the set-up and wrap-up of the
// device table at session start and end.
#pragma once

struct evaluator_record;

// Lets the current device abandon an operation cut short by an interrupt.
// No device operation is ever in progress here, so it does nothing.
void gr_signalled();

// Sets up the device table with the null device current.  There are no
// devices yet, so nothing is to be set up.
void device_init(evaluator_record *ev);
// Closes every device at the end of the session (a session-wide exit
// action).  No device is ever open yet, so it does nothing.
void gr_wrap(evaluator_record *ev);
