// Signals: the signal table (rows named by signal, mapped to this
// platform's numbers), the handler that only records a signal, and the end
// of the session a signal asked for.  What a recorded signal means to S (an
// error of the task, the end of the session, nothing) is the evaluator's
// (act_on_signal); process_signal is the session's own safe point, in the
// event loop's waits.  Synchronous
// faults (SEGV, BUS, ILL, a real FPE, an abort of the process itself) end
// it at once, reported from a stack of their own so that a native stack
// overflow is reported too.
#include "session/signals.h"

#include "core/evaluator.h"
#include "eval/eval.h"
#include "session/session_end.h"
#include "session/task.h"
#include "io/io.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "storage/storage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

bool is_fault(int native) {
    return native == SIGSEGV || native == SIGBUS || native == SIGILL || native == SIGFPE;
}

// A signal the process cannot come back from: a fault the processor raised,
// or an abort the process sent itself (abort() kills it once the handler
// returns).  A signal sent by another process takes the ordinary road.
bool fatal(int native, const siginfo_t *info) {
    if (is_fault(native)) return !info || info->si_code > 0;
    return native == SIGABRT && (!info || info->si_pid == QvGetpid());
}

void write_text(const char *text) {
    ptrdiff_t r = QvWrite(2, text, std::strlen(text));
    (void)r;
}

void handler(int native, siginfo_t *info, void *) {
    // A fatal signal cannot be resumed: the session ends at once with the
    // status of S_terminate, running no S code and committing nothing.  The
    // engine's streams hold no locks, so what they hold is written first;
    // a second fault while doing so ends the process by the default action.
    if (fatal(native, info)) {
        int i = signal_row_of(native);
        write_text("Terminating S Session: ");
        write_text(i >= 0 ? S_process.signal_table[i].message : "Signal");
        write_text(" signal\n");
        if (audit_stream) S_newio_fflush(audit_stream);
        if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
        if (S_newio_stdout) S_newio_fflush(S_newio_stdout);
        evaluator_record *ev = S_evaluator;
        if (ev && ev->options && ev->options->core_dump) QvRaiseWithDefaultAction(SIGQUIT);
        QvExitNow(1);
    }
    catchall(native);
}

}  // namespace

extern "C" void catchall(int native) {
    int i = signal_row_of(native);
    if (i >= 0 && S_process.signal_table[i].action == SIG_ACT_IGNORE) return;
    // Only recorded here; the rest happens at the next safe point.
    if (native == SIGTERM) S_process.term_signals = S_process.term_signals + 1;
    S_process.pending_signal = native;
    S_process.signal_count = S_process.signal_count + 1;
}

void signal_init() {
    process_record &p = S_process;
    if (S_isyes(std::getenv("S_CATCH_SIGALRM"))) p.signal_table[14].action = SIG_ACT_ERROR;
    const char *java = std::getenv("S_IGNORE_JAVA_SIGNALS");
    if (java) {
        if (std::strcmp(java, "yes") == 0) {
            p.signal_table[4].action = p.signal_table[11].action = p.signal_table[14].action =
                SIG_ACT_CLIENT;
        } else {
            S_newio_initialize();
            S_newio_fprintf(S_newio_stdout,
                            "S_IGNORE_JAVA_SIGNALS=%s : ignored because only valid value is 'yes' "
                            "or unset\n", java);
        }
    }
    if (!p.fault_stack_set) p.fault_stack_set = QvSetFaultStack(p.fault_stack, sizeof p.fault_stack) == 0;
    p.saved_disposition_count = 0;
    p.signals_acted_on = 1;
    for (int i = 1; i < signal_rows; i++) {
        int native = p.signal_table[i].native;
        if (!native || native == SIGKILL) continue;
        struct sigaction old;
        if (QvGetSignalDisposition(native, &old) != 0) continue;
        bool inherited_ignore = QvDispositionIgnores(&old);
        if (p.signal_table[i].action == SIG_ACT_CLIENT || inherited_ignore) {
            p.signal_table[i].action = SIG_ACT_IGNORE;  // no handler: the disposition stays as it is
            continue;
        }
        if (QvCatchSignal(native, handler, is_fault(native)) == 0)
            p.saved_dispositions[p.saved_disposition_count++] = {native, old};
    }
    // A file-size limit makes writes fail with EFBIG, which the writers
    // report like a full disk, instead of killing the process mid-write.
    struct sigaction old;
    if (QvIgnoreSignal(SIGXFSZ, &old) == 0)
        p.saved_dispositions[p.saved_disposition_count++] = {SIGXFSZ, old};
}

