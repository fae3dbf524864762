// Frames made from lists (the local form of eval and the model-frame code),
// frame attributes kept as the components of a frame's local .Frame.attrs,
// the frame object with its attributes, and fix_frame_call, which makes a
// frame's recorded call name the function really running there.
#include <cstring>
#include <vector>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "storage/storage.h"

namespace {

s_object *attrs_name(evaluator_record *ev) { return make_name(".Frame.attrs", ev); }

// The local .Frame.attrs of frame f (none: null).
s_object *frame_attrs(long f, evaluator_record *ev) {
    long here = ev->cur_frame;
    if (here != f) set_frame(f, ev);
    s_object *attrs = find_local(attrs_name(ev), nullptr, ev);
    if (here != f && frame_active(here, ev)) set_frame(here, ev);
    return attrs;
}

// What frame f holds, as users see it: a new list of the frame's bound
// objects in slot order, each a fresh header named by the frame's name
// table.  Slots without a value (an argument not yet forced or missing, a
// removed local) and .Frame.attrs are left out, as in frame_object; the
// frame's own object is only read.
s_object *frame_contents(long f, evaluator_record *ev) {
    s_object *fo = frame_object_of(f, ev);
    long n = fo && fo->mode == S_MODE_LIST ? fo->length : 0;
    name_table *table = frame_names(f, ev);
    if (!table) table = frame_table(f, ev);
    std::vector<char *> names(static_cast<size_t>(n), nullptr);
    if (table && table->entries) {
        int32_t pos = 0;
        s_object *name = nullptr;
        long position = 0;
        while (name_table_walk(table, &pos, &name, &position, ev))
            if (position >= 1 && position <= n) names[static_cast<size_t>(position - 1)] = name->value.Char;
    }
    s_object *result = alcvec(S_MODE_LIST, n, ev);
    long stored = 0;
    for (long i = 0; i < n; i++) {
        s_object *obj = fo->value.tree[i];
        char *name = names[static_cast<size_t>(i)];
        if (!name || !obj || obj == unset_variable() || std::strcmp(name, ".Frame.attrs") == 0) continue;
        s_object *header = s_header_for_object(obj, nullptr, ev);
        header->name = name;
        result->value.tree[stored++] = header;
    }
    result->length = static_cast<int32_t>(stored);
    return result;
}

}  // namespace

long make_frame(s_object *list, evaluator_record *ev) {
    long mode = mode_is_atomic(list->mode) ? list->mode : Data_mode(list, ev);
    bool ok = mode == S_MODE_LIST || mode == S_MODE_STRUCTURE ||
              (is_language_mode(mode) && !is_leaf_language_mode(mode));
    if (!ok) s_error(ev, "can't make a frame from mode \"%s\"", token_name(mode, ev));
    long here = ev->cur_frame;
    set_precious(list, ev->cur_frame_obj, ev);
    s_object *call = frame_call_entry(here, ev);
    if (!call || call == blt_in_empty() || call == S_void || call->mode == S_MODE_NULL) {
        s_object *elements[1] = {name_object("make.frame", ev)};
        call = new_node(TOK_CALL, 1, elements, ev);
        set_precious(call, ev->cur_frame_obj, ev);
    }
    long f;
    if (list->mode == S_MODE_STRUCTURE) {
        s_object *attrs = S_get_attrs(list);
        s_object *data = ASlist(list);
        f = new_frame(data, call, nullptr, ev);
        if (attrs && attrs->length > 0) set_in_frame(f, attrs, attrs_name(ev), ev);
    } else {
        f = new_frame(list, call, nullptr, ev);
    }
    set_frame_arg_slots(f, 0, ev);
    set_frame(here, ev);
    return f;
}

s_object *frame_with_attrs(long f, evaluator_record *ev) {
    if (f < 1 || f > frames_in_use(ev) || !frame_active(f, ev)) return blt_in_empty();
    s_object *contents = frame_contents(f, ev);
    s_object *attrs = frame_attrs(f, ev);
    if (!attrs || !is_recursive_object(attrs)) return contents;
    s_object *x = alcvec(S_MODE_STRUCTURE, attrs->length + 1, ev);
    contents->name = make_name(".Data", ev)->value.Char;
    x->value.tree[0] = contents;
    for (long i = 0; i < attrs->length; i++) x->value.tree[i + 1] = attrs->value.tree[i];
    if (f > ev->cur_frame) x = move_data(x, f, ev);
    return x;
}

void fix_frame_call(long f, evaluator_record *ev) {
    s_object *call = frame_call_entry(f, ev);
    if (!call) {
        set_frame_list_entry(ev->calls, f, S_void);
        return;
    }
    if (call->mode != TOK_CALL || call->length < 1 || !is_name_object(call->value.tree[0])) return;
    const char *recorded = ev->fun_names && f <= ev->Frames->nalloc ? ev->fun_names[f] : nullptr;
    if (!recorded || !*recorded || std::strcmp(recorded, call->value.tree[0]->value.Char) == 0) return;
    s_object *copy;
    {
        scoped_alloc_frame in_top(1, ev);
        copy = copy_data(call, nullptr, ev);
        copy->value.tree[0] = name_object(recorded, ev);
        incr_ref_count(copy, 1, frame_object_of(1, ev), ev);
    }
    set_frame_list_entry(ev->calls, f, copy);
}

extern "C" S_EXPORT s_object *S_frame_attr(s_object *call, s_object *arglist, evaluator_record *ev) {
    long n = arglist ? arglist->length : 0;
    if (n < 2) s_error_call(call, ev, "frame.attr needs a name and a value");
    long f;
    s_object *second = n >= 3 ? arglist->value.tree[1] : nullptr;
    if (!second || second->length == 0)
        f = ev->quick_name && ev->quick_frame == ev->cur_frame ? ev->cur_frame
                                                                : frame_parent(ev->cur_frame, ev);
    else
        f = long_value(second, call, ev);
    long count = frames_in_use(ev);
    if (f < 1 || f > count) s_error(ev, "frame number (%ld) must be between 1 and %ld", f, count);
    s_object *value = arglist->value.tree[n - 1];
    long here = ev->cur_frame;
    set_frame(f, ev);
    s_object *attrs = find_local(attrs_name(ev), nullptr, ev);
    attrs = attrs ? copy_data(attrs, nullptr, ev) : alcvec(S_MODE_LIST, 0, ev);
    attrs = set_dollar(attrs, arglist->value.tree[0], value, ev);
    set_in_frame(f, attrs, attrs_name(ev), ev);
    set_frame(here, ev);
    return value;
}
