// Scalar values of objects: logical_value, long_value, double_value,
// real_value and string_value read one scalar from the first element.
//
// Doubles reach integers only through the saturating conversion: a raw cast
// of an out-of-range value would be undefined.
#include "storage/scalars.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/check.h"
#include "storage/coerce.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/object.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t NA_WORD = static_cast<int32_t>(na_pattern);

// Compares bit patterns as unsigned words, so the answer does not depend on the sign the pattern
// takes in an int32_t.
bool is_na_word(int32_t w) { return static_cast<uint32_t>(w) == na_pattern; }

// A structure's data part (copied when the structure is bound).
s_object *data_of(s_object *object, evaluator_record *ev) {
    if (object->mode == S_MODE_STRUCTURE) return coevec(object, S_MODE_ANY, 0, 63, ev);
    return object;
}

// Callers run this before data_of, so when checking is on the object is examined before its mode
// or length is used.
void check_arg(s_object *object, const char *label, evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(object, label, ev);
}

const char *mode_text(const s_object *object, evaluator_record *ev) {
    return token_name(object->mode, ev);
}

// A single or double first element: false when it is NA or another NaN.
bool first_real(const s_object *x, double *out) {
    if (x->mode == S_MODE_REAL) {
        // On false, *out is left unwritten, so callers must raise their error instead of using it.
        if (kernel_na_code_single(x->value.Float)) return false;
        *out = static_cast<double>(x->value.Float[0]);
        return true;
    }
    double d;
    // The copy into a local lets both tests and the result work on one properly typed double.
    std::memcpy(&d, x->value.Double, sizeof d);
    if (kernel_na_code_double(&d) || std::isnan(d)) return false;
    *out = d;
    return true;
}

// Logical steps once x is logical, integer, single or double of length >= 1.
int logical_of(s_object *x, s_object *call, evaluator_record *ev) {
    int value;
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT) {
        int32_t w = x->value.Long[0];
        // NA has to be caught before the comparison with zero, which would turn it into an
        // ordinary truth value.
        if (is_na_word(w)) s_error_call(call, ev, "Missing value where logical needed");
        value = w != 0;
    } else {
        double d;
        if (!first_real(x, &d)) s_error_call(call, ev, "Missing value where logical needed");
        // A NaN compares unequal to zero and would read as true, hence the first_real test above.
        // 0.5 gives 1, and both 0.0 and -0.0 give 0.
        value = d != 0;
    }
    // Comes after the missing-value tests: a vector whose first element is NA raises the error
    // without this warning.
    if (x->length > 1)
        s_warning_call(call, ev, "Condition has %ld elements: only the first used",
                       static_cast<long>(x->length));
    return value;
}

void warn_numeric_length(const s_object *x, s_object *call, evaluator_record *ev) {
    if (x->length > 1)
        s_warning_call(call, ev, "Numerical expression has %ld elements: only the first used",
                       static_cast<long>(x->length));
}

bool numeric_mode(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL ||
           mode == S_MODE_DOUBLE;
}

// Shared by double_value and real_value, which differ only in the label and the final narrowing.
// Numeric modes are read in place; other modes go through a coerced copy first.
double double_of(s_object *object, const char *label, evaluator_record *ev) {
    check_arg(object, label, ev);
    s_object *x = data_of(object, ev);
    if (x->length == 0) s_error(ev, "No data to interpret as numerical value");
    if (!numeric_mode(x->mode)) {
        // The mode is saved because x is overwritten by the coercion and is null when that fails,
        // just when the message needs it.
        long from = x->mode;
        x = coerced_scalar_copy(x, S_MODE_DOUBLE, ev);
        if (!x)
            s_error(ev, "Can't evaluate as a number (from mode %s)", token_name(from, ev));
    }
    double value;
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT) {
        if (is_na_word(x->value.Long[0])) s_error(ev, "Missing value where number needed");
        value = static_cast<double>(x->value.Long[0]);
    } else if (!first_real(x, &value)) {
        s_error(ev, "Missing value where number needed");
    }
    // After a coercion x is the copy, so the length tested here is the copy's, not the original's.
    warn_numeric_length(x, nullptr, ev);
    return value;
}

}  // namespace

