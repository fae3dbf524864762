// User-defined database classes: the six permanent calls through which the
// engine asks the S methods of a "database" object to list, test, read,
// write and remove objects and to save the database at detach.
//
// One call object serves every database in turn: its argument slots are
// filled for the evaluation and the preset vectors put back afterwards.
#include "db/userdb.h"
#include "db/db_state.h"

#include "core/core.h"
#include "language/language.h"
#include "storage/storage.h"

namespace {

struct call_spec {
    const char *function;
    long count;  // arguments
    long mode;   // mode of the preset second argument, 0 for none
};
constexpr call_spec specs[] = {{"dbobjects", 1, 0},           {"dbexists", 2, S_MODE_CHAR},
                               {"dbremove", 2, S_MODE_CHAR},  {"dbread", 2, S_MODE_CHAR},
                               {"dbwrite", 3, S_MODE_CHAR},   {"dbdetach", 2, S_MODE_INT}};

}  // namespace

s_object *make_db_call(long count, const char *name, long mode, evaluator_record *ev) {
    s_object *call = alcvec(TOK_CALL, count + 1, ev);
    call->value.tree[0] = alc_name(name, ev);
    for (long i = 1; i <= count; i++) call->value.tree[i] = S_void;
    if (mode > 0 && count >= 2) call->value.tree[2] = alcvec(mode, 1, ev);
    set_perm_ref(call, cons_frame, ev);
    return call;
}

void init_db_class_calls(evaluator_record *ev) {
    if (db_st().calls[0]) return;
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    for (int k = 0; k < 6; k++) db_st().calls[k] = make_db_call(specs[k].count, specs[k].function, specs[k].mode, ev);
}

s_object *eval_db_call(db_call_kind kind, s_object *database, const char *name, long position,
                       s_object *value, evaluator_record *ev) {
    init_db_class_calls(ev);
    s_object *call = db_st().calls[kind];
    s_object **slot = call->value.tree;
    s_object *preset = call->length > 2 ? slot[2] : nullptr;
    struct restore {
        s_object *call;
        s_object *preset;
        char *text;
        ~restore() {
            call->value.tree[1] = S_void;
            if (preset && preset->mode == S_MODE_CHAR) preset->value.String[0] = text;
            if (call->length > 3) call->value.tree[3] = S_void;
        }
    } put_back{call, preset, preset && preset->mode == S_MODE_CHAR ? preset->value.String[0] : nullptr};
    slot[1] = database;
    if (preset && preset->mode == S_MODE_CHAR) preset->value.String[0] = make_name(name ? name : "", ev)->value.Char;
    if (preset && preset->mode == S_MODE_INT) preset->value.Long[0] = static_cast<int32_t>(position);
    if (kind == DB_CALL_WRITE && call->length > 3) slot[3] = value ? value : blt_in_NULL;
    return upcalls().eval(call, ev);
}
