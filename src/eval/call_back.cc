// Calls back into S from compiled code: call_S builds a call of an S
// function on vectors made from plain data arrays, evaluates it in the
// current frame and hands back pointers to the data of the value, which
// stays counted until cleanup_call_S; Eprintf prints on the error stream.
#include "eval/call_back.h"

#include <cstdarg>
#include <cstring>

#include "core/core.h"
#include "core/evaluator.h"
#include "eval/eval_frames.h"
#include "io/io.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {


// Bytes of one element copied from the caller's array; 0 for modes whose
// vectors cannot be filled from data.
size_t element_bytes(long mode) {
    switch (mode) {
    case S_MODE_LGL: case S_MODE_INT: return sizeof(int32_t);
    case S_MODE_REAL: return sizeof(float);
    case S_MODE_DOUBLE: return sizeof(double);
    case S_MODE_COMPLEX: return sizeof(s_complex);
    case S_MODE_CHAR: return sizeof(char *);  // the caller's strings are shared
    default: return mode_is_recursive(mode) ? sizeof(s_object *) : 0;
    }
}

// The vector of argument i, made from its data.
s_object *argument_vector(long i, void *data, const char *mode_name, int32_t length,
                          const char *name, evaluator_record *ev) {
    long m = mode_lookup(mode_name ? mode_name : "", ev);
    if (m == 305) s_error(ev, "Mode for argument %ld in call to S not known", i + 1);
    if (!data) s_error(ev, "Null pointer to argument in call to S");
    if (length < 0) s_error(ev, "Negative length for argument %ld in call to S", i + 1);
    s_object *v;
    if (m == S_MODE_NAME) {
        // The data is the name's text.
        v = alc_name(static_cast<const char *>(data), ev);
    } else {
        size_t bytes = element_bytes(m);
        if (bytes == 0 && length > 0)
            s_error(ev, "Can't have length>0 for mode %s in call to S", mode_name);
        v = alcvec(m, length, ev);
        if (bytes > 0 && length > 0) std::memcpy(v->value.Ptr, data, bytes * length);
    }
    if (name) v->name = make_name(name, ev)->value.Char;
    return v;
}

bool data_mode(long mode) {
    switch (mode) {
    case S_MODE_LGL: case S_MODE_INT: case S_MODE_REAL: case S_MODE_DOUBLE:
    case S_MODE_CHAR: case S_MODE_COMPLEX: case S_MODE_NAME: return true;
    default: return false;
    }
}

}  // namespace


extern "C" {

S_EXPORT s_object *call_S(s_object *function, int32_t nargs, void **arguments, char **modes,
                          int32_t *lengths, char **names, int32_t nres, void **results) {
    evaluator_record *ev = S_evaluator;
    if (const char *problem = Sanity(function, nullptr, ev))
        s_error(ev, "Function pointer in call to S: %s", problem);
    if (function->mode != S_MODE_FUNCTION)
        s_error_call(function, ev, "First argument in call to S is not a function");
    if (nargs < 0) nargs = 0;
    s_object *call = alcvec(S_MODE_FUN_CALL, nargs + 1, ev);
    call->value.tree[0] = function;
    for (long i = 0; i < nargs; i++)
        call->value.tree[i + 1] = argument_vector(i, arguments[i], modes[i], lengths[i],
                                                  names ? names[i] : nullptr, ev);
    s_object *frame = ev->cur_frame_obj;
    incr_ref_count(call, 1, frame, ev);
    s_object *value = eval(call, ev);
    incr_ref_count(value, 1, frame, ev);
    decr_ref_count(call, 1, nullptr, ev);

    long count;
    s_object *const *sources;
    if (mode_is_atomic(value->mode)) {
        count = 1;
        sources = &value;
    } else if (!mode_is_recursive(value->mode)) {
        s_error_call(value, ev, "Function used in call to S must return simple data or a list");
    } else {
        count = value->length;
        sources = value->value.tree;
    }
    for (long i = 0; i < nres; i++) {
        if (i >= count) {
            results[i] = nullptr;
            continue;
        }
        s_object *e = coevec(sources[i], S_MODE_ANY, 0, 0, ev);
        if (!data_mode(e->mode) && !mode_is_recursive(value->mode))
            s_error(ev, "Invalid returned data (mode %s) in call to S", token_name(e->mode, ev));
        results[i] = e->value.Ptr;
    }
    return value;
}

S_EXPORT void cleanup_call_S(s_object *value) {
    evaluator_record *ev = S_evaluator;
    Sanity(value, "pointer to cleanup_call_S", ev);
    decr_ref_count(value, 1, ev->cur_frame_obj, ev);
}

// Truly variadic, so doubles arrive in their registers; an evaluator
// given after the format's arguments is never read.
S_EXPORT void Eprintf(const char *format, ...) {
    evaluator_record *ev = S_evaluator;
    if (!ev || !ev->stderr_stream) return;
    va_list ap;
    va_start(ap, format);
    S_newio_vfprintf(ev->stderr_stream, format, ap);
    va_end(ap);
    ok_flush(ev->stderr_stream, ev);
}

}  // extern "C"
