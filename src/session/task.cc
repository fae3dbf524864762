// Top-level tasks and auto-printing.
//
// A top-level task is do_task with an idle evaluator: it sets the task's
// restart point (a try/catch of s_restart_exception), opens frame 1, runs,
// keeps the value in .Last.value's session copy and closes the task.  A
// do_task while a task runs is nested: no restart point of its own (an
// error unwinds to the enclosing task), frame 1 stays open, and its
// pending assignments are committed at once.
#include "session/task.h"

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "session/appmode.h"
#include "eval/eval.h"
#include "session/audit.h"
#include "eval/eval_state.h"
#include "session/events.h"
#include "session/session_end.h"
#include "session/session_neighbours.h"
#include "session/signals.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"
#include "session/session_state.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

s_object *do_default_pgm(s_object *source, evaluator_record *ev);
s_object *do_standard_eval(s_object *expression, evaluator_record *ev);

// The task's restart point is the try block of do_task; task_restart only
// marks that one is set (it points at the state's marker_task).  The cached
// calls of the state are built once in the constant frame and kept.

s_object *name_of(const char *text, evaluator_record *ev) { return make_name(text, ev); }

s_object *permanent(s_object *x, evaluator_record *ev) {
    set_perm_ref(x, cons_frame, ev);
    return x;
}

// A call of a named function with the given argument objects (tagged when
// names[i] is non-null), built in the allocation frame.
s_object *build_call(const char *function, s_object *const *args, const char *const *tags, long n,
                     evaluator_record *ev) {
    s_object *call = alcvec(TOK_CALL, n + 1, ev);
    call->value.tree[0] = name_of(function, ev);
    for (long i = 0; i < n; i++) {
        s_object *a = args[i];
        if (tags && tags[i]) {
            a = duplicate_header(a, ev);
            a->name = name_of(tags[i], ev)->value.Char;
        }
        call->value.tree[i + 1] = a;
    }
    return call;
}

s_object *show_of_last_value(evaluator_record *ev) {
    s_object *arg = name_of(".Last.value", ev);
    return build_call("show", &arg, nullptr, 1, ev);
}

void make_cached_objects(evaluator_record *ev) {
    session_state &st = session_st();
    if (st.parse_call) return;
    scoped_alloc_frame in_constants(-2, ev);
    st.empty_source = alcvec(S_MODE_CHAR, 1, ev);
    st.empty_source->value.String[0] = c_s_cpy("", ev);
    permanent(st.empty_source, ev);
    st.parse_call = permanent(build_call("parse", nullptr, nullptr, 0, ev), ev);
    st.parse_args = alcvec(S_MODE_LIST, 5, ev);
    s_object *one = alcvec(S_MODE_INT, 1, ev);
    one->value.Long[0] = 1;
    st.parse_args->value.tree[0] = st.empty_source;
    st.parse_args->value.tree[1] = one;
    st.parse_args->value.tree[2] = blt_in_NULL;
    st.parse_args->value.tree[3] = blt_in_FALSE;
    st.parse_args->value.tree[4] = blt_in_FALSE;
    permanent(st.parse_args, ev);
    st.show_call = permanent(show_of_last_value(ev), ev);
    st.sub_show_call = permanent(show_of_last_value(ev), ev);
}

long mode_of(s_object *x, evaluator_record *ev) {
    if (!x) return S_MODE_MISSING;
    return mode_is_atomic(x->mode) ? x->mode : Data_mode(x, ev);
}

bool true_first(s_object *x) {
    if (!x || x->length < 1) return false;
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT) return x->value.Long[0] == 1;
    if (x->mode == S_MODE_DOUBLE) return x->value.Double[0] == 1;
    return false;
}

// The saved auto-print state, restored when the show call is unwound.
void restore_auto_print_state(evaluator_record *ev) {
    ev->options->error = static_cast<int32_t>(ev->saved_error_option);
    ev->interrupt_set = static_cast<int>(ev->saved_interrupt);
}

// An expression object of one element is that element; of several, a
// braced block of them; of none, nothing to evaluate (null).
s_object *single_expression(s_object *x, evaluator_record *ev) {
    if (!x || x->mode != TOK_EXPRESSION) return x;
    if (x->length == 1) return x->value.tree[0];
    if (x->length == 0) return nullptr;
    s_object *block = duplicate_header(x, ev);
    block->mode = TOK_LBRACE;
    block->Class = token_class(TOK_LBRACE, ev);
    return block;
}

