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
#include "storage/alloc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>


namespace {

struct signal_row {
    const char *message;
    int action;
    int native;  // this platform's number, 0 when it has none
};

// Rows in the table's order; the native numbers are chosen by the signal's
// meaning, never by its number (Linux numbers differ: 17 is SIGCHLD here).
signal_row rows[20] = {
    {"Signal: no signal 0", SIG_ACT_TERMINATE, 0},
    {"Signal: hangup", SIG_ACT_TERMINATE, SIGHUP},
    {"Interrupt", SIG_ACT_ERROR, SIGINT},
    {"Signal: quit", SIG_ACT_TERMINATE, SIGQUIT},
    {"Signal: illegal instruction", SIG_ACT_TERMINATE, SIGILL},
    {"Signal: trace trap", SIG_ACT_TERMINATE, SIGTRAP},
    {"Signal: iot", SIG_ACT_TERMINATE, SIGABRT},
    {"Signal: emt instr.", SIG_ACT_TERMINATE, 0},
    {"Signal: floating point exception", SIG_ACT_ERROR, SIGFPE},
    {"Signal: kill", SIG_ACT_ERROR, SIGKILL},
    {"Signal: bus error", SIG_ACT_TERMINATE, SIGBUS},
    {"Signal: bad address", SIG_ACT_TERMINATE, SIGSEGV},
    {"Signal: bad system call", SIG_ACT_TERMINATE, SIGSYS},
    {"Signal: pipe error", SIG_ACT_ERROR, SIGPIPE},
    {"Signal: alarm clock", SIG_ACT_IGNORE, SIGALRM},
    {"Signal: software signal", SIG_ACT_ERROR, SIGTERM},
    {"Signal: code 16", SIG_ACT_ERROR, SIGUSR1},
    {"Signal: code 17", SIG_ACT_ERROR, SIGUSR2},
    {"Signal: code 18", SIG_ACT_CLIENT, SIGCHLD},  // a child's exit is never an S error
    {"Signal: code 19", SIG_ACT_TERMINATE, SIGPWR},
};

struct saved_disposition {
    int native;
    struct sigaction old;
};
saved_disposition saved[20];
int n_saved = 0;

// Termination requests: counted by the handler, and per task once processed.
volatile sig_atomic_t term_signals = 0;
long term_task = -1;   // the task of the last processed SIGTERM
long term_in_task = 0; // SIGTERMs processed in that task
// A signal that ends the session once the current task has unwound (0: none).
int end_signal = 0;

int row_of(int native) {
    if (native <= 0) return -1;
    for (int i = 1; i < 20; i++)
        if (rows[i].native == native) return i;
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
    return native == SIGABRT && (!info || info->si_pid == getpid());
}

// The stack the fault handler runs on: a fault from running out of stack
// leaves none to run on.
alignas(16) char fault_stack[64 * 1024];
bool fault_stack_set = false;

void write_text(const char *text) {
    ssize_t r = ::write(2, text, std::strlen(text));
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
        write_text(i >= 0 ? rows[i].message : "Signal");
        write_text(" signal\n");
        if (audit_stream) S_newio_fflush(audit_stream);
        if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
        if (S_newio_stdout) S_newio_fflush(S_newio_stdout);
        evaluator_record *ev = S_evaluator;
        if (ev && ev->options && ev->options->core_dump) {
            struct sigaction dfl;
            std::memset(&dfl, 0, sizeof dfl);
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGQUIT, &dfl, nullptr);
            sigset_t mask;
            sigemptyset(&mask);
            sigaddset(&mask, SIGQUIT);
            sigprocmask(SIG_UNBLOCK, &mask, nullptr);
            raise(SIGQUIT);
        }
        _exit(1);
    }
    catchall(native);
}

void reset_error_state(S_newio_stream *stream) {
    if (stream) S_newio_clearerr(stream);
}

}  // namespace

extern "C" void catchall(int native) {
    int i = row_of(native);
    if (i >= 0 && rows[i].action == SIG_ACT_IGNORE) return;
    // Only recorded here; the rest happens at the next safe point.
    if (native == SIGTERM) term_signals = term_signals + 1;
    pending_signal = native;
    signal_count = signal_count + 1;
}

