// The event loop: readers and monitors.
//
// Readers are parallel arrays indexed by reader number, standard input
// first; the read mask holds the descriptors of every reader that has one.
// The monitors are the evaluator's table (eval/monitors.h), which the
// session sets, resets and drops and the loop polls between tasks.
#include "session/events.h"

#include "core/evaluator.h"
#include "core/core.h"
#include "eval/eval.h"
#include "session/audit.h"
#include "session/session_end.h"
#include "session/session_init.h"
#include "session/session_neighbours.h"
#include "session/session_state.h"
#include "session/signals.h"
#include "session/task.h"
#include "io/io.h"
#include "io/io_state.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Serving a reader: the marks of the reader served are reset however the
// task ends.
struct serving_scope {
    serving_scope() { io_st().session.current_serving = true; }
    ~serving_scope() {
        io_st().session.current_fd = -1;
        io_st().session.current_serving = false;
    }
};

bool buffered(const task_reader &r) {
    s_connection *c = r.connection;
    if (!c) return false;
    if (c->back_count > 0) return true;
    // The engine stream's read-ahead counts as input too.
    return c->read_stream && !is_clip_stream(c->read_stream) && S_newio_read_ahead(c->read_stream) > 0;
}

void run_end_expression(s_object *end, evaluator_record *ev) {
    if (end && end->length >= 1) do_task(end, ev);
}

double seconds_of(s_object *x, evaluator_record *ev) {
    double s = double_value(x, ev);
    if (s < 0) s_error(ev, "Negative waiting time (%lg) meaningless", s);
    return s;
}

long int_arg(s_object *x) {
    if (!x || x->length < 1) return 0;
    if (x->mode == S_MODE_INT || x->mode == S_MODE_LGL) return x->value.Long[0];
    if (x->mode == S_MODE_DOUBLE) return static_cast<long>(x->value.Double[0]);
    return 0;
}

s_object *logical(bool v) { return v ? blt_in_TRUE : blt_in_FALSE; }

s_object *integer(long v, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_INT, 1, ev);
    x->value.Long[0] = static_cast<int32_t>(v);
    return x;
}

// ---- the loop --------------------------------------------------------------------------

// The engine's select: -1 for a null timeout; otherwise waits for input
// on the masked descriptors, or sleeps without a mask.
int s_select(int, fd_set *read_mask_in, fd_set *, fd_set *, struct timeval *timeout) {
    if (!timeout) return -1;
    if (read_mask_in) return Win32ReadSelect(read_mask_in, timeout->tv_sec, timeout->tv_usec);
    return Win32Sleep(timeout->tv_sec, timeout->tv_usec);
}

void run_reader(long index, evaluator_record *ev) {
    io_state &rd = io_st();
    if (index < 0 || index >= static_cast<long>(rd.readers.size())) return;
    task_reader r = rd.readers[static_cast<size_t>(index)];
    rd.session.current_fd = r.fd;
    rd.last_served = index;
    rd.session.served_once = false;
    serving_scope scope;
    if (r.connection && (r.connection->open_flags & CON_NONBLOCK)) con_get_all(r.connection, 0, ev);
    do_reader_task(r.function, r.connection, r.argument, ev);
    if (ev->quit_flag) do_quit(r.connection, ev);
}

int check_event_body(struct timeval *timeout, evaluator_record *ev) {
    session_state &st = session_st();
    io_state &rd = io_st();
    if (check_monitor(ev)) {
        st.loop_errors = 20;
        return 1;
    }
    if (io_st().session.current_serving) return 0;
    bool any_buffered = false;
    size_t n = rd.readers.size();
    for (size_t k = 0; k < n; k++) {
        size_t i = (static_cast<size_t>(rd.last_served + 1) + k) % n;
        task_reader &r = rd.readers[i];
        if (buffered(r)) any_buffered = true;
        if (r.connection && r.connection->state == CON_STATE_WRITE && !ok_for_read(r.connection, 0, 0, ev))
            con_err(r.connection, "task reader no longer readable");
    }
    fd_set mask = reader_mask();
    timeval zero = {0, 0};
    timeval t = timeout && !any_buffered ? *timeout : zero;
    int ready = s_select(rd.highest_fd, &mask, nullptr, nullptr, &t);
    if (S_process.pending_signal) {
        process_signal(ev);
        return 1;
    }
    if (ready == 0 && !any_buffered) return 0;
    if (ready < 0) {
        if (errno == EINTR) return 0;
        s_error(ev, "Problem in testing for input ready: %s", std::strerror(errno));
    }
    long found = -1;
    n = rd.readers.size();
    for (size_t k = 0; k < n && found < 0; k++) {
        size_t i = (static_cast<size_t>(rd.last_served + 1) + k) % n;
        const task_reader &r = rd.readers[i];
        if (buffered(r) || (ready > 0 && r.fd >= 0 && FD_ISSET(r.fd, &mask))) found = static_cast<long>(i);
    }
    if (found < 0) s_error(ev, "internal botch in stored reader files");
    run_reader(found, ev);
    st.loop_errors = 20;
    return 1;
}