s_object *evaluate_task(s_object *expression, evaluator_record *ev) {
    return expression ? evaluate_task_body(expression, ev) : do_default_pgm(nullptr, ev);
}

// The task's restart point while its body runs: the outer one is back
// however the body ends, before the failure is handled.
struct restart_point_scope {
    restart_point_scope(evaluator_record *ev, restart_point *point) : ev(ev), outer(ev->task_restart) {
        ev->task_restart = point;
    }
    ~restart_point_scope() { ev->task_restart = outer; }
    restart_point_scope(const restart_point_scope &) = delete;
    restart_point_scope &operator=(const restart_point_scope &) = delete;
    evaluator_record *ev;
    restart_point *outer;
};

long run_task(s_object *expression, bool savewarns, evaluator_record *ev) {
    session_state &st = session_st();
    bool top = ev->running == 0;
    if (top) {
        if (!savewarns) eval_st().top_level_counter++;
        st.task_number++;
        signal_reassert();
        S_eval_time(nullptr, nullptr);
    }
    s_object *value = nullptr;
    if (top) {
        st.marker_task = st.task_number;
        try {
            restart_point_scope restart(ev, reinterpret_cast<restart_point *>(&st.marker_task));
            // What no frame's restart point caught is recovered from here.
            recovering([&] {
                try {
                    eval_init(ev);
                    if (ev->cur_frame != 1) set_frame(1, ev);
                    value = evaluate_task(expression, ev);
                    keep_task_value(value, savewarns, ev);
                    if (is_quit_value(value, ev)) ev->quit_flag = 1;
                    close_task(0, ev);
                } catch (const std::bad_alloc &) {
                    // A standard container that could not grow: an S error of
                    // the task, raised once the native frames are gone.
                    ev->restart_frame = 0;
                    no_memory(ev);
                }
            });
        } catch (const s_restart_exception &e) {
            long code = e.code ? e.code : 1;
            close_task(code, ev);
            S_log_eval_time(st.task_number, "failed");
            long before = ev->errors_in_a_row--;
            if (before < 0) S_terminate("Too many errors in a row");
            if (st.wrapup) S_terminate("Error in wrapup expression");
            check_task_names(ev);
            end_session_if_signalled(ev);
            return code;
        }
        S_log_eval_time(st.task_number, "succeeded");
        end_session_if_signalled(ev);
    } else {
        // A task run inside another leaves the visibility of the value
        // being made there, and the frame, as they were.
        run_inner_task_body([&] { return evaluate_task(expression, ev); }, savewarns, ev);
    }
    if (!expression && !ev->quit_flag && ev->stdin_connection) prompt_for_lex(ev->stdin_connection, ev);
    task_succeeded(ev);
    return 0;
}

}  // namespace

// ---- tasks -----------------------------------------------------------------------------

// Every task is an end point of the session: an end asked for inside it is
// carried out once its native frames are gone.
long do_task(s_object *expression, evaluator_record *ev) {
    return ending_here(ev, [&] { return run_task(expression, false, ev); });
}
long do_task_savewarns(s_object *expression, evaluator_record *ev) {
    return ending_here(ev, [&] { return run_task(expression, true, ev); });
}

void set_wrapup(int on) { session_st().wrapup = on ? 1 : 0; }
long task_count() { return session_st().task_number; }

extern "C" S_EXPORT long S_get_top_level_counter(void) { return eval_st().top_level_counter; }
extern "C" S_EXPORT long S_increment_top_level_counter(void) { return ++eval_st().top_level_counter; }

void close_task(long code, evaluator_record *ev) {
    if (!eval_close(code, ev)) return;
    // The session's part of the close, once the evaluator's is done.
    CallWhileEvaluatingCallback();
    clear_events();
    if (reload_requested() && !reload_deferred()) dump_and_reload(ev);
}

// ---- the default program and auto-printing ------------------------------------------------