void signal_init() {
    signal_processor = process_signal;
    if (S_isyes(std::getenv("S_CATCH_SIGALRM"))) rows[14].action = SIG_ACT_ERROR;
    const char *java = std::getenv("S_IGNORE_JAVA_SIGNALS");
    if (java) {
        if (std::strcmp(java, "yes") == 0) {
            rows[4].action = rows[11].action = rows[14].action = SIG_ACT_CLIENT;
        } else {
            S_newio_initialize();
            S_newio_fprintf(S_newio_stdout,
                            "S_IGNORE_JAVA_SIGNALS=%s : ignored because only valid value is 'yes' "
                            "or unset\n", java);
        }
    }
    if (!fault_stack_set) {
        stack_t alt;
        std::memset(&alt, 0, sizeof alt);
        alt.ss_sp = fault_stack;
        alt.ss_size = sizeof fault_stack;
        fault_stack_set = sigaltstack(&alt, nullptr) == 0;
    }
    n_saved = 0;
    for (int i = 1; i < 20; i++) {
        int native = rows[i].native;
        if (!native || native == SIGKILL) continue;
        struct sigaction old;
        if (sigaction(native, nullptr, &old) != 0) continue;
        bool inherited_ignore = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
        if (rows[i].action == SIG_ACT_CLIENT || inherited_ignore) {
            rows[i].action = SIG_ACT_IGNORE;  // no handler: the disposition stays as it is
            continue;
        }
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_sigaction = handler;
        act.sa_flags = SA_SIGINFO | SA_RESTART | (is_fault(native) ? SA_ONSTACK : 0);
        sigemptyset(&act.sa_mask);
        if (sigaction(native, &act, nullptr) == 0) saved[n_saved++] = {native, old};
    }
    // A file-size limit makes writes fail with EFBIG, which the writers
    // report like a full disk, instead of killing the process mid-write.
    struct sigaction ignore, old;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, &old) == 0) saved[n_saved++] = {SIGXFSZ, old};
}

void signal_initCleanup() {
    for (int i = 0; i < n_saved; i++) sigaction(saved[i].native, &saved[i].old, nullptr);
    n_saved = 0;
    pending_signal = 0;
    signal_count = 0;
    term_signals = 0;
    term_task = -1;
    term_in_task = 0;
    end_signal = 0;
}

void set_client_signal(int native) {
    int i = row_of(native);
    if (i >= 1) rows[i].action = SIG_ACT_CLIENT;
}

const char *signal_message(int native) {
    int i = row_of(native);
    return i >= 0 ? rows[i].message : nullptr;
}

int signal_action(int native) {
    int i = row_of(native);
    return i >= 0 ? rows[i].action : SIG_ACT_IGNORE;
}

namespace {

// True when standard output is a pipe or socket whose reader has gone.
bool standard_output_gone() {
    struct pollfd p = {1, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP));
}

// Output written from now on (the clean-up's too) goes nowhere instead of
// raising the signal again.
void silence_standard_output() {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    if (null != 1) {
        ::dup2(null, 1);
        ::close(null);
    }
    if (S_newio_stdout) S_newio_clearerr(S_newio_stdout);
}

[[noreturn]] void end_session_for_signal(int native, evaluator_record *ev) {
    end_signal = 0;
    int i = row_of(native);
    std::string text = std::string(i >= 0 ? rows[i].message : "Signal") + " signal";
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
    bool end = false;
    if (s == SIGTERM) {
        long n = term_signals > 0 ? term_signals : 1;
        term_signals = 0;
        long task = task_count();
        if (ev->running && term_task == task) n += term_in_task;
        term_task = task;
        term_in_task = n;
        end = !ev->running || n >= 2;
    } else if (s == SIGPIPE && standard_output_gone()) {
        silence_standard_output();
        end = true;
    }
    if (!end) return false;
    if (!ev->running) end_session_for_signal(s, ev);
    end_signal = s;
    ev->restart_frame = 0;  // the task itself must end, not a frame inside it
    return true;
}

}  // namespace

void end_session_if_signalled(evaluator_record *ev) {
    if (end_signal && ev && !ev->running) end_session_for_signal(end_signal, ev);
}

void process_signal(evaluator_record *ev) {
    if (!ev) ev = S_evaluator;
    int s = pending_signal;
    pending_signal = 0;
    signal_count = 0;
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
    if (i >= 1 && rows[i].action == SIG_ACT_CLIENT) {
        error_nesting()--;
        return;
    }
    if (i >= 1 && rows[i].action == SIG_ACT_IGNORE) {
        error_nesting()--;
        return;
    }
    if (!ev) {
        error_nesting() = 0;
        if (i >= 1 && rows[i].action == SIG_ACT_TERMINATE) {
            std::string text = std::string(rows[i].message) + " signal";
            S_terminate(text.c_str());
        }
        return;
    }
    if (i >= 1) {
        S_newio_initialize();
        S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
        if (!(out == S_newio_stdout && !io_is_a_tty(S_newio_fileno(out)))) S_newio_fflush(out);
        if (rows[i].action == SIG_ACT_TERMINATE) {
            std::string text = std::string(rows[i].message) + " signal";
            S_terminate(text.c_str());
        }
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        S_newio_fflush(err);
        if (audit_stream) S_newio_fputs("#~interrupt\n", audit_stream);
        ev->message_consumed = 0;
        const char *message = rows[i].message;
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
    int native = s >= 1 && s <= 19 ? rows[s].native : 0;
    if (s >= 2 && native) kill(getpid(), native);
    else catchall(native ? native : s);
}

S_EXPORT void fabort_(void) { S_terminate("serious problem in SV2 code"); }

}  // extern "C"
