// Errors and error recovery: Recover and do_stop (report, error action,
// unwinding of frames with their exit actions, the throw to the restart
// point), the report formatter, the per-frame internal exit actions, the
// error buffers and last message, and the ending of the session.
#include "eval/errors.h"

#include "db/db.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/eval_state.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

long session_errors = 0;
long session_warnings = 0;
int terminating = 0;
long stop_code = 0;
int restart_clear = 0;

namespace {

std::string last_message_text;
int exit_in_progress = 0;

// Asks for the end of the session with the status: thrown to the session's
// end point when one is open and nothing else unwinds, else carried out
// here (the streams flushed and the process ended).
[[noreturn]] void end_session(int status, evaluator_record *ev) {
    if (ev) {
        ev->end_asked = 1;
        ev->end_status = status;
        if (ev->end_points > 0 && std::uncaught_exceptions() == 0) throw s_session_end{status};
    }
    std::fflush(nullptr);
    std::exit(status);
}

// ---- small helpers ----

S_newio_stream *err_stream(evaluator_record *ev) {
    if (ev && ev->stderr_stream) return ev->stderr_stream;
    S_newio_initialize();
    return S_newio_stderr;
}

S_newio_stream *out_stream(evaluator_record *ev) {
    if (ev && ev->stdout_stream) return ev->stdout_stream;
    S_newio_initialize();
    return S_newio_stdout;
}

std::string first_line(const char *text) {
    if (!text) return std::string();
    const char *nl = std::strchr(text, '\n');
    return nl ? std::string(text, static_cast<size_t>(nl - text)) : std::string(text);
}

bool real_object(const s_object *object) {
    return object && object->mode != S_MODE_MISSING && object->mode != S_MODE_NULL;
}

void set_frame_count(long n, evaluator_record *ev) {
    if (ev->Frames) ev->Frames->length = static_cast<int32_t>(n < 0 ? 0 : n);
}

void empty_list(s_object *list) {
    if (list) list->length = 0;
}

const char *frame_name(long frame, int deparse, evaluator_record *ev) {
    return frame < 1 ? nullptr : reported_fun_name(frame, deparse, ev);
}

long parent_for_report(long frame, evaluator_record *ev) {
    if (ev->parents_view && frame >= 1 && frame <= frames_in_use(ev)) return ev->parents_view[frame];
    return frame > 1 ? frame - 1 : 0;
}

void write_mem_check(long nesting_flag, evaluator_record *) {
    S_newio_stream *trace = storage_trace;
    if (trace && !last_message_text.empty())
        S_newio_fprintf(trace, "#~message %ld %ld %.255s\n", error_nesting(), nesting_flag,
                        last_message_text.c_str());
}

// The frame's call as a report names it: the deparsed call the report
// stands for when that is another (an old-style replacement method's frame
// names the user's assignment), else the name already found.
const char *reported_frame_call(long frame, const char *name, evaluator_record *ev) {
    if (frame < 1) return name;
    s_object *own = frame_call_of(frame, ev);
    // A stop() frame is named by its caller's frame (as cur_fun_name does).
    if (own && own->mode == TOK_CALL && own->length > 0 && is_name_object(own->value.tree[0]) &&
        std::strcmp(own->value.tree[0]->value.Char, "stop") == 0) {
        long p = parent_for_report(frame, ev);
        if (p >= 1 && p < frame) own = frame_call_of(p, ev);
    }
    s_object *shown = own ? reported_call(own, ev) : nullptr;
    if (!shown || shown == own) return name;
    const char *text = deparse_call_text(shown, 1, ev);
    return text && *text ? text : name;
}

void swap_buffers(evaluator_record *ev) { std::swap(ev->error_buf, ev->message_buf); }

}  // namespace

long report_frame(long frame, evaluator_record *ev) {
    const core_state &st = core_st();
    if (frame < 1 || frame != st.wrapper_frame || ev != st.wrapper_ev) return frame;
    // Called from the top level, the wrapper is the user's own call.
    long caller = parent_for_report(frame, ev);
    return caller >= 2 ? caller : frame;
}

