// The session's services to the evaluator (eval/session_services.h) and the
// storage-trace word the session writes for the evaluator's per-step checks.
#include "eval/session_services.h"

#include "eval/eval_state.h"

S_newio_stream *storage_trace = nullptr;

s_session_services &session_services() { return eval_st().session; }

[[gnu::noinline, gnu::cold]] void run_due_monitor(evaluator_record *ev) {
    const s_session_services &session = session_services();
    if (session.run_due_monitor) session.run_due_monitor(ev);
}
