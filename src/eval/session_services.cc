// The timer poll over the session's entries of the upcall table and the
// storage-trace word the session writes for the evaluator's per-step checks.
#include "eval/session_services.h"

#include "core/upcalls.h"

S_newio_stream *storage_trace = nullptr;

[[gnu::noinline, gnu::cold]] void run_due_monitor(evaluator_record *ev) {
    const s_upcalls &session = upcalls();
    if (session.run_due_monitor) session.run_due_monitor(ev);
}
