// Signals: the signal table (rows named by signal, mapped to this
// platform's numbers), the handler that only records a signal, and
// process_signal, which turns the recorded signal into an S error, the end
// of the session or nothing at the evaluator's safe points.  Synchronous
// faults (SEGV, BUS, ILL, a real FPE, an abort of the process itself) end
// it at once, reported from a stack of their own so that a native stack
// overflow is reported too.
#include "session/signals.h"

#include "core/evaluator.h"
#include "eval/errors.h"
#include "session/session_end.h"
#include "session/task.h"
#include "io/io_hooks.h"
#include "io/streams.h"
#include "platform/posix.h"
#include "platform/process_events.h"
#include "session/session_state.h"
#include "storage/alloc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

int row_of(int native) {
    if (native <= 0) return -1;
    for (int i = 1; i < signal_rows; i++)
        if (S_process.signal_table[i].native == native) return i;
    return -1;
}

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
        int i = row_of(native);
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

void reset_error_state(S_newio_stream *stream) {
    if (stream) S_newio_clearerr(stream);
}

}  // namespace

extern "C" void catchall(int native) {
    int i = row_of(native);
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
        int row = row_of(native);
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
    session_state &st = session_st();
    for (int i = 0; i < S_process.saved_disposition_count; i++)
        QvRestoreSignal(S_process.saved_dispositions[i].native, &S_process.saved_dispositions[i].old);
    S_process.saved_disposition_count = 0;
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    S_process.term_signals = 0;
    st.term_task = -1;
    st.term_in_task = 0;
    st.end_signal = 0;
}

const char *signal_message(int native) {
    int i = row_of(native);
    return i >= 0 ? S_process.signal_table[i].message : nullptr;
}

int signal_action(int native) {
    int i = row_of(native);
    return i >= 0 ? S_process.signal_table[i].action : SIG_ACT_IGNORE;
}

namespace {

// True when standard output is a pipe or socket whose reader has gone.
bool standard_output_gone() {
    return QvOutputHungUp(1) != 0;
}

// Output written from now on (the clean-up's too) goes nowhere instead of
// raising the signal again.
void silence_standard_output() {
    int null = QvOpen("/dev/null", O_WRONLY);
    if (null < 0) return;
    if (null != 1) {
        QvDup2(null, 1);
        QvClose(null);
    }
    if (S_newio_stdout) S_newio_clearerr(S_newio_stdout);
}

[[noreturn]] void end_session_for_signal(int native, evaluator_record *ev) {
    session_st().end_signal = 0;
    int i = row_of(native);
    std::string text = std::string(i >= 0 ? S_process.signal_table[i].message : "Signal") + " signal";
    if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
    std::fprintf(stderr, "Terminating S Session: %s\n", text.c_str());
    std::fflush(stderr);
    quit_session(128 + native, ev);
    std::exit(128 + native);
}

// Decides whether signal s ends the session: at once when no task runs,
// else (returning true) once the task has unwound.  A SIGTERM ends it when
// idle or when it is the second in one task; a SIGPIPE when it is standard
// output that is gone.
bool ends_session(int s, evaluator_record *ev) {
    session_state &st = session_st();
    bool end = false;
    if (s == SIGTERM) {
        long n = S_process.term_signals > 0 ? S_process.term_signals : 1;
        S_process.term_signals = 0;
        long task = task_count();
        if (ev->running && st.term_task == task) n += st.term_in_task;
        st.term_task = task;
        st.term_in_task = n;
        end = !ev->running || n >= 2;
    } else if (s == SIGPIPE && standard_output_gone()) {
        silence_standard_output();
        end = true;
    }
    if (!end) return false;
    if (!ev->running) end_session_for_signal(s, ev);
    st.end_signal = s;
    ev->restart_frame = 0;  // the task itself must end, not a frame inside it
    return true;
}

}  // namespace

void end_session_if_signalled(evaluator_record *ev) {
    if (session_st().end_signal && ev && !ev->running) end_session_for_signal(session_st().end_signal, ev);
}

void process_signal(evaluator_record *ev) {
    if (!ev) ev = S_evaluator;
    int s = S_process.pending_signal;
    S_process.pending_signal = 0;
    S_process.signal_count = 0;
    if (!s) return;
    stop_code = s;
    bool ending = ev && ends_session(s, ev);
    if (ev) {
        reset_error_state(ev->stdout_stream);
        reset_error_state(ev->stderr_stream);
    }
    if (s == SIGQUIT && ev && ev->restart_frame) {
        ev->restart_frame = 0;
        S_newio_initialize();
        S_newio_fputs("Quit: restart cancelled\n", ev->stderr_stream ? ev->stderr_stream : S_newio_stderr);
        s = SIGINT;
    }
    error_nesting()++;
    int i = row_of(s);
    if (i >= 1 && S_process.signal_table[i].action == SIG_ACT_CLIENT) {
        error_nesting()--;
        return;
    }
    if (i >= 1 && S_process.signal_table[i].action == SIG_ACT_IGNORE) {
        error_nesting()--;
        return;
    }
    if (!ev) {
        error_nesting() = 0;
        if (i >= 1 && S_process.signal_table[i].action == SIG_ACT_TERMINATE) {
            std::string text = std::string(S_process.signal_table[i].message) + " signal";
            S_terminate(text.c_str());
        }
        return;
    }
    if (i >= 1) {
        S_newio_initialize();
        S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
        if (!(out == S_newio_stdout && !io_is_a_tty(S_newio_fileno(out)))) S_newio_fflush(out);
        if (S_process.signal_table[i].action == SIG_ACT_TERMINATE) {
            std::string text = std::string(S_process.signal_table[i].message) + " signal";
            S_terminate(text.c_str());
        }
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        S_newio_fflush(err);
        if (audit_stream) S_newio_fputs("#~interrupt\n", audit_stream);
        ev->message_consumed = 0;
        const char *message = S_process.signal_table[i].message;
        size_t len = std::strlen(message);
        error_buffers_init(ev);
        if (len + 2 > ev->error_buf_length) set_error_buf_length(len + 2, ev);
        std::memcpy(ev->message_buf, message, len + 1);
        if (!ev->running) std::memcpy(ev->error_buf, message, len + 1);
        ev->last_message = ev->message_buf;
    }
    do_stop(s, ev);
    // An error action may resume an interrupted evaluation; not this one.
    if (ending) throw s_restart_exception{0, s};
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
