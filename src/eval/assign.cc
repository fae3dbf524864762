// Assignment: the evaluator's branches of <-, = and <<- (which object is
// replaced, where it comes from, whether the assignment is permanent, what
// the value is), assign_obj with the pending-assignment table of the task,
// and S_assign behind assign().
#include "eval/assign.h"

#include <cstring>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "eval/old_dispatch.h"
#include "core/core.h"
#include "db/db.h"
#include "eval/argvalues.h"
#include "eval/direct_ops.h"
#include "eval/dispatch.h"
#include "eval/errors.h"
#include "eval/eval.h"
#include "eval/eval_frames.h"
#include "eval/eval_internal.h"
#include "eval/replace.h"
#include "storage/storage.h"

namespace {

// Enters a pending assignment, or with unset_variable a pending removal.
void set_perm_assign(s_object *name, s_object *value, evaluator_record *ev);

}  // namespace

namespace {

int reset_for_perm_assign = 0;
s_object *super_assign_template = nullptr;  // `<<-`(x, value), permanent

constexpr long PERM_TABLE_NAMES = 50;

s_object *template_call(evaluator_record *ev) {
    if (!super_assign_template) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        s_object *elements[3] = {name_object("<<-", ev), name_object("x", ev), name_object("value", ev)};
        super_assign_template = new_node(TOK_CALL, 3, elements, ev);
        set_perm_ref(super_assign_template, cons_frame, ev);
    }
    return super_assign_template;
}

// The old-style "<<-" method of the value's class, when there is one.
s_object *old_style_perm_assign(s_object *name, s_object *value, evaluator_record *ev) {
    s_object *x = name_object(name->value.Char, ev);
    x->name = make_name("x", ev)->value.Char;
    s_object *v = header_copy(value, ev);
    v->name = make_name("value", ev)->value.Char;
    s_object *elements[2] = {x, v};
    s_object *list = new_node(S_MODE_LIST, 2, elements, ev);
    s_object *call = template_call(ev);
    s_object *method_call = nullptr;
    s_object *method = class_op(nullptr, "<<-", call, list, &method_call, 0, ev);
    if (!method) return nullptr;
    if (ev->cur_frame != 1) set_frame(1, ev);
    set_precious(list, ev->cur_frame_obj, ev);
    return call_method(call, method, list, 0, ev);
}

bool is_target_name(const s_object *x) {
    return x && (x->mode == TOK_NAME || (x->mode == S_MODE_CHAR && x->length == 1));
}

s_object *target_name(s_object *x, evaluator_record *ev) {
    return make_name(x->mode == TOK_NAME ? x->value.Char : x->value.String[0], ev);
}

}  // namespace

// ---- the pending table ------------------------------------------------------------------

void init_assign(evaluator_record *ev) {
    if (!ev->perm_assign_table)
        ev->perm_assign_table = name_table_alloc(PERM_TABLE_NAMES, 1.5, CONSTANT_FRAME, ev);
    else
        name_table_clear(ev->perm_assign_table);
}

void init_assignCleanup(evaluator_record *ev) {
    if (ev && ev->perm_assign_table) name_tableDelete(ev->perm_assign_table, ev);
    if (ev) ev->perm_assign_table = nullptr;
}

namespace {
void set_perm_assign(s_object *name, s_object *value, evaluator_record *ev) {
    if (!ev->perm_assign_table)
        s_error(ev, "trying to do perm. assign with no table (outside evaluator?)");
    name = make_name(name->value.Char, ev);
    name_enter(name, ev->perm_assign_table, -1, reinterpret_cast<long>(value), ev);
}
}  // namespace

s_object *get_from_asgn_table(s_object *name, evaluator_record *ev) { return pending_assignment(name, ev); }

int was_set_for_perm_assign(s_object *name, evaluator_record *ev) {
    name_table *t = ev->perm_assign_table;
    long v = t ? name_lookup(name, t, nullptr) : 0;
    return v && reinterpret_cast<s_object *>(v) != unset_variable();
}

bool top_replacement_permanent(s_object *name, evaluator_record *ev) {
    return reset_for_perm_assign && !was_set_for_perm_assign(name, ev);
}

// ---- assign_obj ---------------------------------------------------------------------------

