// Hooks of the graphics engine that the evaluator calls: the interrupt
// hook run when a signal is processed.
#pragma once

// Lets the current device abandon an operation cut short by an interrupt.
// No device operation is ever in progress here, so it does nothing.
void gr_signalled();
