// Construction and extraction API for compiled code: call objects, one-element
// vectors, fresh headers in a chosen frame, dimnames elements, raw vectors
// from hexadecimal words and the structure-size table, typed creation and
// extraction with direct data pointers.
#include <S.h>

#include "builtins/components.h"
#include "builtins/seq.h"
#include "builtins/structure_services.h"
#include "classes/classes.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "io/connections.h"
#include "language/builders.h"
#include "storage/alloc.h"
#include "storage/check.h"
#include "storage/copy_services.h"
#include "storage/helpers.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/scalars.h"

#include <cstdio>
#include <cstring>

namespace {

// Structure name -> size in bytes; long-lived (frame -2).
name_table *struct_table = nullptr;

name_table *structure_table(evaluator_record *ev) {
    if (!struct_table) struct_table = name_table_alloc(25, 1.5, CONSTANT_FRAME, ev);
    return struct_table;
}

// A call of n elements whose first is fun; the rest are set by the caller.
s_object *new_call(s_object *fun, long n, evaluator_record *ev) {
    s_object *call = alcvec_u(S_MODE_FUN_CALL, n, ev);
    call->value.tree[0] = fun;
    return call;
}

s_object *finish_call(s_object *call, evaluator_record *ev) {
    set_precious(call, ev->cur_frame_obj, ev);
    return call;
}

s_object *named_call(const char *fun, s_object *const *args, long nargs, evaluator_record *ev) {
    s_object *call = new_call(alc_name(fun, ev), nargs + 1, ev);
    for (long i = 0; i < nargs; i++) call->value.tree[i + 1] = NO_NAME(args[i], ev);
    return finish_call(call, ev);
}

s_object *function_call(s_object *fun, s_object *const *args, long nargs, evaluator_record *ev) {
    s_object *call = new_call(fun, nargs + 1, ev);
    for (long i = 0; i < nargs; i++) call->value.tree[i + 1] = NO_NAME(args[i], ev);
    return finish_call(call, ev);
}

template <typename T>
int create_vector(long mode, long n, s_object **object, T **data) {
    if (!object || !data) return 0;
    s_object *v = alcvec(mode, n, S_evaluator);
    *object = v;
    *data = static_cast<T *>(v->value.Ptr);
    return *data != nullptr;
}

template <typename T>
int set_list_vector(long mode, s_object *list, long i, long n, T **data) {
    if (!list || !data || i < 0) return 0;
    evaluator_record *ev = S_evaluator;
    s_object *v = alcvec(mode, n, ev);
    s_set_element(list, i, v, ev);
    s_object *stored = i < list->length && list->value.tree ? list->value.tree[i] : nullptr;
    *data = stored ? static_cast<T *>(stored->value.Ptr) : nullptr;
    return *data != nullptr;
}

template <typename T>
int extract_vector(const char *class_name, s_object *object, long *length, T **data) {
    if (!object || !length || !data || !S_verify_class(object, class_name)) return 0;
    *length = object->length;
    *data = static_cast<T *>(object->value.Ptr);
    return *data != nullptr;
}

// Switches the allocation frame for the guard's lifetime (also on errors).
struct frame_switch {
    evaluator_record *ev;
    long previous;
    bool switched;
    frame_switch(long frame, evaluator_record *e)
        : ev(e), previous(e->alloc_frame), switched(frame != e->alloc_frame) {
        if (switched) set_alloc(frame, ev);
    }
    ~frame_switch() {
        if (!switched) return;
        try {
            set_alloc(previous, ev);
        } catch (...) {
        }
    }
    frame_switch(const frame_switch &) = delete;
    frame_switch &operator=(const frame_switch &) = delete;
};

}  // namespace

