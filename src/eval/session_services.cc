// The timer poll over the session's entries of the upcall table.
#include "eval/session_services.h"

#include "core/upcalls.h"

[[gnu::noinline, gnu::cold]] void run_due_monitor(evaluator_record *ev) {
    const s_upcalls &session = upcalls();
    if (session.run_due_monitor) session.run_due_monitor(ev);
}
