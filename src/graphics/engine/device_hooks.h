// Hooks of the graphics engine that the session runs: the interrupt hook,
// which device_init registers as an unwind action run on every stop of a
// task (core/exit_actions.h), and the wrap-up of the device table at the
// session's end (the set-up is the library's device_init,
// graphics/plots/device_start.h, since it resets the parameters to their defaults).
#pragma once

struct evaluator_record;

// Lets the current device end an operation cut short by an error or an
// interrupt; nothing when no device operation was in progress.
void gr_signalled(evaluator_record *ev);

// Closes every device from the highest number down (a session-wide exit action).
void gr_wrap(evaluator_record *ev);
