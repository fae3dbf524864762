// The text of an error or a warning a test's call raises, for the engine's
// fixture and the layers' alike: both reporters leave the message in
// last_message and unwind to the restart point.
#pragma once

#include <string>

#include "core/core.h"
#include "core/evaluator.h"

namespace kelb_test {

// The message of the error fn raises, or "(no error)".
template <typename F>
std::string error_of(evaluator_record *ev, F fn) {
    try {
        fn();
    } catch (const s_restart_exception &) {
        return ev->last_message ? ev->last_message : "";
    }
    return "(no error)";
}

// The text of the warning fn gives (warnings turned into errors meanwhile).
template <typename F>
std::string warning_of(evaluator_record *ev, F fn) {
    int saved = ev->options->warn;
    ev->options->warn = 2;
    std::string text = error_of(ev, fn);
    ev->options->warn = saved;
    const std::string prefix = "(warning converted to error) ";
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    return text;
}

}  // namespace kelb_test