void signal_reassert() {
    // A library call or a started program that reset a disposition (to the
    // default action, say) would let the next SIGINT kill the session.
    for (int i = 0; i < S_process.saved_disposition_count; i++) {
        int native = S_process.saved_dispositions[i].native;
        int row = signal_row_of(native);
        if (row >= 0 && S_process.signal_table[row].action == SIG_ACT_CLIENT) continue;  // the front end's now
        struct sigaction now;
        if (QvGetSignalDisposition(native, &now) != 0) continue;
        if (native == SIGXFSZ) {
            struct sigaction old;
            if (!QvDispositionIgnores(&now)) QvIgnoreSignal(SIGXFSZ, &old);
        } else if (!(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != handler) {
            QvCatchSignal(native, handler, is_fault(native));
        }
    }
}

void signal_initCleanup() {
    for (int i = 0; i < S_process.saved_disposition_count; i++)
        QvRestoreSignal(S_process.saved_dispositions[i].native, &S_process.saved_dispositions[i].old);
    S_process.saved_disposition_count = 0;
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    S_process.term_signals = 0;
    S_process.term_in_task = 0;
    S_process.end_signal = 0;
    S_process.signals_acted_on = 0;
}

const char *signal_message(int native) {
    int i = signal_row_of(native);
    return i >= 0 ? S_process.signal_table[i].message : nullptr;
}

int signal_action(int native) {
    int i = signal_row_of(native);
    return i >= 0 ? S_process.signal_table[i].action : SIG_ACT_IGNORE;
}

namespace {

[[noreturn]] void end_session_for_signal(int native, evaluator_record *ev) {
    S_process.end_signal = 0;
    int i = signal_row_of(native);
    std::string text = std::string(i >= 0 ? S_process.signal_table[i].message : "Signal") + " signal";
    if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
    std::fprintf(stderr, "Terminating S Session: %s\n", text.c_str());
    std::fflush(stderr);
    quit_session(128 + native, ev);
    std::exit(128 + native);
}

}  // namespace

void end_session_if_signalled(evaluator_record *ev) {
    if (!ev || ev->running) return;
    if (S_process.end_signal) end_session_for_signal(S_process.end_signal, ev);
    S_process.term_in_task = 0;  // the next task counts its own
}

void process_signal(evaluator_record *ev) {
    try {
        act_on_signal(take_pending_signal(), ev);
    } catch (const s_restart_exception &) {
        end_session_if_signalled(ev);  // a signal that ends an idle session ends it here
        throw;
    }
}

extern "C" {

S_EXPORT s_object *s_last_signal(void) {
    s_object *value = alcvec(S_MODE_INT, 1, S_evaluator);
    value->value.Long[0] = static_cast<int32_t>(stop_code);
    return value;
}

S_EXPORT void send_self(int *signal_number) {
    if (!signal_number) return;
    // The number is the table's; it is sent as this platform's signal.
    int s = *signal_number;
    int native = s >= 1 && s <= 19 ? S_process.signal_table[s].native : 0;
    if (s >= 2 && native) QvKill(QvGetpid(), native);
    else catchall(native ? native : s);
}

S_EXPORT void fabort_(void) { S_terminate("serious problem in SV2 code"); }

}  // extern "C"
