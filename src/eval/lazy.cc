// Lazy arguments and local lookup: find_local, the one lookup of a name in
// the current frame, where an unevaluated slot becomes a value (an actual
// argument evaluated in the caller's frame, a default in the function's own
// frame, each at most once), and find_in_frame, the same in another frame.
#include "builtins/builtins.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

// The being_evaluated placeholder: a slot whose default is being evaluated.
s_object *being_evaluated(evaluator_record *ev) {
    s_object *h = New_vector(ev);
    h->mode = TOK_UNKNOWN;
    h->Class = token_class(TOK_UNKNOWN, ev);
    h->length = 0;
    h->nalloc = 0;
    h->value.Ptr = nullptr;
    h->frame = ev->cur_frame_obj;
    h->Type = S_TYPE_REFERENCE;
    return h;
}

bool absent_default(const s_object *d) { return !d || d == S_void || d->mode == TOK_MISSING; }

// The value an actual argument that is a name has in the frame it is
// evaluated in, when that frame holds it as a value: what evaluating the
// name there gives, without making that frame current.  Null when the name
// needs the evaluator: a name the built-in constants are tried for, a ".."
// name (frame_held_text), one the frame does not hold as a value (not
// there, a lazy slot, a default being evaluated), or while checks or the
// storage trace are on.  The steps are in two parts, for
// force_name_argument, which has tested the checks already:
// - the name is looked up in frames, and the storage trace is off;
[[gnu::always_inline]] inline bool frame_held_name(const s_object *e) {
    return frame_held_text(e->value.Char) && !trace_stream();
}
// - the value the frame holds (e: a name that passed frame_held_name).
[[gnu::always_inline]] inline s_object *held_value(s_object *e, long frame, evaluator_record *ev) {
    // A frame in use lies within the lists.
    if (frame < 1 || frame > ev->Frames->length || !frame_active_within(frame, ev)) return nullptr;
    s_object *fo = ev->Frames->value.tree[frame - 1];
    name_table *table = frame_names_within(frame, ev);
    long slot = table ? name_lookup(e, table, nullptr) : 0;
    if (slot < 1 || slot > fo->length) return nullptr;
    s_object *v = fo->value.tree[slot - 1];
    return v && v->mode != TOK_UNKNOWN ? v : nullptr;  // unset_variable is of mode unknown too
}

s_object *value_in_frame(s_object *e, long frame, evaluator_record *ev) {
    if (!e || e->mode != TOK_NAME || !frame_held_name(e) || s_check_on(ev)) return nullptr;
    return held_value(e, frame, ev);
}

}  // namespace

s_object *held_in_frame(s_object *e, long frame, evaluator_record *ev) {
    if (!frame_held_name(e)) return nullptr;
    s_object *v = held_value(e, frame, ev);
    return v && v != missing_arg() ? v : nullptr;
}

s_object *eval_lazily(s_object *e, long f, evaluator_record *ev) {
    int visible = ev->visible;
    s_object *v = Eval(e, f, ev);
    ev->visible = visible;
    return v;
}

s_object *argument_value(s_object *e, long parent, evaluator_record *ev) {
    if (s_object *v = value_in_frame(e, parent, ev)) return v;
    return eval_lazily(e, parent, ev);
}

s_object *caller_held_value(s_object *e, evaluator_record *ev) {
    if (!frame_held_name(e)) return nullptr;
    s_object *v = held_value(e, frame_parent_within(ev->cur_frame, ev), ev);
    return v && v != missing_arg() ? v : nullptr;
}

s_object *force_name_argument(long i, s_object *e, evaluator_record *ev) {
    // binds_in_place holds with the checks off only.
    if (e->mode != TOK_NAME || !binds_in_place(ev->cur_frame, ev->cur_frame_obj, i + 1, ev))
        return nullptr;
    // The current frame (binds_in_place: above 1) is in use: within the lists.
    s_object *v = caller_held_value(e, ev);
    return v ? bind_slot(ev->cur_frame_obj, i + 1, v, nullptr, ev) : nullptr;
}

