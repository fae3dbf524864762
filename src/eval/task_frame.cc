// Opening and closing frame 1 for a task, and the pieces of a task inside
// the running one (eval/task_frame.h).
#include "eval/task_frame.h"

#include "classes/classes.h"
#include "eval/eval_state.h"
#include "storage/storage.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "db/db.h"
#include "eval/assign.h"
#include "eval/errors.h"
#include "eval/eval_frames.h"
#include "io/io.h"
#include "language/language.h"

#include <cstdlib>

// Opens and closes the evaluator state around one task, and runs further tasks inside an open one.
// eval_init empties the frame lists and error state and creates frame 1; eval_close prints the
// warnings, runs the exit work, clears the storage and marks the evaluator idle. The running field
// links the two: 0 is idle, 1 is an open task and 2 is a close in progress. Inner tasks borrow
// frame 1 through begin_inner_task and end_inner_task, and leave their value in last_value, stored
// in the session frame so that it outlives the task.
void eval_init(evaluator_record *ev) {
    unset_doing_error_message();
    // A second opening changes nothing in the running task.
    if (ev->running) {
        if (s_init_state)
            S_newio_fputs("Warning: eval initialized twice\n", ev->stderr_stream ? ev->stderr_stream : S_newio_stderr);
        return;
    }
    eval_init_clipboard(1);
    ev->running = 1;
    note_shared_names_change();  // a fresh frame 1
    // Only the lengths are reset; the vectors stay allocated for the new task.
    for (s_object *list : {ev->on_exit, ev->internal_exit_actions, ev->special_names, ev->fun_stack,
                           ev->f_args, ev->matched_names})
        if (list) list->length = 0;
    ev->restart_frame = 0;
    restart_clear = 0;
    ev->eval_depth = 0;
    clear_warnings(ev);
    ev->warnings = nullptr;
    error_nesting() = 0;
    stop_code = 0;
    // A message that has not been consumed yet is left in the buffer for whoever still wants it.
    if (ev->message_consumed) {
        if (ev->message_buf) ev->message_buf[0] = '\0';
        ev->message_consumed = 0;
    }
    ev->cur_frame = 0;
    // The division is whole, so the limit is 2816 bytes: 2815 / 256 is 10 and keeps the buffer,
    // 2816 / 256 is 11 and shrinks it.
    if (ev->error_buf_length / 256 > 10) {
        // A grown error buffer goes back to its first size.
        char *e = static_cast<char *>(std::realloc(ev->error_buf, 256));
        char *m = static_cast<char *>(std::realloc(ev->message_buf, 256));
        if (e) ev->error_buf = e;
        if (m) ev->message_buf = m;
        if (e && m) {
            ev->error_buf_length = 256;
            ev->error_buf[255] = ev->message_buf[255] = '\0';
        }
    }
    // Emptied first, so that the frame opened next becomes number 1.
    if (ev->Frames) ev->Frames->length = 0;
    new_frame(blt_in_empty(), S_void, nullptr, ev);
    init_assign(ev);
}

bool eval_close(long code, evaluator_record *ev) {
    // An interrupt after the commit point of this task's commit is dropped
    // when the close ends, however it ends.
    struct deferral {
        ~deferral() { release_deferred_interrupt(); }
    } release;
    unset_doing_error_message();
    if (ev->options && ev->options->check && ev->quick_frame) {
        const char *name = ev->quick_name && ev->quick_name->mode == TOK_NAME ? ev->quick_name->value.Char
                                                                              : "<no function name>";
        s_warning(ev, "failed to close a quick_call to %s in frame %ld before %s end to task", name,
                  ev->quick_frame, code ? "error" : "normal");
    }
    ev->quick_name = nullptr;
    ev->quick_frame = 0;
    ev->quick_call = nullptr;
    // Raises running to 2 while the close is at work. If an error during the close leads here
    // again, old is 2, so the second call sets running to 0 and returns false instead of closing
    // twice. A call while idle finds 0 and ends the same way.
    int old = ev->running++;
    if (old != 1) {
        ev->running = 0;
        // Only a normal end reports the bad call; with an error code already at hand, false is the
        // whole answer.
        if (code == 0) s_error(ev, "Internal error: bad call to eval_close");
        return false;
    }
    eval_init_clipboard(0);
    check_memory_limit(ev);  // while the task's storage is still held
    // After an error the pending data is not flushed and the warnings are not printed here. On a
    // normal end the waiting warnings are given first, so that the count and the printing include
    // them.
    if (code == 0) {
        flush_data(0, ev);
        give_queued_warnings(ev);
        if (queued_warning_count(ev) > 0) warn_message(ev);
    }
    // Remembered now because the exit work and the storage clearing below both depend on whether
    // frame 1 was active at this point.
    bool frame1 = frames_in_use(ev) >= 1 && frame_active(1, ev);
    if (frame1) set_frame(1, ev);
    lock_db_list(ev);
    s_unhashed_removeAll();
    data_clear(code, ev);
    unlock_db_list(ev);
    // Data was flushed before the exit actions ran, so a true result from frame_exit calls for
    // another flush.
    if (frame1 && frame_exit(1, ev)) flush_data(0, ev);
    clear_parse();
    if (frame1) {
        s_object *names = frame_list_entry(ev->special_names, 1);
        if (names && names->mode == S_MODE_CHAR && names->length > 0) frame_restore(1, 0, ev);
    }
    // Comes after the exit actions and the restoring of special names, which still use objects of
    // frame 1.
    clear_alloc(-2, ev);
    close_released_streams(ev);
    if (ev->Frames) ev->Frames->length = 0;
    ev->running = 0;
    note_shared_names_change();  // frame 1 is gone
    ev->cur_frame = 0;
    set_alloc(1, ev);
    return true;
}