int check_event(struct timeval *timeout, evaluator_record *ev) {
    if (ev->running) return check_event_body(timeout, ev);
    // An error or signal with no task open is the loop's to take: its error
    // action and the prompt (an interrupt comes back as a return, an error
    // as an exception).
    idle_error_point point;
    try {
        int served = recovering([&] { return check_event_body(timeout, ev); });
        take_idle_error(ev);
        return served;
    } catch (const s_restart_exception &) {
        take_idle_error(ev);
        // A signal that ends the session does so here.
        end_session_if_signalled(ev);
        long before = session_st().loop_errors--;
        if (before < 0) S_terminate("Too many errors/signals in a row");
        return 1;
    }
}

}  // namespace

// Each turn of the loop is an end point of the session.
long next_event(evaluator_record *ev) {
    for (;;) {
        timeval t = io_st().session.event_timeout;
        if (ending_here(ev, [&] { return check_event(&t, ev); })) return 1;
    }
}

void set_event_timeout(double *t, evaluator_record *ev) {
    // The loop's wait is handed down: the I/O layer's wait for input uses it too.
    timeval &wait = io_st().session.event_timeout;
    if (!t) return;
    double value = *t;
    if (value < 0) s_error(ev, "event timeout negative (%g)", value);
    *t = wait.tv_sec + wait.tv_usec / 1e6;
    long micro = static_cast<long>(value);
    wait.tv_sec = micro / 1000000;
    wait.tv_usec = micro % 1000000;
}

void clear_events() {
    io_st().session.current_fd = -1;
    io_st().session.current_serving = false;
    eval_st().running_monitor = -1;
}

int standard_events_set() { return session_st().standard_events; }

int setup_standard_events(evaluator_record *ev) {
    if (ev->stdin_connection) prompt_for_lex(ev->stdin_connection, ev);
    int result = 0;
    bool reloaded = session_st().command_line.has_reload;
    if (reloaded) reload_tasks(ev);
    // A reload asked for before the session's first reader was set leaves
    // nothing to wait for: standard input is read, as in a new session,
    // rather than the loop waiting for ever.
    if (!reloaded || (reader_count() == 0 && eval_st().monitors.empty()))
        result = set_reader(nullptr, nullptr, nullptr, nullptr, ev);
    session_st().standard_events = 1;
    return result;
}

// ---- readers -------------------------------------------------------------------------

