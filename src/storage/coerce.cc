// Coercion between modes: coevec, coedata and coeves, the element conversion
// table, text to numbers and logicals, and the mode questions coerce_to,
// min_length and max_length.
//
// Conversions never go through a raw floating-to-integer cast: to integer,
// infinite and out-of-range values become counted NAs and NaN becomes NA
// (double_to_int32, for the scalar reads, saturates).  Missing values are
// written with set_na3 and read with test_na, so the signalling NA pattern
// is copied bit for bit and never passed through arithmetic.
#include "core/evaluator.h"
#include "core/core.h"
#include "storage/allocation.h"
#include "storage/class_hooks.h"
#include "storage/class_table.h"
#include "storage/coerce.h"
#include "storage/components.h"

#include "storage/check.h"
#include "storage/copy.h"
#include "storage/dimensions.h"
#include "storage/encode.h"
#include "storage/data_part.h"
#include "storage/headers.h"
#include "storage/structure.h"
#include "storage/text_join.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/refcount.h"
#include "storage/scalars.h"

#include "storage/storage_state.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the NA and infinity handling needs IEEE arithmetic");

namespace {

// The integers a conversion may write: as the integer arithmetic, so that
// every integer it makes can be read back and negated.
constexpr double INT_LIMIT = 2147483647.0;

const char *mode_name(long mode, evaluator_record *ev) { return token_name(mode, ev); }

}  // namespace

// ---- mode tests --------------------------------------------------------------

// ---- element conversions -------------------------------------------------------

int32_t double_to_int32(double x) {
    if (std::isnan(x)) return static_cast<int32_t>(na_pattern);
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(x);  // in range: truncates toward zero
}

float double_to_single(double x) {
    switch (kernel_na_code_double(&x)) {
    case NA_CODE_NA: {
        float f;
        uint32_t w = na_pattern;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    case NA_CODE_NAN: return std::numeric_limits<float>::quiet_NaN();
    default: return static_cast<float>(x);  // IEEE: overflow rounds to an infinity
    }
}

double single_to_double(float x) {
    switch (kernel_na_code_single(&x)) {
    case NA_CODE_NA: {
        double d;
        uint32_t w[2] = {na_pattern, na_pattern};
        std::memcpy(&d, w, sizeof d);
        return d;
    }
    case NA_CODE_NAN: return std::numeric_limits<double>::quiet_NaN();
    default: return static_cast<double>(x);
    }
}

namespace {

// One source element, read before the target element is written (the two
// may overlap when converting in place).
struct element {
    int32_t word;      // logical, integer
    float single;
    double real;
    s_complex z;
    const char *text;
};

element read_element(const s_object *object, long mode, long i) {
    element e{};
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: e.word = object->value.Long[i]; break;
    case S_MODE_REAL: std::memcpy(&e.single, object->value.Float + i, sizeof e.single); break;
    case S_MODE_DOUBLE: std::memcpy(&e.real, object->value.Double + i, sizeof e.real); break;
    case S_MODE_COMPLEX: std::memcpy(&e.z, object->value.Complex + i, sizeof e.z); break;
    case S_MODE_CHAR: e.text = object->value.String[i]; break;
    default: break;
    }
    return e;
}

struct conversion {
    long from, to;
    int strict;
    s_object *object;  // for messages
    evaluator_record *ev;
};

// A text that could not be read: an error under strict, else a counted NA.
void unreadable(const conversion &c) {
    storage_state &st = storage_st();
    if (c.strict)
        s_error(c.ev, "Invalid data for conversion from %s to %s", mode_name(c.from, c.ev),
                mode_name(c.to, c.ev));
    st.generated_na++;
}

[[noreturn]] void no_conversion(const conversion &c) {
    const char *target = c.to == S_MODE_LGL      ? "logical"
                         : c.to == S_MODE_INT    ? "integer"
                         : c.to == S_MODE_REAL   ? "single"
                         : c.to == S_MODE_DOUBLE ? "double"
                                                 : "complex";
    s_error_call(c.object, c.ev, "Cannot coerce mode %s to %s", mode_name(c.from, c.ev), target);
}

// Result of reading a text as a number.
enum text_kind { TEXT_NUMBER, TEXT_NA, TEXT_NAN, TEXT_PINF, TEXT_MINF, TEXT_BAD };

bool word_at(const char *s, const char *word) {
    size_t n = std::strlen(word);
    return std::strncmp(s, word, n) == 0 &&
           (s[n] == 0 || std::isspace(static_cast<unsigned char>(s[n])));
}

// Text to a number (targets integer, single, double).  The missing string and
// blank texts are NA without being counted.
text_kind read_number(const char *s, bool single, double *out) {
    if (!s) s = "";
    if (s == na_string) return TEXT_NA;
    while (*s == ' ') s++;
    if (!*s) return TEXT_NA;
    if (word_at(s, "NA")) return TEXT_NA;
    if (word_at(s, "NaN")) return TEXT_NAN;
    if (word_at(s, "Inf")) return TEXT_PINF;
    if (word_at(s, "-Inf")) return TEXT_MINF;
    char rest[2];
    if (single) {
        float f;
        if (std::sscanf(s, "%f%1s", &f, rest) != 1) return TEXT_BAD;
        *out = static_cast<double>(f);
    } else {
        double d;
        if (std::sscanf(s, "%lf%1s", &d, rest) != 1) return TEXT_BAD;
        *out = d;
    }
    return TEXT_NUMBER;
}

// Text to complex: one number is the real part, or the imaginary part when
// the text ends in i; two numbers need the final i.
bool read_complex(const char *s, s_complex *out) {
    if (!s) return false;
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) n--;
    if (n == 0) return false;
    char last = s[n - 1];
    double re = 0, im = 0;
    int got = std::sscanf(s, "%lf%lf", &re, &im);
    if (got == 1) {
        if (last == 'i')
            *out = {0.0, re};
        else
            *out = {re, 0.0};
        return true;
    }
    if (got == 2 && last == 'i') {
        *out = {re, im};
        return true;
    }
    return false;
}

