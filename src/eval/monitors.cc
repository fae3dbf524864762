// The event loop's monitors as the evaluator keeps and runs them (eval/monitors.h).
#include "eval/monitors.h"

#include "core/evaluator.h"
#include "eval/errors.h"
#include "eval/task_frame.h"
#include "io/io_state.h"
#include "platform/platform.h"

#include <algorithm>

long monitor_clock_ms(evaluator_record *ev) {
    eval_state &st = eval_st();
    long now = QvTimes(nullptr);
    if (st.monitor_clock == 0 && !st.monitors.empty())
        s_warning(ev, "internal botch: clock should have been set before any monitors");
    st.monitor_clock = now;
    return now;
}

// Recomputes the flag from the table itself, so each change of the table here ends with this call;
// without it the flag would keep its old answer.
void note_monitors() {
    eval_st().monitors_waiting = !eval_st().monitors.empty();
    note_monitors_set(eval_st().monitors_waiting);
}

// Goes in before the first entry due at the same time or later, which keeps the table sorted: with
// entries due at 10, 20 and 20, a new one due at 20 lands at index 1, ahead of its equals.
void insert_monitor(const event_monitor &m) {
    std::vector<event_monitor> &monitors = eval_st().monitors;
    auto it = std::find_if(monitors.begin(), monitors.end(), [&](const event_monitor &o) { return o.due >= m.due; });
    monitors.insert(it, m);
    note_monitors();
}

s_object *start_due_monitor(long *serial, evaluator_record *ev) {
    eval_state &st = eval_st();
    if (st.running_monitor != -1) return nullptr;
    if (io_st().session.current_serving && !io_st().session.sub_event) return nullptr;
    if (st.monitors.empty()) return nullptr;
    long now = monitor_clock_ms(ev);
    // The table is sorted, so when the front entry is not due yet, no later one is either.
    event_monitor &first = st.monitors.front();
    if (first.due > now) return nullptr;
    // Zero marks the entry as started and keeps it at the front; end_running_monitor tests for
    // this same zero.
    first.due = 0;
    st.running_monitor = *serial = first.serial;
    return first.call;
}

// The serial is the one saved before the task, since the end of every
// task clears the running one.
bool end_running_monitor(long serial, s_object **end, evaluator_record *) {
    eval_state &st = eval_st();
    st.running_monitor = -1;
    *end = nullptr;
    auto it = std::find_if(st.monitors.begin(), st.monitors.end(), [&](const event_monitor &m) { return m.serial == serial; });
    // An entry that is gone, or whose due time is no longer 0, was dropped or changed since its
    // start: it is not erased, and *end stays null.
    if (it == st.monitors.end() || it->due != 0) return false;
    *end = it->end;
    st.monitors.erase(it);
    note_monitors();
    return true;
}

[[gnu::noinline, gnu::cold]] int run_due_monitor(evaluator_record *ev) {
    if (!ev->running) return 0;  // between tasks the session's loop runs it
    return run_due_monitor([&](s_object *task, long) { run_inner_task(task, ev); }, ev);
}