// ---- buffers ----

// ---- the report ----

void do_error_message(const char *kind, const char *message, s_object *call,
                      const char *caller, S_newio_stream *stream, evaluator_record *ev) {
    report_from_frame(kind, message, call, caller, stream, ev->alloc_frame, ev);
}

void report_from_frame(const char *kind, const char *message, s_object *call, const char *caller,
                       S_newio_stream *stream, long frame, evaluator_record *ev) {
    doing_error_flag() = 1;
    if (!message) message = "";
    std::string message_copy(message);  // message may be one of the buffers
    S_newio_stream *out = stream;
    std::string text;  // the report when it goes to the error buffer
    auto emit = [&](const std::string &piece) {
        if (out) S_newio_fputs(piece.c_str(), out);
        else text += piece;
    };
    emit(kind ? kind : "");
    long column = static_cast<long>(std::strlen(kind ? kind : ""));

    // The frame of the caller ("stop", "warning") itself is passed over:
    // its function name, not its deparsed call, is what is compared.
    if (call) call = reported_call(call, ev);
    // An error raised while storage went to a database or the session frame
    // (a copy into it, say) is one of the evaluation frame that was current.
    if (frame < 1 && ev->running && ev->cur_frame >= 1 && ev->cur_frame <= frames_in_use(ev))
        frame = ev->cur_frame;
    const char *plain = frame_name(frame, 0, ev);
    if (plain && caller && std::strcmp(plain, caller) == 0) frame = parent_for_report(frame, ev);
    frame = report_frame(frame, ev);
    const char *name = frame_name(frame, call == nullptr, ev);
    if (!call) name = reported_frame_call(frame, name, ev);
    std::string shown = first_line(name);
    if (!shown.empty()) {
        size_t limit = static_cast<size_t>(message_page_width("stderr", ev) / 2 + 1);
        if (shown.size() > limit) shown = shown.substr(0, limit) + "..";
        emit(" in " + shown + ": ");
        column += static_cast<long>(shown.size()) + 6;
    } else {
        emit(": ");
        column += 2;
    }
    if (out) column = print_err_message(message_copy.c_str(), column, out, ev);
    else text += message_copy;

    // A code object built short (an error of its own evaluation) is one the
    // deparser refuses: the report then shows no call rather than failing.
    if (real_object(call) && !(call->length > 0 && call->length < min_length(call->mode))) {
        bool language = call->mode >= S_MODE_FIRST_LANGUAGE && call->mode <= S_MODE_LAST_LANGUAGE;
        const char *dp = deparse_call_text(call, language ? 0 : 1, ev);
        if (dp && *dp) emit(std::string(": ") + dp);
    }
    if (subroutine_name()) emit(std::string(", while calling subroutine ") + subroutine_name());
    emit("\n");

    ev->message_consumed = 0;
    if (out) return;
    // The report is in hand: copied straight into the buffer rather than
    // through the scratch stream.
    set_error_buf(text.c_str(), ev);
    S_write_log_line("Error", ev->error_buf);
    swap_buffers(ev);
}

// The report not yet shown by an error action, ended with a newline.
void print_message_buffer(evaluator_record *ev) {
    S_newio_stream *err = err_stream(ev);
    size_t len = std::strlen(ev->message_buf);
    S_newio_fputs(ev->message_buf, err);
    if (len > 0 && ev->message_buf[len - 1] != '\n') S_newio_fputs("\n", err);
}

// ---- the error action ----