extern "C" {

// ---- calls ------------------------------------------------------------------------

S_EXPORT s_object *CALL_0(const char *fun, evaluator_record *ev) {
    return named_call(fun, nullptr, 0, ev);
}

S_EXPORT s_object *CALL_1(const char *fun, s_object *a1, evaluator_record *ev) {
    s_object *a[] = {a1};
    return named_call(fun, a, 1, ev);
}

S_EXPORT s_object *CALL_2(const char *fun, s_object *a1, s_object *a2, evaluator_record *ev) {
    s_object *a[] = {a1, a2};
    return named_call(fun, a, 2, ev);
}

S_EXPORT s_object *CALL_3(const char *fun, s_object *a1, s_object *a2, s_object *a3,
                          evaluator_record *ev) {
    s_object *a[] = {a1, a2, a3};
    return named_call(fun, a, 3, ev);
}

S_EXPORT s_object *CALL_4(const char *fun, s_object *a1, s_object *a2, s_object *a3,
                          s_object *a4, evaluator_record *ev) {
    s_object *a[] = {a1, a2, a3, a4};
    return named_call(fun, a, 4, ev);
}

S_EXPORT s_object *CALL_0_F(s_object *fun, evaluator_record *ev) {
    return function_call(fun, nullptr, 0, ev);
}

S_EXPORT s_object *CALL_1_F(s_object *fun, s_object *a1, evaluator_record *ev) {
    s_object *a[] = {a1};
    return function_call(fun, a, 1, ev);
}

S_EXPORT s_object *CALL_2_F(s_object *fun, s_object *a1, s_object *a2, evaluator_record *ev) {
    s_object *a[] = {a1, a2};
    return function_call(fun, a, 2, ev);
}

S_EXPORT s_object *ADD_ARG(s_object *call, s_object *arg, const char *name,
                           evaluator_record *ev) {
    call = append_el(call, call->length, arg, ev);
    if (name && *name && call->length > 0)
        call->value.tree[call->length - 1]->name = const_cast<char *>(name);
    return call;
}

// ---- one-element vectors and headers -------------------------------------------------

S_EXPORT s_object *STRING_VECTOR(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = text ? const_cast<char *>(text) : Empty_name->value.Char;
    return v;
}

S_EXPORT s_object *NUMERIC_VECTOR(double value, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_DOUBLE, 1, ev);
    std::memcpy(v->value.Double, &value, sizeof value);
    return v;
}

S_EXPORT s_object *s_header_for_object(s_object *object, long *frame, evaluator_record *ev) {
    long target = frame ? *frame : ev->alloc_frame;
    frame_switch guard(target < ev->alloc_frame ? target : ev->alloc_frame, ev);
    s_object *h = New_vector(ev);
    *h = *object;
    h->Type = S_TYPE_OBJECT;
    if (object->frame) h->frame = get_frame_pointer(ev->alloc_frame, ev);
    return h;
}

S_EXPORT s_object *get_dimnames_el(s_object *object, long i, evaluator_record *ev) {
    if (!object || object->mode != S_MODE_STRUCTURE || i < 0) return nullptr;
    s_object *dimnames = xact_comp(object, ".Dimnames", ev);
    if (!dimnames || dimnames->mode == S_MODE_NULL) return nullptr;
    s_object *list = dimnames->mode == S_MODE_LIST ? dimnames : ASlist(dimnames);
    if (!list || list->length <= i) return nullptr;
    s_object *e = list->value.tree[i];
    if (!e) return nullptr;
    s_object *names = coevec(e, S_MODE_CHAR, 0, 1, ev);
    if (!names || names->length == 0) return nullptr;
    return names;
}

// ---- raw vectors ------------------------------------------------------------------------

S_EXPORT s_object *S_raw_data(s_object *call, s_object *arglist, evaluator_record *ev) {
    (void)call;
    if (!arglist || arglist->length != 2)
        s_error(ev, "expected 2 arguments, not %ld", arglist ? static_cast<long>(arglist->length) : 0L);
    long n = long_value(arglist->value.tree[0], nullptr, ev);
    s_object *words = coevec(arglist->value.tree[1], S_MODE_CHAR, 0, 1, ev);
    long implied = n >= 0 ? (n + 3) / 4 : -1;
    if (n < 0 || words->length != implied)
        s_error(ev,
                "Inconsistent lengths for raw data: claimed %ld chars, implying %ld data items, "
                "but got %ld",
                n, (n + 3) / 4, static_cast<long>(words->length));
    s_object *raw = alcvec(S_MODE_RAW, 4 * words->length, ev);
    unsigned char *out = raw->value.Raw;
    for (long i = 0; i < words->length; i++) {
        unsigned long word = 0;
        const char *s = words->value.String[i];
        if (s) std::sscanf(s, "%lx", &word);
        uint32_t w = static_cast<uint32_t>(word);
        for (int b = 0; b < 4; b++) out[4 * i + b] = static_cast<unsigned char>(w >> (8 * b));
    }
    raw->length = static_cast<int32_t>(n);
    return raw;
}