int32_t to_logical(const element &e, const conversion &c) {
    int32_t out = 0;
    evaluator_record *ev = c.ev;
    switch (c.from) {
    case S_MODE_INT:
        return static_cast<uint32_t>(e.word) == na_pattern ? e.word : (e.word != 0);
    case S_MODE_REAL:
        if (int code = test_na(&e.single, S_MODE_REAL, ev)) {
            set_na3(&out, S_MODE_LGL, code, ev);
            return out;
        }
        return std::isinf(e.single) ? 1 : (e.single != 0);
    case S_MODE_DOUBLE:
        if (int code = test_na(&e.real, S_MODE_DOUBLE, ev)) {
            set_na3(&out, S_MODE_LGL, code, ev);
            return out;
        }
        return std::isinf(e.real) ? 1 : (e.real != 0);
    case S_MODE_COMPLEX:
        if (int code = test_na(&e.z, S_MODE_COMPLEX, ev)) {
            set_na3(&out, S_MODE_LGL, code, ev);
            return out;
        }
        if (test_inf(&e.z, S_MODE_COMPLEX)) return 1;
        return !(e.z.re == 0 && e.z.im == 0);
    case S_MODE_CHAR:
        if (e.text == na_string) return static_cast<int32_t>(na_pattern);
        if (!S_char_to_lgl(e.text, &out)) {
            unreadable(c);
            out = static_cast<int32_t>(na_pattern);
        }
        return out;
    default: no_conversion(c);
    }
}

// A number that is not NA to integer, truncated toward zero; an infinity or
// a value beyond the integers is a counted NA (never a saturated number).
int32_t number_to_integer(double x) {
    storage_state &st = storage_st();
    double t = std::trunc(x);
    if (!(t >= -INT_LIMIT && t <= INT_LIMIT)) {
        st.generated_na++;
        return static_cast<int32_t>(na_pattern);
    }
    return static_cast<int32_t>(t);
}

// A double (or the real part of a complex) to integer.
int32_t real_to_integer(double x, evaluator_record *ev) {
    int32_t out = 0;
    if (int code = test_na(&x, S_MODE_DOUBLE, ev)) {
        set_na3(&out, S_MODE_INT, code, ev);
        return out;
    }
    return number_to_integer(x);
}