s_object *assign_obj(s_object *name, s_object *value, s_object *old, int permanent,
                     evaluator_record *ev) {
    if (!value) return nullptr;
    if (s_check_on(ev)) {
        check_this_arena("before assign_obj", permanent ? 1 : ev->alloc_frame, ev);
        Sanity(value, "object to assign to database", ev);
    }
    long target;
    if (permanent) {
        if (!has_plain_class(value, ev) && value->mode != TOK_FUNCTION)
            if (s_object *r = old_style_perm_assign(name, value, ev)) return r;
        // Refused now rather than at the commit, when the task has gone on.
        check_pending_assign(name->value.Char, value, ev);
        std::optional<scoped_alloc_frame> in_session;
        if (ev->cur_frame >= 2) {
            switch_alloc_frame(in_session, 1, ev);
            value = db_move_value(s_header_for_object(value, nullptr, ev), frame_object_of(1, ev), ev);
            name = make_name(name->value.Char, ev);
        }
        set_perm_assign(name, value, ev);
        target = 1;
    } else {
        target = ev->cur_frame;
    }
    s_object *stored;
    s_object *fo = frame_object_of(target, ev);
    if (value == old && target != 1 && fo && fo->Class != s_replace_class()) {
        value->Type = S_TYPE_REFERENCE;
        stored = value;
    } else {
        stored = set_in_frame(target, value, name, ev);
    }
    if (permanent && ev->options && ev->options->immediate) {
        flush_data(0, ev);
        name_table *t = frame_names(1, ev);
        long slot = t ? name_lookup(name, t, nullptr) : 0;
        s_object *fo1 = frame_object_of(1, ev);
        if (slot >= 1 && fo1 && slot <= fo1->length) fo1->value.tree[slot - 1] = unset_variable();
    }
    if (s_check_on(ev)) check_this_arena("after assign_obj", ev->alloc_frame, ev);
    return stored;
}

// ---- the evaluator's branches ---------------------------------------------------------------

namespace {

// name <- v in frame f (permanent at the top level).
s_object *assign_name(s_object *t, s_object *v, s_object *value_expr, long f, evaluator_record *ev) {
    // A temporary whose words the frame's slot took is garbage now.
    bool temporary = !v->frame && v != value_expr;
    s_object *stored = f == 1 ? assign_obj(t, v, nullptr, 1, ev) : set_in_frame(f, v, t, ev);
    if (temporary && stored && stored != v) free_header(v, ev);
    return stored;
}

}  // namespace

void release_own_value(s_object *v, long f, evaluator_record *ev) {
    // The replacement stored headers of its own (it never stores the one
    // it is handed): v is held by nothing but this road, which bound it to
    // the frame for its count.  A block still counted elsewhere (stored in
    // the object, the binding it came from, a constant) stays; one counted
    // by nothing goes with it.
    if (v->Type == S_TYPE_FREED || (v->frame && v->frame != ev->cur_frame_obj)) return;
    if (get_ref_count(v, ev) != 0) {
        free_header(v, ev);
    } else {
        v->frame = nullptr;
        try_to_free(v, 1, f, ev);
    }
}

s_object *direct_assign(s_object *node, evaluator_record *ev) {
    s_object *t = node->length == 2 ? node->value.tree[0] : nullptr;
    s_object *value_expr = t ? node->value.tree[1] : nullptr;
    long f = ev->cur_frame;
    if (!t || t->mode != TOK_NAME || f == 1 || !value_expr || value_expr->mode != TOK_CALL)
        return nullptr;
    // An operator on two scalars: no call, and no new value when the
    // name's own can take the number.
    direct_value direct;
    if (!direct_op(value_expr, &direct, ev)) return nullptr;
    if (direct.object) return assign_name(t, direct.object, value_expr, f, ev);
    if (s_object *stored = direct_store_in_place(t, direct, ev)) return stored;
    return assign_name(t, direct_op_vector(direct, ev), value_expr, f, ev);
}