namespace {

s_object *do_default_pgm(s_object *source, evaluator_record *ev) {
    session_state &st = session_st();
    make_cached_objects(ev);
    st.parse_args->value.tree[0] = source ? source : st.empty_source;
    ev->internal_index = 0;
    s_object *parsed = S_parse(st.parse_call, st.parse_args, ev);
    st.parse_args->value.tree[0] = st.empty_source;
    if (parsed) set_in_frame(1, parsed, name_of(".Last.expr", ev), ev);
    return do_standard_eval(parsed, ev);
}

}  // namespace

int DoLastValueAndShouldShow(int kind, long mode, s_object *value, evaluator_record *ev) {
    int shown = shown_kind(mode, value, ev);
    if (!shown || kind == 3) return shown;
    if (kind == 2 && SGUI_isinstartupcode(1)) return 0;
    if (mode != TOK_NAME) assign_obj(name_of(".Last.value", ev), value, nullptr, 1, ev);
    if (!ev->visible) return 0;
    s_object *flag = find_local(name_of(".Auto.print", ev), nullptr, ev);
    return flag && true_first(flag) ? shown : 0;
}

namespace {

// The show is the library's generic: a function of the user's named show
// is for the user's own calls of it.
s_object *DoShouldShow(int how, s_object *expression, s_object *call, evaluator_record *ev) {
    if (how == 1) {
        s_object *fresh = build_call("show", &expression, nullptr, 1, ev);
        return eval_generic_call(fresh, ev);
    }
    if (!call) {
        make_cached_objects(ev);
        call = session_st().show_call;
    }
    return eval_generic_call(call, ev);
}

}  // namespace

namespace {

s_object *do_standard_eval(s_object *expression, evaluator_record *ev) {
    make_cached_objects(ev);
    long previous = ev->cur_frame;
    if (previous != 1) set_frame(1, ev);
    set_in_frame(1, blt_in_TRUE, name_of(".Auto.print", ev), ev);
    s_object *x = single_expression(expression, ev);
    if (x) {
        if (get_storage_frame(x, ev) > 1) x = move_data(x, 1, ev);
        long mode = mode_of(x, ev);
        ev->visible = 1;
        s_object *value = Eval(x, 1, ev);
        int how = value ? DoLastValueAndShouldShow(0, mode, value, ev) : 0;
        if (how) {
            ev->saved_error_option = ev->options->error;
            ev->saved_interrupt = ev->interrupt_set;
            add_error(restore_auto_print_state, ev);
            ev->interrupt_set = 0;
            if (!value->frame) incr_ref_count(value, 0, ev->cur_frame_obj, ev);
            DoShouldShow(how, how == 1 ? x : value, session_st().show_call, ev);
            ev->interrupt_set = static_cast<int>(ev->saved_interrupt);
            del_error(restore_auto_print_state, ev);
        }
    }
    if (previous != 1 && previous >= 1 && previous <= frames_in_use(ev)) set_frame(previous, ev);
    return S_void;
}

}  // namespace

s_object *do_sub_eval(s_object *expression, long frame, evaluator_record *ev) {
    make_cached_objects(ev);
    set_frame(frame, ev);
    set_in_frame(frame, blt_in_TRUE, name_of(".Auto.print", ev), ev);
    s_object *x = single_expression(expression, ev);
    if (!x) return S_void;
    incr_ref_count(x, 1, ev->cur_frame_obj, ev);
    long mode = mode_of(x, ev);
    ev->visible = 1;
    s_object *value = Eval(x, frame, ev);
    bool visible = ev->visible;
    set_frame(frame, ev);
    decr_ref_count(x, 1, nullptr, ev);
    if (!value || !shown_kind(mode, value, ev)) return value;
    if (mode != TOK_NAME) set_in_frame(frame, value, name_of(".Last.value", ev), ev);
    s_object *flag = find_local(name_of(".Auto.print", ev), nullptr, ev);
    if (visible && flag && true_first(flag)) {
        ev->saved_error_option = ev->options->error;
        ev->saved_interrupt = ev->interrupt_set;
        add_error(restore_auto_print_state, ev);
        ev->options->error = 0;
        ev->interrupt_set = 0;
        DoShouldShow(mode == TOK_NAME ? 1 : 2, mode == TOK_NAME ? x : value, session_st().sub_show_call, ev);
        restore_auto_print_state(ev);
        del_error(restore_auto_print_state, ev);
    }
    return value;
}

