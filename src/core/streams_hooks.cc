// The diagnostic lines of the layers below the streams, queued in the core's
// record for the stream layer.
#include "core/streams_hooks.h"

#include "core/core_state.h"
#include "core/errors.h"
#include "core/evaluator.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

void s_diagnostic(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    core_state &st = core_st();
    if (!st.streams_started)
        std::fputs(text.c_str(), stderr);
    else {
        st.diagnostics.push_back({ev ? ev->stderr_stream : nullptr, std::move(text)});
        // A line that no later write carries out is written when the process
        // exits, so that it is never lost.
        if (!st.diagnostics_at_exit) {
            st.diagnostics_at_exit = true;
            std::atexit(write_diagnostics_to_stderr);
        }
    }
}

bool diagnostics_waiting() { return !core_st().diagnostics.empty(); }

std::vector<s_queued_diagnostic> take_diagnostics() {
    std::vector<s_queued_diagnostic> taken;
    taken.swap(core_st().diagnostics);
    return taken;
}

void write_diagnostics_to_stderr() {
    for (const s_queued_diagnostic &d : take_diagnostics()) std::fputs(d.text.c_str(), stderr);
}