extern "C" {

S_EXPORT s_object *set_s_reader(s_object *connection, s_object *function, s_object *end,
                                s_object *argument) {
    evaluator_record *ev = S_evaluator;
    if (!function || !function_and_body(function, nullptr, nullptr, nullptr, ev))
        s_error(ev, "reader should be a function");
    int opened = 0;
    s_connection *record = object_to_connection(connection, CON_READ, &opened, ev);
    int tag = set_reader(record, function, end && end->length >= 1 ? end : nullptr, argument, ev);
    return integer(tag, ev);
}

S_EXPORT s_object *get_s_reader(s_object *i) {
    evaluator_record *ev = S_evaluator;
    long k = int_arg(i);
    s_object *value = alcvec(S_MODE_LIST, 3, ev);
    if (k < 1 || k > reader_count()) {
        for (int j = 0; j < 3; j++) value->value.tree[j] = blt_in_NULL;
        return value;
    }
    const task_reader &r = io_st().readers[static_cast<size_t>(k - 1)];
    value->value.tree[0] = integer(r.connection ? r.connection->read_tag : 0, ev);
    value->value.tree[1] = r.connection ? connection_to_object(r.connection, ev) : blt_in_NULL;
    value->value.tree[2] = r.function ? r.function : blt_in_NULL;
    return value;
}

S_EXPORT s_object *s_get_max_reader(void) { return integer(reader_count(), S_evaluator); }

S_EXPORT s_object *s_is_task_reader(s_object *connection) {
    evaluator_record *ev = S_evaluator;
    s_connection record;
    as_s_connection(&record, connection, ev);
    s_connection *live = lookup_connection(&record, ev);
    return logical(live && is_task_reader(live->read_tag));
}

S_EXPORT s_object *drop_s_reader(s_object *x) {
    evaluator_record *ev = S_evaluator;
    s_object *r = nullptr;
    if (!x || x->length == 0) {
        r = drop_reader(-1, ev);
    } else if (x->mode == S_MODE_INT || x->mode == S_MODE_DOUBLE || x->mode == S_MODE_LGL) {
        bool na = (x->mode == S_MODE_DOUBLE) ? std::isnan(x->value.Double[0]) : x->value.Long[0] == S_NA_WORD;
        long tag = int_arg(x);
        if (na || tag < 1) s_error(ev, "numeric argument is not a positive integer, can't be a reader tag");
        r = drop_reader(static_cast<int>(tag), ev);
        if (!r) s_warning(ev, "%ld not a current tag for a task reader", tag);
    } else {
        if (!is_connection_object(x, ev)) s_error(ev, "can't interpret argument as index or as connection");
        s_connection record;
        as_s_connection(&record, x, ev);
        s_connection *live = lookup_connection(&record, ev);
        r = live ? drop_reader(live->read_tag, ev) : nullptr;
        if (!r) con_warn(live ? live : &record, "not a current reader connection");
    }
    return r ? r : blt_in_NULL;
}

}  // extern "C"

// ---- monitors ---------------------------------------------------------------------------

namespace {

long get_monitor_time(double seconds, evaluator_record *ev) {
    return monitor_clock_ms(ev) + static_cast<long>(seconds * 1000);
}

}  // namespace

long monitor_count() { return static_cast<long>(eval_st().monitors.size()); }

bool monitor_for_dump(long i, long *due, s_object **call, s_object **end) {
    if (i < 0 || i >= static_cast<long>(eval_st().monitors.size())) return false;
    const event_monitor &m = eval_st().monitors[static_cast<size_t>(i)];
    *due = m.due;
    *call = m.call;
    *end = m.end;
    return true;
}

void reload_monitor(long due, s_object *call, s_object *end, evaluator_record *ev) {
    long now = monitor_clock_ms(ev);
    // The waiting time a reset without argument reuses: what is left of it.
    s_object *wait = alcvec(S_MODE_DOUBLE, 1, ev);
    wait->value.Double[0] = due > now ? (due - now) / 1000.0 : 0.0;
    event_monitor m{due, call, keep_for_events(wait, ev), end, ++eval_st().monitor_serial};
    insert_monitor(m);
}

int check_monitor_due(evaluator_record *ev) {
    // The monitor's call and its end expression run as tasks of the
    // session between the user's tasks.
    return run_due_monitor([&](s_object *task, long) { do_task(task, ev); }, ev);
}