int32_t to_integer(const element &e, const conversion &c) {
    evaluator_record *ev = c.ev;
    switch (c.from) {
    case S_MODE_LGL: return e.word;  // NA stays the NA word
    case S_MODE_REAL: {
        int32_t out = 0;
        if (int code = test_na(&e.single, S_MODE_REAL, ev)) {
            set_na3(&out, S_MODE_INT, code, ev);
            return out;
        }
        return number_to_integer(static_cast<double>(e.single));
    }
    case S_MODE_DOUBLE: return real_to_integer(e.real, ev);
    case S_MODE_COMPLEX: return real_to_integer(e.z.re, ev);
    case S_MODE_CHAR: {
        double d = 0;
        switch (read_number(e.text, false, &d)) {
        case TEXT_NUMBER: return number_to_integer(d);
        case TEXT_PINF:
        case TEXT_MINF: return number_to_integer(HUGE_VAL);  // beyond the integers
        case TEXT_BAD: unreadable(c); [[fallthrough]];
        default: return static_cast<int32_t>(na_pattern);
        }
    }
    default: no_conversion(c);
    }
}

float na_single(int code, evaluator_record *ev) {
    float out = 0;
    set_na3(&out, S_MODE_REAL, code, ev);
    return out;
}

float to_single(const element &e, const conversion &c) {
    evaluator_record *ev = c.ev;
    switch (c.from) {
    case S_MODE_LGL:
    case S_MODE_INT:
        if (static_cast<uint32_t>(e.word) == na_pattern) return na_single(NA_CODE_NA, ev);
        return static_cast<float>(e.word);
    case S_MODE_DOUBLE:
        if (int code = test_na(&e.real, S_MODE_DOUBLE, ev)) return na_single(code, ev);
        return static_cast<float>(e.real);
    case S_MODE_COMPLEX:
        if (int code = test_na(&e.z.re, S_MODE_DOUBLE, ev)) return na_single(code, ev);
        return static_cast<float>(e.z.re);
    case S_MODE_CHAR: {
        double d = 0;
        switch (read_number(e.text, true, &d)) {
        case TEXT_NUMBER: return static_cast<float>(d);
        case TEXT_NAN: return na_single(NA_CODE_NAN, ev);
        case TEXT_PINF: return std::numeric_limits<float>::infinity();
        case TEXT_MINF: return -std::numeric_limits<float>::infinity();
        case TEXT_BAD: unreadable(c); [[fallthrough]];
        default: return na_single(NA_CODE_NA, ev);
        }
    }
    default: no_conversion(c);
    }
}

double na_double(int code, evaluator_record *ev) {
    double out = 0;
    set_na3(&out, S_MODE_DOUBLE, code, ev);
    return out;
}

double to_double(const element &e, const conversion &c) {
    evaluator_record *ev = c.ev;
    switch (c.from) {
    case S_MODE_LGL:
    case S_MODE_INT:
        if (static_cast<uint32_t>(e.word) == na_pattern) return na_double(NA_CODE_NA, ev);
        return static_cast<double>(e.word);
    case S_MODE_REAL:
        if (int code = test_na(&e.single, S_MODE_REAL, ev)) return na_double(code, ev);
        return static_cast<double>(e.single);
    case S_MODE_COMPLEX: return e.z.re;  // bits copied
    case S_MODE_CHAR: {
        double d = 0;
        switch (read_number(e.text, false, &d)) {
        case TEXT_NUMBER: return d;
        case TEXT_NAN: return na_double(NA_CODE_NAN, ev);
        case TEXT_PINF: return std::numeric_limits<double>::infinity();
        case TEXT_MINF: return -std::numeric_limits<double>::infinity();
        case TEXT_BAD: unreadable(c); [[fallthrough]];
        default: return na_double(NA_CODE_NA, ev);
        }
    }
    default: no_conversion(c);
    }
}

s_complex na_complex(int code, evaluator_record *ev) {
    s_complex out{0, 0};
    set_na3(&out, S_MODE_COMPLEX, code, ev);
    return out;
}

s_complex to_complex(const element &e, const conversion &c) {
    evaluator_record *ev = c.ev;
    switch (c.from) {
    case S_MODE_LGL:
    case S_MODE_INT:
        if (static_cast<uint32_t>(e.word) == na_pattern) return na_complex(NA_CODE_NA, ev);
        return {static_cast<double>(e.word), 0.0};
    case S_MODE_REAL:
        if (int code = test_na(&e.single, S_MODE_REAL, ev)) return na_complex(code, ev);
        return {static_cast<double>(e.single), 0.0};
    case S_MODE_DOUBLE:
        if (int code = test_na(&e.real, S_MODE_DOUBLE, ev)) return na_complex(code, ev);
        return {e.real, 0.0};
    case S_MODE_CHAR: {
        s_complex z{0, 0};
        if (e.text == na_string) return na_complex(NA_CODE_NA, ev);
        if (read_complex(e.text, &z)) return z;
        unreadable(c);
        return na_complex(NA_CODE_NA, ev);
    }
    default: no_conversion(c);
    }
}