s_object *eval_assign(s_object *node, evaluator_record *ev, bool dropped) {
    if (s_object *stored = direct_assign(node, ev)) return stored;
    long f = ev->cur_frame;
    bool top = f == 1;
    if (element_assignment_shape(node))
        if (s_object *r = assign_one_element(node, ev, dropped)) return r;
    s_object *t = replacement_call(node, ev);
    s_object *value_expr = element_at(node, 1);
    if (t->mode == TOK_NAME)
        return assign_name(t, is_code(value_expr) ? Eval(value_expr, f, ev) : value_expr, value_expr, f, ev);
    if (t->mode == TOK_EXPRESSION) return eval_nested_replacement(t, node, top, ev);

    long kind = replace_kind(t, ev);
    s_object *v = Eval(value_expr, f, ev);
    int permanent = 1;
    s_object *name, *old;
    if (kind < FIRST_OBJECTLESS_KIND) {
        if (t->length < 2) s_error(ev, "Invalid replacement: length %ld", static_cast<long>(t->length));
        s_object *o = t->value.tree[1];
        Eval(o, f, ev);  // forces a lazy argument of that name
        if (!is_target_name(o)) s_error_call(t, ev, "Invalid replacement expression");
        name = target_name(o, ev);
        permanent = 0;
        old = find_local(name, nullptr, ev);
        if (old && top && top_replacement_permanent(name, ev)) permanent = 1;
        if (!old && top) {
            permanent = 1;
            old = find_in_search_db(name->value.Char, 0, ev);
            if (old) old = set_in_frame(1, old, name, ev);
        }
        if (!old) s_error(ev, "object \"%s\" must be assigned locally before replacement", name->value.Char);
    } else {
        name = Empty_name;
        old = blt_in_NULL;
    }
    // v is this assignment's own from here on: a header made here for a
    // bound value, or the temporary the value's evaluation made.
    if (v->frame) v = s_header_for_object(v, nullptr, ev);
    incr_ref_count(v, 1, ev->cur_frame_obj, ev);
    s_object *replaced = do_replace(node, old, t, permanent, &v, name, kind, ev);
    if (kind < FIRST_OBJECTLESS_KIND) assign_obj(name, replaced, old, permanent, ev);
    decr_ref_count(v, 1, nullptr, ev);
    if (t != element_at(node, 0)) {
        decr_ref_count(t, 0, ev->cur_frame_obj, ev);
        if (t->Type != S_TYPE_FREED) free_header(t, ev);
    }
    if (dropped && replaced != v) {
        release_own_value(v, f, ev);
        return S_void;
    }
    return v;
}

s_object *eval_super_assign(s_object *node, evaluator_record *ev) {
    s_object *t = replacement_call(node, ev);
    if (t->mode != TOK_NAME) s_error(ev, "\"<<-\" not allowed in replacements: see ?\"<<-\"");
    s_object *value_expr = element_at(node, 1);
    s_object *v = is_code(value_expr) ? Eval(value_expr, ev->cur_frame, ev) : value_expr;
    s_object *copy;
    {
        scoped_alloc_frame in_top(1, ev);
        copy = copy_data(v, ev->cur_frame_obj, ev);
    }
    set_perm_ref(copy, copy->frame, ev);
    return assign_obj(t, copy, nullptr, 1, ev);
}

// ---- assign() -------------------------------------------------------------------------------

extern "C" S_EXPORT s_object *S_assign(s_object *call, s_object *arglist, evaluator_record *ev) {
    // Arguments not supplied reach the routine as missing leaves.
    long n = arglist->length;
    while (n > 0 && !is_real_value(arglist->value.tree[n - 1])) n--;
    s_object *what = element_at(arglist, 0);
    const char *text = what && what->mode == S_MODE_CHAR && what->length > 0 ? what->value.String[0] : "";
    if (!text || !*text) s_error_call(call, ev, "Empty object name");
    s_object *name = make_name(text, ev);
    s_object *value = element_at(arglist, 1);
    if (n < 3) {
        // The frame that called assign: the current one when the routine
        // runs by the quick road, else the parent of the wrapper's frame.
        long here = ev->cur_frame;
        long target = caller_frame(ev);
        set_frame(target, ev);
        assign_obj(name, value, nullptr, target == 1, ev);
        set_frame(here, ev);
        return blt_in_NULL;
    }
    long f = long_value(element_at(arglist, 2), call, ev);
    if (f != 0) {
        if (f < 0) s_error(ev, "A negative frame (%ld) meaningless for assignemnt", f);
        if (f > ev->alloc_frame)
            s_error(ev, "Frame %ld for assignment doesn't exist; only 1 to %ld", f, ev->alloc_frame);
        if (!frame_active(f, ev)) s_error(ev, "Frame %ld is not an active evaluation frame ", f);
        if (!ok_frame(value, f, ev)) {
            scoped_alloc_frame in_target(f, ev);
            value = copy_data(value, nullptr, ev);
        }
        set_in_frame(f, value, name, ev);
        return blt_in_NULL;
    }
    long code = n >= 4 ? long_value(element_at(arglist, 3), call, ev) : 0;
    long db;
    if (code == 0) db = ev->session_db;
    else if (code == 1) db = ev->session_meta_db;
    else if (code == 2) s_error(ev, "No help meta-data in frame 0");
    else s_error(ev, "Invalid code for frame 0's meta-data: %ld", code);
    db_list_lock held(ev);
    db_put_data(text, db, value, ev);
    return blt_in_NULL;
}

extern "C" S_EXPORT void s_set_reset_for_perm_assign(int *value) {
    int old = reset_for_perm_assign;
    if (*value >= 0) reset_for_perm_assign = *value;
    *value = old;
}