s_object *error_action_call(const char *message, long code, evaluator_record *ev) {
    eval_state &st = eval_st();
    if (!find_function(make_name("doErrorAction", ev), nullptr, nullptr, nullptr, ev)) return nullptr;
    if (!st.error_action_call) {
        scoped_alloc_frame in_constants(-2, ev);
        s_object *call = alcvec(TOK_CALL, 3, ev);
        call->value.tree[0] = make_name("doErrorAction", ev);
        call->value.tree[1] = alcvec(S_MODE_CHAR, 1, ev);
        call->value.tree[1]->value.String[0] = c_s_cpy("", ev);
        call->value.tree[2] = alcvec(S_MODE_INT, 1, ev);
        set_perm_ref(call, cons_frame, ev);
        st.error_action_call = call;
    }
    std::string text = message ? message : "";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    {
        scoped_alloc_frame in_constants(-2, ev);
        st.error_action_call->value.tree[1]->value.String[0] = c_s_cpy(text.c_str(), ev);
    }
    st.error_action_call->value.tree[2]->value.Long[0] = static_cast<int32_t>(code);
    return st.error_action_call;
}

void run_error_action(const char *message, long code, evaluator_record *ev) {
    s_object *call = error_action_call(message, code, ev);
    if (!call) {
        // No error action in the library: the report is printed as it is.
        ev->message_consumed = 0;
        return;
    }
    ev->message_consumed = 1;
    Eval(call, ev->cur_frame >= 1 ? ev->cur_frame : 1, ev);
}

// ---- an error while no task runs ----

long resume_idle_error(evaluator_record *ev) {
    eval_state &st = eval_st();
    if (!st.idle_error_waiting) return 0;
    st.idle_error_waiting = false;
    const std::string &report = st.idle_error_report;
    error_buffers_init(ev);
    if (report.size() + 1 > ev->error_buf_length) set_error_buf_length(report.size() + 1, ev);
    std::memcpy(ev->message_buf, report.c_str(), report.size() + 1);
    ev->message_consumed = 1;
    error_nesting() = 1;
    return st.idle_error_code;
}

void give_idle_error_report(evaluator_record *ev) {
    if (!ev->message_consumed) print_message_buffer(ev);
    ev->message_consumed = 0;
}

void end_idle_error(evaluator_record *ev) {
    S_newio_fflush(err_stream(ev));
    doing_error_flag() = 0;
    error_nesting() = 0;
}

// ---- unwinding ----