// Converts the n elements of src (of mode c.from) into dst's block (of mode
// c.to), first to last; src and dst may be the same header.
void convert_elements(const s_object *src, s_object *dst, long n, const conversion &c) {
    if ((c.from == S_MODE_INT || c.from == S_MODE_LGL) && c.to == S_MODE_DOUBLE && src != dst) {
        // The commonest conversion, without the element table.
        const double na = na_double(NA_CODE_NA, c.ev);
        const int32_t *from = src->value.Long;
        double *to = dst->value.Double;
        for (long i = 0; i < n; i++)
            to[i] = static_cast<uint32_t>(from[i]) == na_pattern ? na : static_cast<double>(from[i]);
        return;
    }
    if (c.from == S_MODE_REAL && c.to == S_MODE_DOUBLE && src != dst) {
        // Single to double (the results of old-S commands): the element
        // table's tests in one pass (the NA word is one of the NaNs).
        static_assert((na_pattern & 0x7f800000u) == 0x7f800000u && (na_pattern & 0x007fffffu));
        const double na = na_double(NA_CODE_NA, c.ev), nan = na_double(NA_CODE_NAN, c.ev);
        const float *from = src->value.Float;
        double *to = dst->value.Double;
        for (long i = 0; i < n; i++) {
            switch (kernel_na_code_single(from + i)) {
            case NA_CODE_NONE: to[i] = static_cast<double>(from[i]); break;
            case NA_CODE_NA: to[i] = na; break;
            default: to[i] = nan;
            }
        }
        return;
    }
    for (long i = 0; i < n; i++) {
        element e = read_element(src, c.from, i);
        switch (c.to) {
        case S_MODE_LGL: dst->value.Long[i] = to_logical(e, c); break;
        case S_MODE_INT: dst->value.Long[i] = to_integer(e, c); break;
        case S_MODE_REAL: {
            float f = to_single(e, c);
            std::memcpy(dst->value.Float + i, &f, sizeof f);
            break;
        }
        case S_MODE_DOUBLE: {
            double d = to_double(e, c);
            std::memcpy(dst->value.Double + i, &d, sizeof d);
            break;
        }
        default: {
            s_complex z = to_complex(e, c);
            std::memcpy(dst->value.Complex + i, &z, sizeof z);
            break;
        }
        }
    }
}

// The source modes the element table converts from.
bool table_source(long mode) {
    return mode == S_MODE_LGL || mode == S_MODE_INT || mode == S_MODE_REAL ||
           mode == S_MODE_DOUBLE || mode == S_MODE_COMPLEX || mode == S_MODE_CHAR;
}

// Whether x's values may be rewritten where they lie: a value in the
// header's own slot always; a temporary block (no binding but the
// caller's own `held` raises counts it); and, with nothing held, a block
// counted for a bound header, taken as that binding's own object (.Call
// under COPY=F hands the routine the caller's object to work in).  Any
// other header that shares a counted block (the caller's matrix whose
// data .Call's shallow copy shares, an object of a database, a permanent
// one) would see the change.
bool values_are_own(const s_object *x, long held, evaluator_record *ev) {
    if (has_slot_value(x)) return true;
    long count = get_ref_count(x, ev);
    if (count >= 0 && count <= held) return true;
    return held == 0 && count >= 1 && x->frame;
}

