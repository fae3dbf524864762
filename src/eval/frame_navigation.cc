// Questions about frames (the call and function name of a frame, the data
// of a parent, whether an object is a frame's) and evaluation in a frame:
// eval, Eval_in_frame and the restoring of names at a frame's end.
#include "eval/eval_frames.h"

#include <cstring>
#include <vector>

#include "db/db.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "eval/task_frame.h"
#include "language/language.h"

// ---- questions about frames --------------------------------------------------------

s_object *cur_call(long f, evaluator_record *ev) { return frame_call_of(f, ev); }

const char *cur_fun_name(long f, int deparse, evaluator_record *ev) {
    if (f < 1) return nullptr;
    const char *name;
    if (ev->quick_name && ev->quick_frame == f)
        name = ev->quick_name->value.Char;
    else
        name = ev->fun_names && f <= ev->Frames->nalloc ? ev->fun_names[f] : frame_empty_text;
    if (!name || !*name) {
        if (f == 1) return frame_empty_text;
        s_object *call = frame_call_entry(f, ev);
        name = frame_empty_text;
        if (call && call->mode == TOK_CALL && call->length > 0) {
            s_object *fe = call->value.tree[0];
            if (fe && fe->mode == S_MODE_CHAR && fe->length > 0) name = fe->value.String[0];
            else if (is_name_object(fe)) name = fe->value.Char;
        }
    }
    if (name && std::strcmp(name, "stop") == 0) {
        long p = frame_parent(f, ev);
        if (p >= 1 && p < f) return cur_fun_name(p, deparse, ev);
    }
    static int deparsing = 0;
    if (deparse && !deparsing) {
        // Cleared also when the deparse raises, or no later name is deparsed.
        struct in_progress {
            in_progress() { deparsing = 1; }
            ~in_progress() { deparsing = 0; }
        } mark;
        fix_frame_call(f, ev);
        s_object *call = cur_call(f, ev);
        const char *text = call ? deparse_call_text(call, 1, ev) : nullptr;
        if (text) return text;
    }
    return name ? name : frame_empty_text;
}

// ---- evaluation in frames --------------------------------------------------------------

s_object *eval(s_object *expression, evaluator_record *ev) {
    if (!ev->running) {
        // An idle evaluator: a task context around the evaluation, when the
        // record allows one (the session's records do).  Its storage goes
        // when the task closes, so the value is kept in the session frame.
        if (!ev->idle_tasks) s_error_call(expression, ev, "called for an evaluation outside the S evaluator");
        eval_init(ev);
        s_object *v = eval(expression, ev);
        if (v) {
            scoped_alloc_frame in_session(ev->session_frame, ev);
            v = copy_data(v, nullptr, ev);
        }
        eval_close(0, ev);
        return v;
    }
    bool protect = expression && !expression->frame && has_counted_values(expression);
    long f = ev->cur_frame;
    s_object *fo = ev->cur_frame_obj;
    if (protect) incr_ref_count(expression, 1, fo, ev);
    s_object *v = Eval(expression, f, ev);
    if (protect) {
        // The value may be part of the expression (a constant): keep it.
        if (v) incr_ref_count(v, 1, fo, ev);
        decr_ref_count(expression, 1, nullptr, ev);
        if (v) decr_ref_count(v, 1, nullptr, ev);
    }
    return v;
}

s_object *Eval_in_frame(s_object *expression, long f, evaluator_record *ev) {
    s_object *v;
    long previous;
    {
        scoped_alloc_frame in_frame(f, ev);
        previous = in_frame.previous;
        s_object *fo = frame_object_of(f, ev);
        bool protect = expression && !expression->frame && has_counted_values(expression);
        if (protect) incr_ref_count(expression, 1, fo, ev);
        v = Eval(expression, f, ev);
        if (return_pending(f, ev)) {
            v = return_value_of(f, ev);
            set_return_value(f, S_void, ev);
        }
        if (protect) decr_ref_count(expression, 1, nullptr, ev);
    }
    if (v && f > previous && previous >= 1) v = move_data(v, f, ev);
    return v;
}

void frame_restore(long f, long g, evaluator_record *ev) {
    auto real_names = [](s_object *x) { return x && x->mode == S_MODE_CHAR && x->length > 0; };
    s_object *names_f = frame_list_entry(ev->special_names, f);
    s_object *names_g = g > 0 ? frame_list_entry(ev->special_names, g) : nullptr;
    if (!real_names(names_f)) return;
    std::vector<const char *> names;
    auto add = [&](s_object *list) {
        if (!real_names(list)) return;
        for (long i = 0; i < list->length; i++) {
            const char *t = list->value.String[i];
            bool seen = false;
            for (const char *n : names) seen = seen || std::strcmp(n, t) == 0;
            if (!seen) names.push_back(t);
        }
    };
    add(names_f);
    add(names_g);
    for (const char *text : names) {
        s_object *name = make_name(text, ev);
        if (g > 0 && !temp_C_assign(name)) continue;
        s_object *found = nullptr;
        long where = g;
        for (long h = g; h >= 1 && !found;) {
            if (frame_active(h, ev)) found = find_in_frame(name, h, ev);
            if (found) {
                where = h;
                break;
            }
            long p = frame_parent(h, ev);
            if (p >= h || !real_names(frame_list_entry(ev->special_names, p))) break;
            h = p;
        }
        bool from_db = false;
        if (!found) {
            found = find_data(name, 1, 0, ev);
            from_db = found != nullptr;
            where = g;
        }
        if (!found) s_error(ev, "Couldn't find \"%s\" to restore at end of frame %ld", text, f);
        check_assign(where, name, found, ev);
        if (from_db && g == 0) flush_data(0, ev);
    }
}
