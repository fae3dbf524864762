// The dispatch values of the last old-style method lookup, kept in the
// evaluator record (method_context) until the method's frame is opened.
// The lookup and the frame's assignments are the evaluator's
// (eval/old_dispatch.h); the record goes with the class system's state.
#pragma once

#include <string>
#include <vector>

struct evaluator_record;

struct old_method_context {
    std::vector<std::string> classes;  // classes left for NextMethod
    std::string method, generic, group;
    bool group_set = false;            // a method found by class (group "")
};

// Frees the saved dispatch values of the evaluator (session end, and a
// reset of the class system).
void old_dispatchCleanup(evaluator_record *ev);
