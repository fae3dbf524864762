// Data-type tests, the search for calls in function definitions and the
// complex-warning switch.
#include "builtins/structure/type_tests.h"
#include "builtins/builtins_state.h"

#include <cstring>

#include "classes/classes.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "language/language.h"
#include "storage/storage_types.h"
#include "storage/storage.h"

namespace {

bool recursive_mode(long mode) {
    if (mode == S_MODE_LIST || mode == S_MODE_STRUCTURE) return true;
    if (mode >= TOK_FIRST && mode <= TOK_LAST) return !(token_info(mode) & TOKEN_IS_LEAF);
    return mode > TOK_LAST;
}

// The state of one S_find_calls search.
struct call_search {
    const char *name;
    bool listing, replacement;
    s_object *result;           // list (listing) or integer of length 1
    bool in_target = false;     // examining the call on the left of an assignment
    s_object *assignment = nullptr;
    evaluator_record *ev;

    void visit(s_object *x) {
        if (x && recursive_mode(x->mode)) examine(x);
    }
    void walk_elements(s_object *x, long from) {
        for (long i = from; i < x->length; i++) visit(x->value.tree[i]);
    }
    void examine(s_object *x) {
        switch (x->mode) {
        case TOK_ASSIGN:
        case TOK_SUPER_ASSIGN: {
            s_object *target = x->length > 0 ? x->value.tree[0] : nullptr;
            if (target && target->mode == TOK_DOTS_CALL && target->length > 0) target = target->value.tree[0];
            if (target && target->mode == TOK_CALL) {
                bool saved_flag = in_target;
                s_object *saved_assignment = assignment;
                in_target = true;
                assignment = x;
                examine(target);
                in_target = saved_flag;
                assignment = saved_assignment;
            }
            if (x->length > 1) visit(x->value.tree[1]);
            return;
        }
        case TOK_CALL: {
            s_object *f = x->length > 0 ? x->value.tree[0] : nullptr;
            if (in_target == replacement && f && f->mode == TOK_NAME && f->value.Char &&
                std::strcmp(f->value.Char, name) == 0) {
                if (listing) {
                    s_object *copy = copy_data(in_target ? assignment : x, nullptr, ev);
                    copy->name = Empty_name->value.Char;
                    result = append_el(result, -1, copy, ev);
                } else {
                    result->value.Long[0]++;
                }
            }
            in_target = false;
            walk_elements(x, 0);
            return;
        }
        case TOK_INTERNAL: {
            s_object *inner = x->length > 0 ? x->value.tree[0] : nullptr;
            if (inner && recursive_mode(inner->mode)) walk_elements(inner, 1);
            return;
        }
        default: walk_elements(x, 0);
        }
    }
};

}  // namespace

int complex_warn_switch() { return builtin_st().complex_warn; }

extern "C" {

s_object *S_dtype(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    long index = ev->internal_index;
    static const char *const names[] = {"atomic", "language", "recursive"};
    if (index < 0 || index > 2)
        s_error(ev, "Invalid system index (%d) in data-type function", static_cast<int>(index));
    s_object *x = args && args->length > 0 ? args->value.tree[0] : blt_in_NULL;
    // A structure (a matrix, a named vector) is judged by its data.
    if (x->mode == S_MODE_STRUCTURE && x->length > 0 && x->value.tree[0]) x = x->value.tree[0];
    bool answer;
    class_record *basic = token_class(x->mode, ev);
    if (x->Class && x->Class != basic && !x->Class->is_virtual) {
        class_record *target = make_class_and_rep(names[index], ev);
        answer = target && target->number > 0 && isObjectIndex(x, target->number, x->Class, ev) == 1;
    } else if (index == 0) {
        answer = mode_is_atomic(x->mode) || x->mode == S_MODE_NULL;
    } else if (index == 1) {
        answer = x->mode >= TOK_FIRST && x->mode <= TOK_LAST && (token_info(x->mode) & TOKEN_IS_CODE);
    } else {
        answer = recursive_mode(x->mode);
    }
    return answer ? blt_in_TRUE : blt_in_FALSE;
}

s_object *S_find_calls(s_object *call, s_object *args) {
    (void)call;
    evaluator_record *ev = S_evaluator;
    if (!args || args->length != 4) s_error(ev, ".Internal S_find_calls needs four args");
    s_object *definition = args->value.tree[0];
    if (!definition || definition->mode != S_MODE_FUNCTION)
        s_error(ev, "first argument must be a function definition");
    call_search search;
    search.name = string_value(args->value.tree[1], ev);
    search.listing = logical_value(args->value.tree[2], nullptr, ev) == 1;
    search.replacement = logical_value(args->value.tree[3], nullptr, ev) == 1;
    search.ev = ev;
    if (search.listing) {
        search.result = alcvec(S_MODE_LIST, 0, ev);
    } else {
        search.result = alcvec(S_MODE_INT, 1, ev);
        search.result->value.Long[0] = 0;
    }
    search.examine(definition);
    return search.result;
}

int S_set_complex_warn(int32_t *value) {
    int32_t previous = builtin_st().complex_warn;
    if (*value >= 0) builtin_st().complex_warn = *value;
    *value = previous;
    return previous;
}

}  // extern "C"
