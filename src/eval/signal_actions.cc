// Acting on a signal: the recorded signal becomes an S error of the task
// (its message, the error action, the unwinding), the end of the session,
// or nothing.  The evaluator's own safe points act in place; a signal the
// layers below found is raised to the evaluator's recovery and acted on
// there, where the frames are still in place.
#include "eval/errors.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "io/io.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

namespace {

void reset_error_state(S_newio_stream *stream) {
    if (stream) S_newio_clearerr(stream);
}

// True when standard output is a pipe or socket whose reader has gone.
bool standard_output_gone() { return QvOutputHungUp(1) != 0; }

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

// Decides whether signal s ends the session, and marks the end
// (end_signal) for the session to carry out once no task runs.  A SIGTERM
// ends it when idle or when it is the second in one task; a SIGPIPE when it
// is standard output that is gone.  With no task running the end comes at
// once: the caller is unwound to the session.
bool ends_session(int s, evaluator_record *ev) {
    process_record &p = S_process;
    bool end = false;
    if (s == SIGTERM) {
        long n = p.term_signals > 0 ? p.term_signals : 1;
        p.term_signals = 0;
        if (ev->running) n += p.term_in_task;
        p.term_in_task = n;
        end = !ev->running || n >= 2;
    } else if (s == SIGPIPE && standard_output_gone()) {
        silence_standard_output();
        end = true;
    }
    if (!end) return false;
    p.end_signal = s;
    if (!ev->running) throw s_restart_exception{0, s};
    ev->restart_frame = 0;  // the task itself must end, not a frame inside it
    return true;
}

}  // namespace

void act_on_signal(int s, evaluator_record *ev) {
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
    int i = signal_row_of(s);
    const signal_row *row = i >= 1 ? &S_process.signal_table[i] : nullptr;
    if (row && (row->action == SIG_ACT_CLIENT || row->action == SIG_ACT_IGNORE)) {
        error_nesting()--;
        return;
    }
    if (!ev) {
        error_nesting() = 0;
        if (row && row->action == SIG_ACT_TERMINATE) S_terminate((std::string(row->message) + " signal").c_str());
        return;
    }
    if (row) {
        S_newio_initialize();
        S_newio_stream *out = ev->stdout_stream ? ev->stdout_stream : S_newio_stdout;
        if (!(out == S_newio_stdout && !io_is_a_tty(S_newio_fileno(out)))) S_newio_fflush(out);
        if (row->action == SIG_ACT_TERMINATE) S_terminate((std::string(row->message) + " signal").c_str());
        S_newio_stream *err = ev->stderr_stream ? ev->stderr_stream : S_newio_stderr;
        S_newio_fflush(err);
        if (audit_stream) S_newio_fputs("#~interrupt\n", audit_stream);
        ev->message_consumed = 0;
        size_t len = std::strlen(row->message);
        error_buffers_init(ev);
        if (len + 2 > ev->error_buf_length) set_error_buf_length(len + 2, ev);
        std::memcpy(ev->message_buf, row->message, len + 1);
        if (!ev->running) std::memcpy(ev->error_buf, row->message, len + 1);
        ev->last_message = ev->message_buf;
    }
    do_stop(s, ev);
    // An error action may resume an interrupted evaluation; not this one.
    if (ending) throw s_restart_exception{0, s};
}

void recover_signal(const s_raised_error &e) {
    evaluator_record *ev = e.ev ? e.ev : S_evaluator;
    act_on_signal(e.code, ev);
    // The raiser's own work is gone with its native frames: whatever the
    // error action decided, the signal never returns there.
    error_nesting() = 0;
    throw s_restart_exception{0, e.code};
}
