// The dispatch values of the last old-style method lookup, kept in the
// evaluator record (method_context) until the method's frame is opened.
// The lookup and the frame's assignments are the evaluator's
// (eval/old_dispatch.h); the record goes with the class system's state.
#pragma once
#ifndef KELB_IN_CLASSES
#error "classes/old_method_context.h is private to src/classes/: include classes/classes.h"
#endif

#include "classes/classes.h"

#include <string>
#include <vector>

struct evaluator_record;

// Frees the saved dispatch values of the evaluator (session end, and a
// reset of the class system).
void old_dispatchCleanup(evaluator_record *ev);