// Always a copy: reading a value never changes the caller's object, bound or not.
s_object *coerced_scalar_copy(s_object *x, long mode, evaluator_record *ev) {
    s_object *r = coevec(x, mode, 0, 1, ev);
    // Folds a null result and an empty one into null, so callers need one test before reading
    // element 0.
    return r && r->length > 0 ? r : nullptr;
}

extern "C" {

S_EXPORT int logical_value(s_object *object, s_object *call, evaluator_record *ev) {
    check_arg(object, "vector arg to logical_value", ev);
    s_object *x = data_of(object, ev);
    if (x->length == 0) s_error_call(call, ev, "No data to interpret as logical value");
    // Numeric data skips the copy, so logical_of sees the full length and can warn: c(0, 5) gives
    // 0 and a warning about 2 elements.
    if (numeric_mode(x->mode)) return logical_of(x, call, ev);
    // Strings are refused before any coercion is tried; double_of and long_value have no such test
    // and pass them on to coerced_scalar_copy.
    if (x->mode == S_MODE_CHAR || is_string_object(x, ev))
        s_error_call(call, ev, "Can't interpret character string as logical value");
    const char *from = mode_text(x, ev);
    s_object *l = coerced_scalar_copy(x, S_MODE_LGL, ev);
    if (!l) s_error_call(call, ev, "Can't evaluate as a logical (mode %s)", from);
    // An NA produced by the coercion is still reported, by the same test in logical_of.
    return logical_of(l, call, ev);
}

S_EXPORT int32_t long_value(s_object *object, s_object *call, evaluator_record *ev) {
    check_arg(object, "vector arg to long_value", ev);
    s_object *x = data_of(object, ev);
    if (x->length == 0) s_error_call(call, ev, "No data to interpret as numerical value");
    if (!numeric_mode(x->mode)) {
        const char *from = mode_text(x, ev);
        // Asks for integer mode, where double_of asks for double.
        x = coerced_scalar_copy(x, S_MODE_INT, ev);
        if (!x) s_error_call(call, ev, "Can't evaluate as a number (from mode %s)", from);
    }
    int32_t value;
    if (x->mode == S_MODE_LGL || x->mode == S_MODE_INT) {
        // Integers are returned as stored, without a trip through double.
        value = x->value.Long[0];
        if (is_na_word(value)) s_error_call(call, ev, "Missing value where number needed");
    } else {
        double d;
        // NaN is rejected before the conversion, so double_to_int32 gets only numbers or
        // infinities. A first element of 3e9 gives 2147483647.
        if (!first_real(x, &d)) s_error_call(call, ev, "Missing value where number needed");
        // A single at 2147483648 or above saturates too: it is the first
        // single above the largest integer.
        value = double_to_int32(d);
    }
    warn_numeric_length(x, call, ev);
    return value;
}

S_EXPORT double double_value(s_object *object, evaluator_record *ev) {
    return double_of(object, "vector arg to double_value", ev);
}

S_EXPORT float real_value(s_object *object, evaluator_record *ev) {
    // Narrowing happens last, so integers can lose digits: 16777217 comes back as 16777216.
    return static_cast<float>(double_of(object, "vector arg to real_value", ev));
}

// Returns the stored pointer without duplicating the text, so writing through it changes the
// characters the element refers to.
S_EXPORT char *string_value(s_object *object, evaluator_record *ev) {
    check_arg(object, "vector arg to string_value", ev);
    s_object *x = data_of(object, ev);
    if (x->length == 0) s_error_call(object, ev, "No data to interpret as a character string");
    if (x->mode == S_MODE_CHAR) {
        if (x->length > 1)
            s_warning(ev, "only the first of %ld elements used for string value",
                      static_cast<long>(x->length));
        return x->value.String[0];
    }
    if (x->mode == S_MODE_NAME) return x->value.Char;
    // Calls coevec directly instead of coerced_scalar_copy, so that a result of the wrong length
    // gets its own message below, which names the mode and length of x rather than of the copy.
    s_object *c = coevec(x, S_MODE_CHAR, 0, 1, ev);
    if (!c || c->mode != S_MODE_CHAR) s_error(ev, "Can't evaluate as a character string");
    if (c->length != 1)
        s_error(ev, "object of mode %s and length %ld used as string value", mode_text(x, ev),
                static_cast<long>(x->length));
    return c->value.String[0];
}

}  // extern "C"