// Targets logical to complex.  With copy 0 the header receives the
// converted values; they are written over the source's only when its
// values are its own (own_values).
s_object *convert_numeric(s_object *object, long from, long to, int strict, int copy,
                          bool own_values, evaluator_record *ev) {
    conversion c{from, to, strict, object, ev};
    if (!table_source(from)) no_conversion(c);
    long n = object->length;
    // The target element is no wider than the source's: convert in the
    // source's block (or in a full copy of it).  Mapped values are never
    // written in place.
    bool narrower = to == S_MODE_LGL || to == S_MODE_INT || to == S_MODE_REAL ||
                    (to == S_MODE_DOUBLE && from == S_MODE_COMPLEX);
    if (narrower && !object->map && object->value.Ptr && (copy || own_values)) {
        s_object *target = copy ? copy_data(object, nullptr, ev) : object;
        if (!copy) {
            target->mode = to;
            target->Class = mode_class(to, ev);
        }
        convert_elements(target, target, n, c);
        if (from == S_MODE_CHAR) {
            // The block now holds atomic values, not packed-string pointers.
            if (S_arena *a = storage_arena_of(target->value.Ptr))
                if (a->why == WHY_STRINGS) a->why = WHY_ATOMIC;
        }
        return target;
    }
    s_object *result = alcvec_to_fill(to, n, ev);
    result->name = object->name;
    convert_elements(object, result, n, c);
    return result;
}

// Atomic source to a recursive target: a list of one-element vectors.
s_object *split_atomic(s_object *object, long from, evaluator_record *ev) {
    long n = object->length;
    s_object *result = alcvec(S_MODE_LIST, n, ev);
    result->name = object->name;
    size_t size = static_cast<size_t>(mode_size(from));
    bool removable = from == S_MODE_CHAR && S_is_env_removable_char();
    for (long i = 0; i < n; i++) {
        s_object *e = alcvec(from, 1, ev);
        std::memcpy(static_cast<char *>(e->value.Ptr),
                    static_cast<char *>(object->value.Ptr) + static_cast<size_t>(i) * size, size);
        if (removable) S_copy_strings(e, e, ev);
        result->value.tree[i] = e;
    }
    return result;
}

// Recursive source to character: the deparsed text of each element.
s_object *deparse_elements(s_object *object, evaluator_record *ev) {
    long n = object->length;
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        s_object *lines = upcalls().deparse(object->value.tree[i], ev);
        char *text;
        if (!lines || lines->length == 0)
            text = Empty_name->value.Char;
        else if (lines->length == 1)
            text = lines->value.String[0];
        else
            text = ch_collapse(lines, ev);
        result->value.String[i] = text;
    }
    return result;
}

// Step 1 of coedata: objects of classes with slots.  *done when the class
// system gave the result; else the object to convert (a string object's
// character data, or the object with its class removed).
s_object *classed_conversion(s_object *object, long *mode, bool *done, evaluator_record *ev) {
    *done = false;
    class_record *cl = object->Class;
    if (!cl || cl == mode_class(object->mode, ev)) return object;  // a plain vector
    complete_class_record(cl, ev);
    if (!class_has_slots(cl)) return object;
    if (is_string_object(object, ev)) {
        s_object *chars = upcalls().as_class(object, s_character_class(), 1, ev);
        if (*mode == S_MODE_ANY && chars) {
            *done = true;
            return chars;
        }
        // From here on the source is the character data.
        return chars && chars->mode == S_MODE_CHAR ? chars : object;
    }
    if (*mode == S_MODE_ANY) {
        if (s_object *v = upcalls().as_class(object, s_vector_class(), 1, ev)) {
            *done = true;
            return v;
        }
        return object;
    }
    class_record *target = mode_class(*mode, ev);
    if (object_is_class(object, s_vector_class(), ev)) {
        // A vector as the class of the mode, strictly: a conversion the
        // class system can't make is an error here.
        *done = true;
        complete_class_record(target, ev);
        if (object->Class == target) return object;
        // A conversion that asks for itself again (the class system falling
        // back on coercing the data) would never end.
        storage_state &st = storage_st();
        const storage_state::class_conversion asked{object, cl, target};
        s_object *r = nullptr;
        if (st.converting != asked) {
            scoped_value converting(st.converting, asked);
            r = upcalls().as_class(object, target, 0, ev);
        }
        if (r) return r;
        s_error(ev, "Can't coerce object from class \"%s\" to class \"%s\"",
                cl->name ? cl->name : "<unknown>", target->name);
    }
    if (!mode_is_recursive(*mode) || object_is_class(object, target, ev)) {
        if (s_object *r = upcalls().as_class(object, target, 1, ev)) {
            *done = true;
            return r;
        }
        return object;
    }
    remove_class(object, ev);
    return object;
}

}  // namespace