S_EXPORT s_object *s_c_raw(s_object *size) {
    evaluator_record *ev = S_evaluator;
    long n;
    if (size->mode == S_MODE_CHAR || object_is_class(size, s_character_class, ev)) {
        const char *name = size->length > 0 ? size->value.String[0] : "";
        n = get_structure_size(name, ev);
        if (n == 0)
            s_error(ev, "structure \"%s\" has not been stored in the structure size table", name);
    } else {
        n = long_value(size, nullptr, ev);
    }
    if (n < 1) s_error(ev, "need a positive size for the data, got %ld", n);
    return alcvec(S_MODE_RAW, n, ev);
}

// ---- the structure-size table ---------------------------------------------------------

S_EXPORT void store_structure_size(const char *name, long size, evaluator_record *ev) {
    // A size is a byte count: 0 would read as "not stored", and a negative
    // one could never be allocated.
    if (size <= 0) s_error(ev, "need a size > 0 for \"%s\": got %ld", name ? name : "", size);
    name_enter(make_name(name ? name : "", ev), structure_table(ev), -1, size, ev);
}

S_EXPORT long get_structure_size(const char *name, evaluator_record *ev) {
    if (!struct_table || !name) return 0;
    int32_t hash = -1;
    return text_lookup(name, &hash, struct_table, nullptr, ev);
}

S_EXPORT void init_struct_table(evaluator_record *ev) {
    structure_table(ev);
    store_structure_size("s_object", static_cast<long>(sizeof(s_object)), ev);
    store_structure_size("s_connection", static_cast<long>(sizeof(s_connection)), ev);
}

S_EXPORT void init_struct_tableCleanup(void) {
    if (struct_table) name_tableDelete(struct_table, S_evaluator);
    struct_table = nullptr;
}

// ---- typed creation and extraction --------------------------------------------------------

S_EXPORT int S_verify_class(s_object *object, const char *class_name) {
    if (!object || !object->Class || !object->Class->name || !class_name) return 0;
    return std::strcmp(object->Class->name, class_name) == 0;
}

S_EXPORT int S_create_character(long n, s_object **object, char ***data) {
    return create_vector(S_MODE_CHAR, n, object, data);
}
S_EXPORT int S_create_integer(long n, s_object **object, int32_t **data) {
    return create_vector(S_MODE_INT, n, object, data);
}
S_EXPORT int S_create_logical(long n, s_object **object, int32_t **data) {
    return create_vector(S_MODE_LGL, n, object, data);
}
S_EXPORT int S_create_numeric(long n, s_object **object, double **data) {
    return create_vector(S_MODE_DOUBLE, n, object, data);
}
S_EXPORT int S_create_complex(long n, s_object **object, s_complex **data) {
    return create_vector(S_MODE_COMPLEX, n, object, data);
}
S_EXPORT int S_create_list(long n, s_object **object, s_object ***data) {
    if (n == 0) return 0;
    return create_vector(S_MODE_LIST, n, object, data);
}

S_EXPORT int S_set_list_integer(s_object *list, long i, long n, int32_t **data) {
    return set_list_vector(S_MODE_INT, list, i, n, data);
}
S_EXPORT int S_set_list_numeric(s_object *list, long i, long n, double **data) {
    return set_list_vector(S_MODE_DOUBLE, list, i, n, data);
}
S_EXPORT int S_set_list_logical(s_object *list, long i, long n, int32_t **data) {
    return set_list_vector(S_MODE_LGL, list, i, n, data);
}
S_EXPORT int S_set_list_complex(s_object *list, long i, long n, s_complex **data) {
    return set_list_vector(S_MODE_COMPLEX, list, i, n, data);
}

S_EXPORT int S_extract_character(s_object *object, long *length, char ***data) {
    return extract_vector("character", object, length, data);
}
S_EXPORT int S_extract_integer(s_object *object, long *length, int32_t **data) {
    return extract_vector("integer", object, length, data);
}
S_EXPORT int S_extract_logical(s_object *object, long *length, int32_t **data) {
    return extract_vector("logical", object, length, data);
}
S_EXPORT int S_extract_numeric(s_object *object, long *length, double **data) {
    return extract_vector("numeric", object, length, data);
}
S_EXPORT int S_extract_complex(s_object *object, long *length, s_complex **data) {
    return extract_vector("complex", object, length, data);
}

S_EXPORT int S_extract_datafrm_data(s_object *object, long *length, s_object **column) {
    if (!object || !length || !column || !S_verify_class(object, "data.frame")) return 0;
    if (object->length < 1 || !object->value.tree || !object->value.tree[0]) return 0;
    *column = object->value.tree[0];
    *length = object->value.tree[0]->length;
    return 1;
}

}  // extern "C"