extern "C" {

S_EXPORT s_object *s_set_monitor(s_object *wait, s_object *function, s_object *end) {
    evaluator_record *ev = S_evaluator;
    double seconds = seconds_of(wait, ev);
    s_object *f = function;
    if (f && f->mode == S_MODE_CHAR && f->length > 0) f = make_name(f->value.String[0], ev);
    s_object *call;
    {
        scoped_alloc_frame in_constants(-2, ev);
        call = alcvec(TOK_CALL, 1, ev);
        call->value.tree[0] = copy_data(f, nullptr, ev);
        set_perm_ref(call, cons_frame, ev);
    }
    event_monitor m{get_monitor_time(seconds, ev), call, keep_for_events(wait, ev),
              end && end->length >= 1 ? keep_for_events(end, ev) : nullptr, ++eval_st().monitor_serial};
    insert_monitor(m);
    return integer(m.serial, ev);
}

S_EXPORT s_object *s_reset_monitor(s_object *wait) {
    eval_state &st = eval_st();
    evaluator_record *ev = S_evaluator;
    auto it = std::find_if(st.monitors.begin(), st.monitors.end(),
                           [&](const event_monitor &m) { return m.serial == st.running_monitor && m.due == 0; });
    if (st.running_monitor == -1 || it == st.monitors.end()) s_error(ev, "No valid monitor to reset");
    event_monitor m = *it;
    double seconds = seconds_of(wait && wait->length > 0 ? wait : m.wait, ev);
    st.monitors.erase(it);
    m.due = get_monitor_time(seconds, ev);
    insert_monitor(m);
    return blt_in_TRUE;
}

S_EXPORT s_object *s_drop_monitor(s_object *id) {
    eval_state &st = eval_st();
    evaluator_record *ev = S_evaluator;
    long serial = int_arg(id);
    if (serial > 0) {
        for (size_t k = st.monitors.size(); k-- > 0;) {
            if (st.monitors[k].serial != serial) continue;
            s_object *end = st.monitors[k].end;
            st.monitors.erase(st.monitors.begin() + static_cast<long>(k));
            note_monitors();
            run_end_expression(end, ev);
            return blt_in_TRUE;
        }
        return blt_in_FALSE;
    }
    long count = static_cast<long>(st.monitors.size());
    while (!st.monitors.empty()) {
        s_object *end = st.monitors.front().end;
        st.monitors.erase(st.monitors.begin());
        note_monitors();
        run_end_expression(end, ev);
    }
    st.running_monitor = -1;
    no_more_events_check();
    return integer(count, ev);
}

S_EXPORT s_object *s_next_event(void) {
    evaluator_record *ev = S_evaluator;
    ev->last_value = nullptr;
    next_event(ev);
    return ev->last_value ? ev->last_value : S_void;
}

S_EXPORT s_object *s_sub_event_monitor(s_object *value) {
    bool old = io_st().session.sub_event;
    if (value && value->length > 0 && (value->mode == S_MODE_LGL || value->mode == S_MODE_INT) &&
        value->value.Long[0] != S_NA_WORD)
        io_st().session.sub_event = value->value.Long[0] != 0;
    return logical(old);
}

S_EXPORT s_object *s_c_sleep(s_object *x) {
    evaluator_record *ev = S_evaluator;
    s_object *d = coevec(x, S_MODE_DOUBLE, 0, 0, ev);
    long n = d ? d->length : 0;
    if (n > 2) s_error(ev, "should give 1 number (seconds), or 2 (seconds, microseconds): got %ld", n);
    double parts[2] = {0, 0};
    for (long i = 0; i < n; i++) {
        double v = d->value.Double[i];
        if (std::isnan(v)) s_error(ev, "missing values not allowed");
        if (v < 0) s_error(ev, "negative values not allowed");
        parts[i] = std::floor(v + 0.5);
    }
    long seconds = static_cast<long>(parts[0]), micro = static_cast<long>(parts[1]);
    seconds += micro / 1000000;
    micro %= 1000000;
    timeval t = {seconds, micro};
    if (s_select(0, nullptr, nullptr, nullptr, &t) < 0) {
        s_warning(ev, "error return from select in sleep: %s", std::strerror(errno));
        return blt_in_FALSE;
    }
    return blt_in_TRUE;
}

S_EXPORT s_object *s_no_quit(s_object *value) {
    bool old = session_st().standard_events != 0;
    if (value && value->length > 0 && (value->mode == S_MODE_LGL || value->mode == S_MODE_INT) &&
        value->value.Long[0] != S_NA_WORD)
        session_st().standard_events = value->value.Long[0] != 0;
    return logical(old);
}

}  // extern "C"

// ---- clean-up and services --------------------------------------------------------------

void alloc_readersCleanup() {
    session_state &st = session_st();
    clear_readers();
    eval_st().monitors.clear();
    note_monitors();
    eval_st().running_monitor = -1;
    st.standard_events = 0;
}



// sleep(seconds) of S (the C library's name is not the engine's to take).
extern "C" S_EXPORT int S_sleep(long seconds) { return Win32Sleep(seconds, 0); }