s_object *force_argument_slot(long slot, evaluator_record *ev) {
    long f = ev->cur_frame;
    if (slot < 1 || slot > frame_int_entry(ev->arg_slots, f)) return nullptr;
    s_object *fargs = frame_list_entry(ev->f_args, f);
    if (!fargs || fargs->mode != S_MODE_LIST || slot > fargs->length) return nullptr;
    s_object *e = fargs->value.tree[slot - 1];
    if (!e || e == missing_arg() || e->mode != TOK_NAME) return nullptr;
    return force_name_argument(slot - 1, e, ev);
}

s_object *find_local(s_object *name, int *kind_out, evaluator_record *ev) {
    long f = ev->cur_frame;
    s_object *fo = ev->cur_frame_obj;
    name_table *table = frame_names(f, ev);
    if (!table) {
        if (!fo || fo->length == 0) return nullptr;
        table = make_frame_table(f, ev);
    }
    long slot = name_lookup(name, table, nullptr);
    ev->last_slot = slot;
    if (slot < 1) return nullptr;
    long i = slot - 1;
    s_object *v = i < fo->length ? fo->value.tree[i] : unset_variable();
    int kind = 0;
    s_object *e = nullptr;
    bool actual = false;
    if (i >= frame_int_entry(ev->arg_slots, f)) {
        if (v != unset_variable()) {
            if (kind_out) *kind_out = 0;
            return v;
        }
        // A ..N local not evaluated yet: its expression is in f_args.
        s_object *fargs = frame_list_entry(ev->f_args, f);
        const char *text = name->value.Char;
        if (text[0] == '.' && dot_number(text) > 0 && fargs && fargs->mode == S_MODE_LIST &&
            i < fargs->length) {
            e = fargs->value.tree[i];
            actual = true;
        } else {
            return nullptr;  // the local has been removed
        }
    } else {
        e = element_at(frame_list_entry(ev->f_args, f), i);
        if (!e) e = missing_arg();
        if (v == unset_variable()) {
            if (e == missing_arg()) {
                s_object *def = frame_function(f, ev);
                if (!def || def->length == 0 || def->mode != TOK_FUNCTION) return nullptr;
                s_object *d = element_at(def, i);
                kind = 2;
                if (!kind_out) {
                    if (absent_default(d))
                        s_error(ev, "Argument \"%s\" is missing, with no default", name->value.Char);
                    // The slot is marked so that the default cannot use itself.
                    fo->value.tree[i] = being_evaluated(ev);
                    v = set_in_frame(f, eval_lazily(d, f, ev), name, ev);
                } else {
                    v = absent_default(d) ? missing_arg() : d;
                    fo->value.tree[i] = being_evaluated(ev);
                }
            } else {
                actual = true;
            }
        } else if (v->mode == TOK_UNKNOWN) {
            if (kind_out && e == missing_arg())
                s_error(ev, "Recursive occurrence of default argument \"%s\"", name->value.Char);
        }
    }
    if (actual) {
        if (!kind_out) {
            // Bound in the slot found above, unless set_in_frame must see
            // it (a name beginning with '.' may be special).
            bool plain = name->value.Char[0] != '.';
            if (plain && e->mode == TOK_NAME)
                if (s_object *bound = force_name_argument(i, e, ev)) return bound;
            s_object *value = argument_value(e, frame_parent(f, ev), ev);
            if (plain && value != missing_arg() && binds_in_place(f, fo, slot, ev))
                return bind_slot(fo, slot, value, nullptr, ev);
            v = set_in_frame(f, value, name, ev);
        } else {
            v = e;
            kind = 1;
        }
    }
    if (kind_out) *kind_out = kind;
    return v;
}

s_object *find_in_frame(s_object *name, long frame_number, evaluator_record *ev) {
    long here = ev->cur_frame;
    if (frame_number == here) return find_local(name, nullptr, ev);
    set_frame(frame_number, ev);
    s_object *v = find_local(name, nullptr, ev);
    if (frame_active(here, ev)) set_frame(here, ev);
    return v;
}