void do_stop(long code, evaluator_record *ev) {
    if (error_nesting() < 2) eval_st().report_written = false;
    S_process.pending_signal = 0;
    run_unwind_actions(ev);
    write_mem_check(1, ev);
    S_newio_fflush(err_stream(ev));
    S_SendClientMessageVargs(CLIENT_ERROR_UNWIND, 0);
    error_buffers_init(ev);
    bool jump = false;

    if (ev->running && error_nesting() < 2) {
        if (!ev->restart_frame || !restart_clear) {
            if (eval_st().error_action_on) {
                std::string message(ev->message_buf);  // the action may write the buffers
                run_error_action(message.c_str(), code, ev);
            }
        } else {
            ev->message_consumed = 1;
        }
        if (error_nesting() == 0) {
            // The error action reset the error level (an interrupt handler).
            ev->errors_in_a_row--;
            if (ev->errors_in_a_row > 0 && code != 1000) return;
            if (ev->errors_in_a_row <= 0)
                S_terminate("Too many errors in a row (with attempts to recover)");
            if (!ev->restart_frame) {
                if (ev->options && ev->options->check)
                    Warning("resetting the error level to zero ignored because no restart "
                            "frame was in effect", nullptr, ev);
                error_nesting()++;
            }
        }
        // With a restart frame the task goes on: its pending assignments are
        // kept while the switch asks for it.
        if (!(ev->restart_frame && eval_st().fix_bug18805)) {
            flush_data(code, ev);
            give_warnings_waiting(ev);
        }
        if (!ev->message_consumed) print_message_buffer(ev);
        ev->message_consumed = 1;
        eval_st().report_written = true;
        subroutine_name() = nullptr;
        ev->quick_name = nullptr;
        ev->quick_frame = 0;
        ev->quick_call = nullptr;

        for (long f = frames_in_use(ev); f >= 1; f--) {
            if (!unwound_frame_active(f, ev)) continue;
            set_unwound_frame(f, ev);
            if (ev->restart_frame && f <= ev->restart_frame) {
                set_frame_count(f, ev);
                error_nesting() = 0;
                ev->restart_frame = 0;
                restart_clear = 0;
                throw s_restart_exception{f, static_cast<int>(code)};
            }
            if (f == 1) break;
            unwound_frame_exit(f, ev);
            clear_unwound_frame(f, ev);
            set_frame_count(f - 1, ev);
        }
        flush_data(0, ev);
        give_warnings_waiting(ev);
        jump = true;
    } else if (!ev->running && error_nesting() < 2) {
        // An error outside any evaluation: no frames to unwind.
        eval_state &st = eval_st();
        if (st.error_action_on && st.idle_error_points > 0) {
            // The session's point that catches it runs the action as a task
            // and writes the prompt again (take_idle_error).
            st.idle_error_waiting = true;
            st.idle_error_code = code;
            st.idle_error_report = ev->message_buf;
        } else {
            if (st.error_action_on) run_error_action(ev->message_buf, code, ev);
            if (!ev->message_consumed) print_message_buffer(ev);
            ev->message_consumed = 0;
        }
    } else {
        // An exit action that fails while the frames of a reported error
        // are left: its own message follows the report (a stop() without
        // one, as in on.exit(stop()), adds nothing).
        if (!eval_st().report_written)
            S_newio_fprintf(err_stream(ev), "%s\nError during wrapup: %s\n", ev->message_buf,
                            last_message_text.empty() ? "<unknown error>" : last_message_text.c_str());
        else if (!last_message_text.empty())
            S_newio_fprintf(err_stream(ev), "Error during wrapup: %s\n", last_message_text.c_str());
        if (error_nesting() > 3) S_terminate("Can't reset evaluation");
        ev->restart_frame = 0;
        restart_clear = 0;
        flush_data(code, ev);
        give_warnings_waiting(ev);
        jump = true;
    }

    write_mem_check(0, ev);
    ev->restart_frame = 0;
    eval_st().report_written = false;
    if (jump) {
        // The frames are gone with their per-frame lists.
        empty_list(ev->special_names);
        empty_list(ev->internal_exit_actions);
        empty_list(ev->on_exit);
        exit_actions_clear(ev);
    }
    restart_clear = 0;
    S_newio_fflush(err_stream(ev));
    doing_error_flag() = 0;
    errno = 0;
    if (jump) {
        // An idle evaluator has no evaluation frames to give up.
        set_frame_count(0, ev);
        ev->cur_frame = 1;
    }
    error_nesting() = 0;
    if (jump) throw s_restart_exception{0, static_cast<int>(code)};
}

extern "C" {

S_EXPORT void Recover(const char *message, s_object *call, evaluator_record *ev) {
    if (!ev) ev = S_evaluator;
    recover_in_frame(message, call, ev ? ev->alloc_frame : 0, ev);
}

}  // extern "C"

namespace {
// Recover's steps once the error is counted: the report, the queued
// warnings, do_stop.  Never returns.
[[noreturn]] void recover_steps(const char *message, s_object *call, long frame, evaluator_record *ev);
}  // namespace

void recover_in_frame(const char *message, s_object *call, long frame, evaluator_record *ev) {
    // The warnings raised before the error are given first (queued, or
    // printed at once under warn = 1), as they came.
    if (ev && !core_st().warnings.empty()) {
        std::string keep = message ? message : "";
        give_queued_warnings(ev);
        set_error_buf(keep.c_str(), ev);
        message = ev->error_buf;
    }
    session_errors++;
    error_nesting()++;
    if (terminating) S_terminate(message);
    if (error_nesting() > 3) S_terminate("Infinite loop in error");
    if (!ev) {
        // No evaluator at all: report and unwind.
        if (message && *message) std::fprintf(stderr, "Problem: %s\n", message);
        error_nesting() = 0;
        throw s_restart_exception{0, 1};
    }
    // An error raised below while this one is handled (by the error action,
    // an exit action, the audit stream) is handled from here, one level deeper.
    recovering([&] { recover_steps(message, call, frame, ev); });
    // Whatever do_stop decided, an error never returns to its raiser.
    error_nesting() = 0;
    throw s_restart_exception{0, static_cast<int>(stop_code)};
}