// ---- tasks inside tasks ---------------------------------------------------------------

s_object *evaluate_task_body(s_object *expression, evaluator_record *ev) {
    // An expression vector is evaluated element by element and yields the last value; an empty one
    // yields S_void.
    if (expression && expression->mode == TOK_EXPRESSION) {
        s_object *value = S_void;
        for (long i = 0; i < expression->length; i++) value = eval(expression->value.tree[i], ev);
        return value;
    }
    return eval(expression, ev);
}

void keep_task_value(s_object *value, bool savewarns, evaluator_record *ev) {
    // S_void is a shared constant and must not be freed, so it is excluded here.
    if (ev->last_value && ev->last_value != S_void) {
        ev->last_value->frame = nullptr;
        try_to_free(ev->last_value, -1, ev->session_frame, ev);
    }
    if (!value || value == blt_in_NULL || value == S_void) {
        ev->last_value = S_void;
    } else {
        // Copies go into the session frame because the storage of the task's own frame is cleared
        // at the close. NULL and void need no copy and are kept as S_void.
        scoped_alloc_frame in_frame(ev->session_frame, ev);
        ev->last_value = copy_data(value, nullptr, ev);
        if (savewarns && ev->warnings) ev->warnings = copy_data(ev->warnings, nullptr, ev);
    }
}

bool is_quit_value(s_object *value, evaluator_record *ev) {
    if (!value || !value->Class || !s_quit_class()) return false;
    // The exact class is the quick case. Classes that extend it are looked up only if the quit
    // class has a positive number.
    if (value->Class == s_quit_class()) return true;
    return s_quit_class()->number > 0 && isObjectIndex(value, s_quit_class()->number, value->Class, ev) == 1;
}

void check_task_names(evaluator_record *ev) {
    if (ev->options && ev->options->check && global_name_table()) check_name_table(global_name_table(), ev);
}

inner_task begin_inner_task(bool savewarns, evaluator_record *ev) {
    if (!savewarns) eval_st().top_level_counter++;
    // The current frame and visible are saved before the switch to frame 1, so that end_inner_task
    // can put them back.
    inner_task task{ev->cur_frame, ev->visible};
    if (ev->cur_frame != 1) set_frame(1, ev);
    return task;
}

void end_inner_task(const inner_task &task, s_object *value, bool savewarns, evaluator_record *ev) {
    ev->visible = task.visible;
    keep_task_value(value, savewarns, ev);
    if (is_quit_value(value, ev)) ev->quit_flag = 1;
    flush_data(0, ev);
    // The task may have closed frames, so the saved number is used only if it still names one in
    // use.
    if (ev->cur_frame != task.frame && task.frame >= 1 && task.frame <= frames_in_use(ev)) set_frame(task.frame, ev);
}

void task_succeeded(evaluator_record *ev) {
    check_task_names(ev);
    ev->errors_in_a_row = 20;
}

void run_inner_task(s_object *expression, evaluator_record *ev) {
    run_inner_task_body([&] { return evaluate_task_body(expression, ev); }, false, ev);
    // Not reached if the evaluation leaves by an error.
    task_succeeded(ev);
}
