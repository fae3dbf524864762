// The diagnostic lines of the layers below the streams, queued in the core's
// record for the stream layer.
#include "core/streams_hooks.h"

#include "core/core_state.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/process_wide.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// At the process's exit, the lines of the engine still running: none is
// lost, and no engine record is made for it.
void write_waiting_at_exit() {
    if (S_engine && S_engine->core) write_lines_to_stderr(std::exchange(S_engine->core->diagnostics, {}));
}

}  // namespace

void s_diagnostic(evaluator_record *ev, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    core_state &st = core_st();
    if (!st.streams_started) {
        std::fputs(text.c_str(), stderr);
        return;
    }
    st.diagnostics.push_back({ev ? ev->stderr_stream : nullptr, std::move(text)});
    // A line that no later write carries out is written when the process
    // exits, so that it is never lost.
    if (!S_process.diagnostics_at_exit) {
        S_process.diagnostics_at_exit = true;
        std::atexit(write_waiting_at_exit);
    }
}

std::vector<s_queued_diagnostic> take_diagnostics() {
    std::vector<s_queued_diagnostic> taken;
    taken.swap(core_st().diagnostics);
    return taken;
}

void write_lines_to_stderr(const std::vector<s_queued_diagnostic> &lines) {
    for (const s_queued_diagnostic &d : lines) std::fputs(d.text.c_str(), stderr);
}

void write_diagnostics_to_stderr() { write_lines_to_stderr(take_diagnostics()); }