namespace {

void recover_steps(const char *message, s_object *call, long frame, evaluator_record *ev) {
    error_buffers_init(ev);
    std::string text = message ? message : "";
    last_message_text = text;
    ev->last_message = last_message_text.data();
    if (ev->options && ev->options->check) {
        text += " (check option turned off)";
        ev->options->check = 0;
        last_message_text = text;
        ev->last_message = last_message_text.data();
    }
    if (in_startup()) {
        S_newio_fputs("Terminating because of error in initialization\n", err_stream(ev));
        S_terminate(text.c_str());
    }
    if (stop_code == 0) stop_code = 1000;
    if (audit_stream && !text.empty())
        S_newio_fprintf(audit_stream, "#~error: %s\n", first_line(text.c_str()).c_str());
    if (error_nesting() < 2 && !text.empty())
        report_from_frame("Problem", text.c_str(), call, "stop", nullptr, frame, ev);
    if (text.empty()) ev->message_buf[0] = '\0';
    warn_message(ev);
    long code = stop_code;
    do_stop(code, ev);
    // Whatever do_stop decided, an error never returns to its raiser.
    error_nesting() = 0;
    throw s_restart_exception{0, static_cast<int>(code)};
}

// The reports clean-ups queued while the error unwound to here, after the
// error's own.
void give_queued_reports() {
    std::vector<s_queued_report> reports;
    reports.swap(core_st().reports);
    for (const s_queued_report &r : reports) {
        evaluator_record *ev = r.ev ? r.ev : S_evaluator;
        if (!ev) {
            std::fprintf(stderr, "%s: %s\n", r.kind.c_str(), r.message.c_str());
            continue;
        }
        report_from_frame(r.kind.c_str(), r.message.c_str(), r.call, r.caller.c_str(), r.stream,
                          r.alloc_frame, ev);
    }
}

// Clears the compiled routine's name when the recovery is left.
struct subroutine_named {
    explicit subroutine_named(const char *name) { subroutine_name() = name; }
    ~subroutine_named() { subroutine_name() = nullptr; }
    subroutine_named(const subroutine_named &) = delete;
    subroutine_named &operator=(const subroutine_named &) = delete;
};

}  // namespace

void recover_raised(const s_raised_error &e) {
    evaluator_record *ev = e.ev ? e.ev : S_evaluator;
    if (e.kind == s_raised_error::termination) S_terminate(e.message.c_str());
    // The warnings of clean-ups the error passed on its way here come after
    // the recovery, as the clean-ups do.
    std::vector<s_queued_warning> later;
    auto &waiting = core_st().warnings;
    if (waiting.size() > e.warnings_before) {
        later.assign(std::make_move_iterator(waiting.begin() + static_cast<long>(e.warnings_before)),
                     std::make_move_iterator(waiting.end()));
        waiting.resize(e.warnings_before);
    }
    try {
        // The words the guards on the way restored, as the error found them.
        wrapper_report_scope wrapper(e.wrapper_frame, e.wrapper_ev);
        subroutine_named routine(e.subroutine);
        if (e.kind == s_raised_error::converted_warning && ev) warning_turned_error(e.check_before, ev);
        recover_in_frame(e.message.c_str(), e.call, e.alloc_frame, ev);
    } catch (const s_restart_exception &) {
        give_queued_reports();
        for (s_queued_warning &w : later) waiting.push_back(std::move(w));
        if (ev && !later.empty()) give_queued_warnings(ev);
        throw;
    }
}