// ---- coedata ---------------------------------------------------------------

namespace {

// coedata of an object whose count includes `held` raises of the caller's
// own (coevec's on a structure's data part).
s_object *coedata_held(s_object *object, long mode, int strict, int copy, long held,
                       evaluator_record *ev) {
    storage_state &st = storage_st();
    bool done = false;
    s_object *given = object;
    object = classed_conversion(object, &mode, &done, ev);
    if (done) return object;
    if (object != given) held = 0;
    long from = object->mode;

    if (mode == S_MODE_ANY) mode = from;
    if (object->length < min_length(mode))
        s_error(ev, "Invalid data to convert from \"%s\" to \"%s\" (too short)",
                class_name_of(object), mode_name(mode, ev));
    if (mode == from) return object;

    s_object *saved = nullptr;
    if (from == S_MODE_NAME || from == TOK_SYSTEM) copy = 1;
    if (!copy) saved = duplicate_header(object, ev);
    // Values shared with others stay theirs: converted into a block of the
    // header's own, the old block keeps its counts (all but ours).
    bool own = copy || values_are_own(object, held, ev);
    st.generated_na = 0;

    s_object *result = nullptr;
    if (from == S_MODE_NULL || from == S_MODE_MISSING) {
        result = alcvec(mode, 0, ev);
        result->name = object->name;
    } else if (from == S_MODE_NAME || from == TOK_SYSTEM) {
        const char *text = object->value.Char ? object->value.Char : "";
        if (mode == S_MODE_CHAR) {
            result = alcvec(S_MODE_CHAR, 1, ev);
            result->value.String[0] = c_s_cpy(text, ev);
        } else if (mode_is_recursive(mode)) {
            result = alcvec(mode, 1, ev);
            result->value.tree[0] = object;
        } else {
            result = alcvec(mode, 0, ev);
            result->name = object->name;
        }
    } else if (from == S_MODE_RAW) {
        if (!mode_is_recursive(mode))
            s_error(ev, "can't coerce RAW data object to \"%s\"", mode_name(mode, ev));
        result = alcvec(mode, 1, ev);
        result->name = object->name;
        // Converting in place releases the object's old block below, so the
        // element then needs a block of its own.
        result->value.tree[0] =
            copy ? duplicate_header(object, ev) : copy_lev(object, 0, nullptr, ev);
    } else if (mode == S_MODE_NAME) {
        result = alc_name(string_value(object, ev), ev);
        result->name = object->name;
    } else if (mode >= S_MODE_LGL && mode <= S_MODE_COMPLEX && mode != S_MODE_CHAR &&
               mode != S_MODE_LIST) {
        result = convert_numeric(object, from, mode, strict, copy, own, ev);
    } else if (mode == S_MODE_CHAR) {
        if (mode_is_recursive(from)) {
            result = deparse_elements(object, ev);
        } else {
            result = enc_data(object, ev);
            if (result != object) result->name = object->name;
        }
    } else {
        if (object->length < min_length(mode))
            s_error_call(object, ev, "Object's length too small to coerce to mode %s",
                         mode_name(mode, ev));
        if (!mode_is_recursive(mode)) {
            result = alcvec(mode, 0, ev);
            result->name = object->name;
        } else if (mode_is_atomic(from)) {
            result = split_atomic(object, from, ev);
        } else if (mode_is_recursive(from)) {
            // The elements are kept; a copy gets a header of its own so the
            // caller's object keeps its mode.
            result = copy ? copy_lev(object, 0, nullptr, ev) : object;
        } else {
            result = alcvec(mode, 1, ev);
            result->value.tree[0] = duplicate_header(object, ev);
        }
    }

    if (result != object && !copy) {
        result->name = object->name;
        result->Type = object->Type;
        bool new_block = result->value.Ptr != saved->value.Ptr;
        if (new_block && object->frame) incr_ref_count(result, 1, ev->cur_frame_obj, ev);
        copy_header(object, result);
        // The converted values now live under the object's own header; the
        // header they were made with is held by nothing (names may be
        // shared and stay).
        if (result->mode != S_MODE_NAME) free_header(result, ev);
        result = object;
        if (new_block && (own || held > 0 || object->frame)) decr_ref_count(saved, 0, ev->cur_frame_obj, ev);
        else free_header(saved, ev);
    } else if (saved) {
        free_header(saved, ev);
    }
    result->mode = static_cast<int32_t>(mode);
    result->Class = mode_class(mode, ev);
    if (st.generated_na > 0) {
        long count = st.generated_na;
        st.generated_na = 0;
        s_warning(ev, "%ld missing values generated coercing from %s to %s", count,
                  mode_name(from, ev), mode_name(mode, ev));
    }
    return result;
}

}  // namespace

