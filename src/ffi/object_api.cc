// The compiled-code API for building calls and reading and making vectors:
// call objects (CALL_n, CALL_n_F, ADD_ARG), dimnames elements, typed
// creation and extraction with direct data pointers.
#include <S.h>

#include "builtins/builtins.h"
#include "classes/classes.h"
#include "core/evaluator.h"
#include "language/language.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

#include <cstring>

namespace {

// A call of n elements whose first is fun; the rest are set by the caller.
s_object *new_call(s_object *fun, long n, evaluator_record *ev) {
    // Element 0 is the function, so argument i of a builder goes to element i + 1 and n is the
    // argument count plus one.
    s_object *call = alcvec_u(S_MODE_FUN_CALL, n, ev);
    call->value.tree[0] = fun;
    return call;
}

// Last step of both builders, run once all elements are set: it passes the call to set_precious
// together with the evaluator's current frame object.
s_object *finish_call(s_object *call, evaluator_record *ev) {
    set_precious(call, ev->cur_frame_obj, ev);
    return call;
}

// Builds a call from the function's name. args may be null when nargs is 0, since the loop then
// never reads it.
s_object *named_call(const char *fun, s_object *const *args, long nargs, evaluator_record *ev) {
    s_object *call = new_call(alc_name(fun, ev), nargs + 1, ev);
    for (long i = 0; i < nargs; i++) call->value.tree[i + 1] = NO_NAME(args[i], ev);
    return finish_call(call, ev);
}

// Differs from named_call only in element 0, which is the given function object itself instead of
// a name made from text.
s_object *function_call(s_object *fun, s_object *const *args, long nargs, evaluator_record *ev) {
    s_object *call = new_call(fun, nargs + 1, ev);
    for (long i = 0; i < nargs; i++) call->value.tree[i + 1] = NO_NAME(args[i], ev);
    return finish_call(call, ev);
}

// The cast to T is unchecked, so mode and T must agree; each typed wrapper below fixes one such
// pair.
template <typename T>
int create_vector(long mode, long n, s_object **object, T **data) {
    if (!object || !data) return 0;
    s_object *v = alcvec(mode, n, S_evaluator);
    *object = v;
    *data = static_cast<T *>(v->value.Ptr);
    // The result is 1 only with a data pointer. On 0 from here the object has been set all the
    // same, whereas a null argument leaves the outputs untouched.
    return *data != nullptr;
}

// Makes a vector of n elements, stores it as element i of the list, counted from 0, and hands back
// its data for the caller to fill.
template <typename T>
int set_list_vector(long mode, s_object *list, long i, long n, T **data) {
    if (!list || !data || i < 0) return 0;
    evaluator_record *ev = S_evaluator;
    s_object *v = alcvec(mode, n, ev);
    s_set_element(list, i, v, ev);
    // The data pointer is taken from what the list holds after the store, not from v, so the
    // caller fills the list's own element whatever s_set_element did with v. If position i is
    // still outside the list, data is null and the result 0.
    s_object *stored = i < list->length && list->value.tree ? list->value.tree[i] : nullptr;
    *data = stored ? static_cast<T *>(stored->value.Ptr) : nullptr;
    return *data != nullptr;
}

// Hands out the object's own data without a copy, so a write through data changes the object. When
// the class does not match, length and data are left as they were.
template <typename T>
int extract_vector(const char *class_name, s_object *object, long *length, T **data) {
    if (!object || !length || !data || !S_verify_class(object, class_name)) return 0;
    *length = object->length;
    *data = static_cast<T *>(object->value.Ptr);
    return *data != nullptr;
}

}  // namespace

extern "C" {

// ---- calls ------------------------------------------------------------------------

S_EXPORT s_object *CALL_0(const char *fun, evaluator_record *ev) {
    return named_call(fun, nullptr, 0, ev);
}

// The local array lives only during this call. That is enough, because named_call puts the
// arguments into the call's own elements before it returns.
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

// The _F forms take a function object where the others take a name.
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
    // append_el may hand back a different object, so callers must go on with the returned call and
    // not the one they passed in. The argument goes in as given, without the NO_NAME step of the
    // builders.
    call = append_el(call, call->length, arg, ev);
    // The name goes on the last element: a call from CALL_1 has length 2, so the added argument is
    // element 2. The text is stored by pointer, not copied, and must last as long as the call uses
    // it. A null or empty name leaves the element's name alone.
    if (name && *name && call->length > 0)
        call->value.tree[call->length - 1]->name = const_cast<char *>(name);
    return call;
}

// ---- dimnames ---------------------------------------------------------------------------

S_EXPORT s_object *get_dimnames_el(s_object *object, long i, evaluator_record *ev) {
    // i counts from 0, so 0 asks for the row names of a matrix and 1 for the column names.
    if (!object || object->mode != S_MODE_STRUCTURE || i < 0) return nullptr;
    s_object *dimnames = xact_comp(object, ".Dimnames", ev);
    if (!dimnames || dimnames->mode == S_MODE_NULL) return nullptr;
    // Dimnames that are not of list mode are converted first, since the element is read through
    // value.tree.
    s_object *list = dimnames->mode == S_MODE_LIST ? dimnames : ASlist(dimnames);
    if (!list || list->length <= i) return nullptr;
    s_object *e = list->value.tree[i];
    if (!e) return nullptr;
    s_object *names = coevec(e, S_MODE_CHAR, 0, 1, ev);
    // An empty element means that this dimension has no names, so the caller gets either a
    // character vector with at least one element or null.
    if (!names || names->length == 0) return nullptr;
    return names;
}

// ---- typed creation and extraction --------------------------------------------------------

S_EXPORT int S_verify_class(s_object *object, const char *class_name) {
    // Only the object's own class name is compared. An object of a class that extends class_name
    // does not match.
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
    // Only lists refuse a length of 0; the other creators pass it on to create_vector.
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
// The class must be exactly "numeric", so an object of class "integer" is refused here and has to
// be read with S_extract_integer.
S_EXPORT int S_extract_numeric(s_object *object, long *length, double **data) {
    return extract_vector("numeric", object, length, data);
}
S_EXPORT int S_extract_complex(s_object *object, long *length, s_complex **data) {
    return extract_vector("complex", object, length, data);
}

S_EXPORT int S_extract_datafrm_data(s_object *object, long *length, s_object **column) {
    if (!object || !length || !column || !S_verify_class(object, "data.frame")) return 0;
    // Only the first element of the data frame's value is handed out. length is the length of that
    // element, not of the data frame object.
    if (object->length < 1 || !object->value.tree || !object->value.tree[0]) return 0;
    *column = object->value.tree[0];
    *length = object->value.tree[0]->length;
    return 1;
}

}  // extern "C"