extern "C" {

S_EXPORT void S_terminate(const char *message) {
    if (terminating) std::_Exit(1);
    terminating = 1;
    error_nesting()++;
    evaluator_record *ev = S_evaluator;
    if (S_newio_stderr) S_newio_fflush(S_newio_stderr);
    if (message && *message) {
        std::fprintf(stderr, "Terminating S Session: %s\n", message);
        std::fflush(stderr);
    }
    if (audit_stream) S_newio_fflush(audit_stream);
    if (ev) {
        S_newio_fflush(err_stream(ev));
        S_newio_fflush(out_stream(ev));
    }
    if (ev && ev->options && ev->options->core_dump) {
        std::signal(SIGQUIT, SIG_DFL);
        std::raise(SIGQUIT);
    }
    end_session(1, ev);
}

S_EXPORT long S_incr_n_session_errors(void) { return ++session_errors; }

S_EXPORT void S_n_problems(long *errors, long *warnings) {
    if (errors) *errors = session_errors;
    if (warnings) *warnings = session_warnings;
}

S_EXPORT void S_report_problem_summary(S_newio_stream *stream) {
    S_newio_fprintf(stream, "There were %ld errors and %ld warnings in this session\n",
                    session_errors, session_warnings);
}

S_EXPORT int audit_print_buf(void) {
    evaluator_record *ev = S_evaluator;
    if (audit_stream && ev && ev->error_buf) S_newio_fprintf(audit_stream, "#~%s\n", ev->error_buf);
    return 0;
}

}  // extern "C"

void s_exit(int status, evaluator_record *ev) {
    if (exit_in_progress) {
        std::fputs("error encountered in exit()\n", stderr);
        S_terminate("error encountered in exit()");
    }
    exit_in_progress = 1;
    end_session(status, ev);
}

// ---- the last message ----

void get_last_message(char **text) {
    if (!text) return;
    evaluator_record *ev = S_evaluator;
    const char *source = ev && ev->message_buf && *ev->message_buf ? last_message_text.c_str() : "";
    *text = strdup(source);
}

void get_last_message2(char **text, int consumed) {
    evaluator_record *ev = S_evaluator;
    if (text) *text = strdup(ev && ev->message_buf ? ev->message_buf : "");
    if (ev) ev->message_consumed = consumed;
}

// ---- the last message in S ----

namespace {
bool true_value(s_object *x) {
    if (!x || x->length < 1) return false;
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT) return x->value.Long[0] == 1;
    if (x->mode == S_MODE_DOUBLE) return x->value.Double[0] != 0;
    return false;
}
}  // namespace

extern "C" {

S_EXPORT s_object *s_get_last_message2(s_object *message, s_object *strip, s_object *keep) {
    evaluator_record *ev = S_evaluator;
    error_buffers_init(ev);
    if (message && message->mode != S_MODE_CHAR && message->mode != S_MODE_NULL)
        s_error(ev, "Can't interpret message argument as a character string");
    std::string fresh = message && message->mode == S_MODE_CHAR && message->length > 0 &&
                                message->value.String[0]
                            ? message->value.String[0]
                            : "";
    bool keeping = true_value(keep);
    std::string result = keeping || !ev->message_consumed ? ev->message_buf : "";
    if (!fresh.empty()) {
        std::string text = fresh + "\n";
        if (text.size() + 1 > ev->error_buf_length)
            set_error_buf_length(std::max(2 * ev->error_buf_length, text.size()) + 2, ev);
        std::memcpy(ev->message_buf, text.c_str(), text.size() + 1);
    }
    if (!keeping) ev->message_consumed = fresh.empty() ? 1 : 0;
    if (true_value(strip) && !result.empty() && result.back() == '\n') result.pop_back();
    s_object *value = alcvec(S_MODE_CHAR, 1, ev);
    value->value.String[0] = c_s_cpy(result.c_str(), ev);
    return value;
}

S_EXPORT s_object *s_get_last_message(s_object *message, s_object *strip) {
    return s_get_last_message2(message, strip, nullptr);
}

S_EXPORT s_object *s_do_terminate(s_object *message) {
    const char *text = message && message->mode == S_MODE_CHAR && message->length > 0
                           ? message->value.String[0]
                           : nullptr;
    S_terminate(text);
}

}  // extern "C"