s_object *coedata(s_object *object, long mode, int strict, int copy, evaluator_record *ev) {
    return coedata_held(object, mode, strict, copy, 0, ev);
}

// ---- coevec and coeves ----------------------------------------------------------

extern "C" S_EXPORT s_object *coevec(s_object *object, long mode, int strict, int copy,
                                     evaluator_record *ev) {
    if (s_check_on(ev)) Sanity(object, "Vector argument to coevec", ev);
    if (copy == 63) copy = object->frame ? 1 : 0;
    if (object->mode != S_MODE_STRUCTURE) return coedata(object, mode, strict, copy, ev);

    if (object->length < 1)
        s_error(ev, "Invalid structure (class \"%s\"): no data", class_name_of(object));
    s_object *data = object->value.tree[0];
    if (!copy && mode != S_MODE_ANY && mode != data->mode) data = duplicate_header(data, ev);

    incr_ref_count(data, 0, data->frame, ev);
    s_object *result = coedata_held(data, mode, strict, copy, 1, ev);
    decr_ref_count(result, 0, nullptr, ev);
    // A new result leaves the data part as it was: take back its raise too.
    if (result != data) decr_ref_count(data, 0, nullptr, ev);

    if (mode_is_recursive(result->mode) &&
        (object->Class == s_name_class() || x_which_comp(".Names", object, ev) > 0)) {
        s_object *named = New_vector(ev);
        *named = copy ? *copy_lev(result, 0, ev->cur_frame_obj, ev) : *result;
        s_object *names = get_names(object);
        long n_names = names ? names->length : 0;
        if (n_names != named->length)
            s_error(ev, "inconsistent names: vector has %ld elements but %ld names",
                    static_cast<long>(named->length), n_names);
        long frame = get_storage_frame(named, ev);
        long *where = has_counted_values(named) ? &frame : nullptr;
        for (long i = 0; i < named->length; i++) {
            s_object *e = s_header_for_object(named->value.tree[i], where, ev);
            e->name = interned_text(names->value.String[i], ev);
            named->value.tree[i] = e;
        }
        result = named;
    }
    return coedata(result, mode, strict, copy, ev);
}

extern "C" S_EXPORT s_object *coeves(s_object *object, long mode, int strict, int copy,
                                     s_object **out, evaluator_record *ev) {
    s_object *result = coevec(object, mode, strict, copy, ev);
    if (out) *out = result;
    if (object->mode != S_MODE_STRUCTURE || !result) return result;
    int32_t position = 0;
    s_object *data = x_data_slot(object, &position, ev);
    if (result == data) return object;
    if (position < 1 || position > object->length) position = 1;
    s_object *target = object;
    if (copy) {
        target = alcvec(S_MODE_STRUCTURE, object->length, ev);
        target->Class = object->Class;
        target->name = object->name;
        for (long i = 0; i < object->length; i++)
            if (i != position - 1)
                target->value.tree[i] = copy_data(object->value.tree[i], nullptr, ev);
    }
    result->name = interned_text(".Data", ev);
    target->value.tree[position - 1] = result;
    return target;
}

// ---- logical words ------------------------------------------------------------

namespace {

// Equal ignoring the case of ASCII letters; other bytes (those of multibyte
// characters included) must match exactly and never match a letter.
bool same_word(const char *text, const char *word) {
    for (; *text && *word; text++, word++) {
        unsigned char c = static_cast<unsigned char>(*text);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c != static_cast<unsigned char>(*word)) return false;
    }
    return *text == 0 && *word == 0;
}

}  // namespace

extern "C" S_EXPORT int S_char_to_lgl(const char *text, int32_t *out) {
    int32_t na = static_cast<int32_t>(na_pattern);
    if (out) *out = na;
    if (!text || !*text) return 0;
    int32_t value;
    if (same_word(text, "T") || same_word(text, "TRUE"))
        value = 1;
    else if (same_word(text, "F") || same_word(text, "FALSE"))
        value = 0;
    else if (same_word(text, "NA"))
        value = na;
    else
        return 0;
    if (out) *out = value;
    return 1;
}