extern "C" S_EXPORT s_object *Default_pgm(s_object *, s_object *) {
    s_warning(S_evaluator, "Setting .Program is obsolete (the default program will be executed automatically)");
    return S_void;
}

// ---- reader tasks --------------------------------------------------------------------------

long do_reader_task(s_object *function, s_connection *con, s_object *argument, evaluator_record *ev) {
    set_alloc(1, ev);
    int c = get_char(con, ev);
    if (c == -1) {
        bool standard = ev->stdin_connection && con->read_tag == ev->stdin_connection->read_tag;
        do_quit(con, ev);
        if (standard) s_c_sink(nullptr, nullptr, ev);
        return 0;
    }
    unget_char(c, con, ev);
    s_object *task = nullptr;
    if (function && function_and_body(function, nullptr, nullptr, nullptr, ev)) {
        s_object *elements[2] = {function, argument ? argument : blt_in_NULL};
        task = alcvec(TOK_CALL, 2, ev);
        task->value.tree[0] = elements[0];
        task->value.tree[1] = elements[1];
    } else if (function) {
        task = function;
    }
    long r = do_task(task, ev);
    if (r == 0) {
        if (ev->quit_flag) do_quit(con, ev);
    } else if (!task && con->prompt_state != PROMPT_NEVER) {
        prompt_for_lex(con, ev);
    }
    return 0;
}

// ---- timing ----------------------------------------------------------------------------------

void S_eval_time(double *cpu, double *elapsed) {
    session_state &st = session_st();
    evaluator_record *ev = S_evaluator;
    s_object *t = S_clock(nullptr, nullptr, ev);
    if (!t || t->length < 3) {
        s_warning(ev, "Internal error in S_eval_time: time->length=%ld\n", t ? static_cast<long>(t->length) : 0L);
        return;
    }
    if (t->mode != S_MODE_DOUBLE) {
        s_warning(ev, "Internal error in S_eval_time: time->mode=%d\n", static_cast<int>(t->mode));
        return;
    }
    double c = t->value.Double[0] + t->value.Double[1], e = t->value.Double[2];
    double dc = st.timing_first ? c : c - st.last_cpu, de = st.timing_first ? e : e - st.last_elapsed;
    st.timing_first = false;
    st.last_cpu = c;
    st.last_elapsed = e;
    if (cpu) *cpu = dc;
    if (elapsed) *elapsed = de;
}

void S_log_eval_time(long n, const char *word) {
    if (!std::getenv("S_LOGFILE") && !s_verbose()) {
        S_eval_time(nullptr, nullptr);
        return;
    }
    double cpu = 0, elapsed = 0;
    S_eval_time(&cpu, &elapsed);
    char text[256];
    if (n >= 0)
        std::snprintf(text, sizeof text, "Task #%ld %s (Seconds = %g CPU, %g elapsed)", n, word, cpu, elapsed);
    else
        std::snprintf(text, sizeof text, "Task %s (Seconds = %g CPU, %g elapsed)", word, cpu, elapsed);
    S_write_log_line("Time", text);
}

// ---- the session's services of the error layer ---------------------------------------------

namespace {

void error_action_task(const char *message, long code, evaluator_record *ev) {
    set_alloc(1, ev);
    s_object *call = error_action_call(message, code, ev);
    if (!call) {
        ev->message_consumed = 0;
        return;
    }
    ev->message_consumed = 1;
    do_task(call, ev);
}

void reset_prompt(evaluator_record *ev) {
    if (!standard_events_set() || !ev->stdin_connection) return;
    Slexinit(ev);
    lex_set_last_token(0);
    // The report came after the prompt shown: the user needs it again.
    s_connection *in = ev->stdin_connection;
    if (in->prompt_state == PROMPT_PROMPTED) in->prompt_state = PROMPT_READY;
    prompt_for_lex(in, ev);
}

}  // namespace

idle_error_point::idle_error_point() { eval_st().idle_error_points++; }
idle_error_point::~idle_error_point() { eval_st().idle_error_points--; }

void take_idle_error(evaluator_record *ev) {
    long code = resume_idle_error(ev);
    if (!code) return;
    error_action_task(ev->message_buf, code, ev);
    give_idle_error_report(ev);
    reset_prompt(ev);
    end_idle_error(ev);
}