// ---- mode questions ------------------------------------------------------------

long coerce_to(long mode1, long mode2, evaluator_record *ev) {
    if (mode1 == S_MODE_MISSING) mode1 = S_MODE_NULL;
    if (mode2 == S_MODE_MISSING) mode2 = S_MODE_NULL;
    long lo = mode1 < mode2 ? mode1 : mode2;
    long hi = mode1 < mode2 ? mode2 : mode1;
    if (hi == S_MODE_NAME)
        return lo == S_MODE_NAME || mode_is_atomic(lo) ? long{S_MODE_CHAR} : long{TOK_EXPRESSION};
    if (lo == S_MODE_NAME) return TOK_EXPRESSION;
    if (lo == hi) return lo;
    if (mode_is_atomic(hi)) {
        if (lo == S_MODE_LIST) return S_MODE_LIST;
        if (hi == S_MODE_COMPLEX) return lo == S_MODE_CHAR ? S_MODE_CHAR : S_MODE_COMPLEX;
        if (hi == S_MODE_RAW) {
            if (lo == S_MODE_NULL) return S_MODE_RAW;
            s_error(ev, "\"%s\" data can't be combined with \"raw\" data", mode_name(lo, ev));
        }
        return hi;
    }
    if (mode_is_atomic(lo)) return hi;
    if (lo == TOK_EXPRESSION || hi == TOK_EXPRESSION) return TOK_EXPRESSION;
    if (lo == TOK_GRAPHICS || hi == TOK_GRAPHICS) return TOK_GRAPHICS;
    if (is_language_mode(lo) && (token_info(lo) & TOKEN_IS_CODE)) return TOK_EXPRESSION;
    if (!is_language_mode(hi) || !(token_info(hi) & TOKEN_IS_CODE)) return S_MODE_LIST;
    return TOK_EXPRESSION;
}

long min_length(long mode) {
    switch (mode) {
    case TOK_NAME:
    case TOK_REPEAT:
    case TOK_CALL:
    case TOK_FUNCTION: return 1;
    case TOK_COMPILED:
    case TOK_LBRACKET:
    case TOK_EQ_ASSIGN:
    case TOK_ASSIGN:
    case TOK_RIGHT_ASSIGN:
    case TOK_IF:
    case TOK_WHILE:
    case TOK_ARGUMENT:
    case TOK_LBB:
    case TOK_SUPER_ASSIGN:
    case TOK_INTERNAL:
    case TOK_S_CALL: return 2;
    case TOK_FOR:
    case TOK_EVAL_FRAME: return 3;
    default: return 0;
    }
}

long runnable_length(long mode) {
    switch (mode) {
    case TOK_NAME: return 0;
    case TOK_DOT_CALL:
    case TOK_DOTS_CALL: return 1;
    default: return min_length(mode);
    }
}

long max_length(long mode) {
    long size = mode_size(mode);
    if (size == 0) {
        size = 4;
        if (const char *env = std::getenv("S_DEFAULT_ELEMSIZE")) {
            long v = std::strtol(env, nullptr, 10);
            if (v >= 1) size = v;
        }
    }
    return 2147483647L / size;
}

int coe_exact_to_int(void *value, long mode) {
    double x;
    switch (mode) {
    case S_MODE_LGL:
    case S_MODE_INT: return 1;
    case S_MODE_REAL: {
        float f;
        std::memcpy(&f, value, sizeof f);
        x = static_cast<double>(f);
        break;
    }
    case S_MODE_DOUBLE: std::memcpy(&x, value, sizeof x); break;
    default: return 0;
    }
    if (!(x == std::floor(x)) || std::fabs(x) > 2147483647.0) return 0;
    int32_t i = static_cast<int32_t>(x);
    std::memcpy(value, &i, sizeof i);
    return 1;
}

s_object *coestr(s_object *object, evaluator_record *ev) {
    s_object *data = duplicate_header(object, ev);
    s_object *structure = alcvec(S_MODE_STRUCTURE, 1, ev);
    structure->name = object->name;
    structure->value.tree[0] = data;
    data->name = interned_text(".Data", ev);
    *object = *structure;
    return object;
}

