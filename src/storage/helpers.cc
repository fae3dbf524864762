// Object helper functions: the data part's mode and length, tests on it, the
// guard against self-containing objects, string equality and joining,
// missing-value tests, NO_NAME, deep identity and the generalised transpose
// gt; and the small services the copying and coercion code shares.
#include "core/class_record.h"
#include "storage/class_hooks.h"
#include "storage/helpers.h"

#include "core/constants.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/na.h"
#include "core/tokens.h"
#include "storage/alloc.h"
#include "storage/coerce.h"
#include "storage/names.h"
#include "storage/object.h"
#include "storage/strings.h"

#include <cstring>
#include <vector>

// ---- shared services ----------------------------------------------------------

bool s_check_on(const evaluator_record *ev) {
    return ev && ev->options && ev->options->check;
}

const char *class_name_of(const s_object *object) {
    if (object && object->Class && object->Class->name) return object->Class->name;
    return "<unknown>";
}

// A null text becomes the empty name. The characters belong to the name table, so callers share
// them and should not write to them.
char *interned_text(const char *text, evaluator_record *ev) {
    return make_name(text ? text : "", ev)->value.Char;
}

// A shallow copy: the new header shares the value pointer with the old one, so a write through
// either is seen by both. Type is copied as well, and NO_NAME has to set it again.
s_object *duplicate_header(const s_object *object, evaluator_record *ev) {
    s_object *h = New_vector(ev);
    *h = *object;
    return h;
}

namespace {

// The object's class is the class of its mode: no class system needed.
bool plain_class(const s_object *object, evaluator_record *ev) {
    return object->Class == mode_class(object->mode, ev);
}

}  // namespace

// The cheap pointer test comes before the class system is asked. A class without a positive number
// cannot be looked up by index and counts as no match, and only an answer of exactly 1 is taken as
// yes.
bool object_is_class(s_object *object, class_record *cl, evaluator_record *ev) {
    if (!object || !cl || !object->Class) return false;
    if (object->Class == cl) return true;
    if (cl->number <= 0) return false;
    return storage_hooks.is_object_index(object, cl->number, object->Class, ev) == 1;
}

// An ordinary vector has the class of its mode and is turned away before any class lookup. If the
// "string" class is not defined, the answer is false.
bool is_string_object(s_object *object, evaluator_record *ev) {
    if (!object || !object->Class || plain_class(object, ev)) return false;
    class_record *string_class = storage_hooks.get_s_class("string", ev);
    return string_class && object_is_class(object, string_class, ev);
}

// To be set by the code that knows how string objects are laid out. While it is null, string_count
// uses the header's length.
long (*string_object_length)(s_object *object) = nullptr;

namespace {

// Number of strings of a string-class object, as its class counts them.
long string_count(s_object *object) {
    return string_object_length ? string_object_length(object) : object->length;
}

// A structure's data part: by name for a virtual class, else the first
// element; null when there is none (never raises).
s_object *data_part_or_null(s_object *object, evaluator_record *ev) {
    if (object->length < 1 || !object->value.Ptr) return nullptr;
    class_record *cl = object->Class;
    if (cl && cl->is_virtual) {
        long pos = storage_hooks.which_component(".Data", object, ev);
        // Component positions count from 1, the tree from 0. A position outside 1 to length, such
        // as 0, gives null.
        return pos >= 1 && pos <= object->length ? object->value.tree[pos - 1] : nullptr;
    }
    return object->value.tree[0];
}

}  // namespace

// ---- data part ------------------------------------------------------------------

extern "C" {

// Follows nested structures down to the data. A structure holding a structure that holds a double
// vector takes two turns and gives S_MODE_DOUBLE. Objects that are no structure are judged by
// their class, and by their own mode if that settles nothing.
S_EXPORT long Data_mode(s_object *object, evaluator_record *ev) {
    while (object->mode == S_MODE_STRUCTURE) {
        // An empty structure is an error here, while Data_length answers 0 for it.
        if (object->length < 1) s_error_call(object, ev, "Invalid structure: no data");
        s_object *data = object->Class && object->Class->is_virtual
                             ? storage_hooks.data_slot(object, nullptr, ev)
                             : object->value.tree[0];
        if (mode_is_atomic(data->mode)) return data->mode;
        object = data;
    }
    if (plain_class(object, ev)) return object->mode;
    if (is_string_object(object, ev)) return S_MODE_CHAR;
    if (object_is_class(object, s_vector_class, ev)) {
        // A class derived from the vector class is converted first, and its mode is taken only if
        // the outcome is a plain vector. Otherwise the object's own mode is the answer.
        s_object *v = object->Class == s_vector_class ? object
                                                      : storage_hooks.as_class(object, s_vector_class, 1, ev);
        if (v && plain_class(v, ev)) return v->mode;
    }
    return object->mode;
}

S_EXPORT int s_check_data(s_object *object, int code, evaluator_record *ev) {
    // An atomic object needs no class questions, so the full search is kept for the others.
    long m = mode_is_atomic(object->mode) ? object->mode : Data_mode(object, ev);
    switch (code) {
    case 0: return mode_is_atomic(m);
    case 1: return mode_is_recursive(m);
    // Logical counts as numeric here, complex does not.
    case 2: return m == S_MODE_LGL || m == S_MODE_INT || m == S_MODE_REAL || m == S_MODE_DOUBLE;
    default: s_error(ev, "internal error: bad code (%d) to s_check_data", code);
    }
}

S_EXPORT long Data_length(s_object *object, evaluator_record *ev) {
    while (object->mode == S_MODE_STRUCTURE) {
        // A structure without a data part has length 0. Using data_part_or_null instead of the
        // slot hook keeps this call from raising.
        s_object *data = data_part_or_null(object, ev);
        if (!data) return 0;
        if (mode_is_atomic(data->mode)) return data->length;
        object = data;
    }
    if (is_string_object(object, ev)) return string_count(object);
    return object->length;
}

// Counts the places where object occurs in container, at any depth, or answers 1 at the first if
// stop_at_first is set. For a list of x and an inner list of x and y, looking for x gives 2.
S_EXPORT long found_in(s_object *container, s_object *object, int stop_at_first, evaluator_record *ev) {
    if (!container || !mode_is_recursive(container->mode) || !container->value.tree) return 0;
    long count = 0;
    // The first element of an object of the replace class is left out of the search.
    long start = container->Class == s_replace_class ? 1 : 0;
    for (long i = start; i < container->length; i++) {
        s_object *el = container->value.tree[i];
        if (!el) continue;
        // Sharing the data block counts as being the same object, so a copied header is found too.
        // A match is not entered, which ends the descent where a loop leads back to the object.
        if (el == object || (el->value.Ptr && object && el->value.Ptr == object->value.Ptr)) {
            if (stop_at_first) return 1;
            count++;
        } else if (mode_is_recursive(el->mode) && el->value.Ptr) {
            long inner = found_in(el, object, stop_at_first, ev);
            if (inner && stop_at_first) return 1;
            count += inner;
        }
    }
    return count;
}

S_EXPORT void rec_check(s_object *object, const char *label, evaluator_record *ev) {
    if (!object || !mode_is_recursive(object->mode) || !object->value.Ptr) return;
    // Looks for the object inside itself; the first hit is enough to raise the error.
    if (found_in(object, object, 1, ev) > 0)
        s_error(ev, "Bad S object, contains pointer to itself, in %s", label ? label : "");
}

// ---- strings ------------------------------------------------------------------------

S_EXPORT int name_eq(const char *a, const char *b, evaluator_record *) {
    // Two null strings are equal, but a null string and an empty one are not.
    if (a == b) return 1;
    if (!a || !b) return 0;
    return std::strcmp(a, b) == 0;
}

// Writes the n strings (null ones empty) joined by newlines into out.
static void join_lines(char *const *s, long n, char *out) {
    // The caller provides the room: the string lengths, n - 1 newlines and the terminator. The
    // strings "a", null and "b" give a, two newlines and b, so a null string still leaves an empty
    // line.
    char *p = out;
    for (long i = 0; i < n; i++) {
        if (i > 0) *p++ = '\n';
        if (s[i]) {
            size_t len = std::strlen(s[i]);
            std::memcpy(p, s[i], len);
            p += len;
        }
    }
    *p = 0;
}

S_EXPORT char *ch_collapse(s_object *object, evaluator_record *ev) {
    long n = object->length;
    char **s = object->value.String;
    // One byte is added per string for its newline and one for the terminator, which leaves one
    // byte to spare when there are strings. With none, the single byte holds an empty result.
    size_t total = 1;
    for (long i = 0; i < n; i++) total += (s[i] ? std::strlen(s[i]) : 0) + 1;
    char *out = static_cast<char *>(S_alloc(static_cast<long>(total), 1, ev));
    join_lines(s, n, out);
    return out;
}

S_EXPORT char *collapse_char(s_object *object, int crlf) {
    long n = object->length;
    if (n < 1) return nullptr;
    char **s = object->value.String;
    // Counts the newlines between the strings and, when crlf is set, those inside them as well,
    // since both kinds grow by a byte.
    size_t total = 0, separators = static_cast<size_t>(n - 1);
    for (long i = 0; i < n; i++) {
        if (!s[i]) continue;
        total += std::strlen(s[i]);
        if (crlf)
            for (const char *c = s[i]; *c; c++) separators += *c == '\n';
    }
    // A single string with nothing to expand is returned itself, not a copy, so the result may
    // share memory with the object. It is null if that one string is null.
    if (separators == 0) return s[0];
    // For a, newline, b and a second string c, total is 4 and separators 2, giving 9 bytes with
    // crlf. The expanded text needs 8, because the inner newline is already part of total.
    size_t bytes = total + separators * (crlf ? 2 : 1) + 1;
    char *out = static_cast<char *>(S_alloc(static_cast<long>(bytes), 1, S_evaluator));
    join_lines(s, n, out);
    // The buffer was sized for the expanded text, so the expansion can be done in place.
    if (crlf) S_lf_to_crlf(out, out);
    return out;
}

// Makes the slot's block length bytes long, terminator included, and fills it with text. A
// negative length means as long as the text needs. With a null text and a given length the block
// is only resized.
S_EXPORT void realloc_char(char **slot, const char *text, long length, evaluator_record *ev) {
    if (!slot) return;
    if (length < 0) {
        if (!text) return;
        length = static_cast<long>(std::strlen(text)) + 1;
    }
    char *block = *slot;
    // The size held is judged from the block's text, up to its first null byte, so a block padded
    // with zeros counts as shorter than it is.
    long held = block ? static_cast<long>(std::strlen(block)) + 1 : 0;
    if (held != length) {
        block = static_cast<char *>(S_realloc(block, length, held, 1, ev));
        *slot = block;
    }
    if (!text || length < 1) return;
    // Never read past the text, and keep the block terminated.
    size_t have = std::strlen(text) + 1;
    // With a length of 6, "abc" copies 4 bytes and the last 2 are zeroed. With a length of 4,
    // "abcdef" copies "abcd" and the last byte is then overwritten, leaving "abc".
    size_t n = have < static_cast<size_t>(length) ? have : static_cast<size_t>(length);
    if (std::memcmp(block, text, n) != 0) std::memcpy(block, text, n);
    if (n < static_cast<size_t>(length))
        std::memset(block + n, 0, static_cast<size_t>(length) - n);
    else if (block[length - 1] != 0)
        block[length - 1] = 0;
}

// ---- missing values -------------------------------------------------------------

S_EXPORT int s_has_nas(s_object *object, evaluator_record *) {
    long n = object->length;
    // Looks at the object's own mode only: character vectors, lists and structures give 0, without
    // a look at their elements. The scan stops at the first missing value, and a complex number is
    // missing if either part is.
    switch (object->mode) {
    case S_MODE_LGL:
    case S_MODE_INT:
        for (long i = 0; i < n; i++)
            if (static_cast<uint32_t>(object->value.Long[i]) == na_pattern) return 1;
        return 0;
    case S_MODE_REAL:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_single(object->value.Float + i)) return 1;
        return 0;
    case S_MODE_DOUBLE:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_double(object->value.Double + i)) return 1;
        return 0;
    case S_MODE_COMPLEX:
        for (long i = 0; i < n; i++)
            if (kernel_na_code_double(&object->value.Complex[i].re) ||
                kernel_na_code_double(&object->value.Complex[i].im))
                return 1;
        return 0;
    default: return 0;
    }
}

// Returns 0 when nothing is missing; otherwise the error is raised.
S_EXPORT int no_nas_allowed(s_object *object, evaluator_record *ev) {
    if (s_has_nas(object, ev)) s_error(ev, "Missing values not allowed");
    return 0;
}

// ---- headers and identity ------------------------------------------------------------

S_EXPORT s_object *NO_NAME(s_object *object, evaluator_record *ev) {
    char *empty = Empty_name->value.Char;
    // A reference is given a header of its own first, so the name is cleared there and not on the
    // reference.
    if (object->Type == S_TYPE_REFERENCE) {
        s_object *h = s_header_for_object(object, nullptr, ev);
        h->name = empty;
        return h;
    }
    // An object with a null or empty name is returned as it is. Otherwise the name is cleared on a
    // fresh header, so the caller's object keeps its name; both share the same data.
    if (object->name && *object->name && object->name != empty) {
        s_object *h = duplicate_header(object, ev);
        h->name = empty;
        h->Type = S_TYPE_OBJECT;
        return h;
    }
    return object;
}

// The answer is one of the two built-in logical objects, so it can be tested by comparing
// pointers, as the recursion does. Names of the objects take no part in the comparison. Two null
// pointers are identical, one null is not.
S_EXPORT s_object *s_identical_objects(s_object *a, s_object *b) {
    if (a == b) return blt_in_TRUE;
    if (!a || !b) return blt_in_FALSE;
    // The same block is only a shortcut when there is a block.
    if (a->value.Ptr && a->value.Ptr == b->value.Ptr && a->length == b->length)
        return blt_in_TRUE;
    if (a->Class != b->Class || a->length != b->length || a->mode != b->mode)
        return blt_in_FALSE;
    long mode = a->mode;
    // A name holds a single text in place of an array, so it is compared before the element-wise
    // cases.
    if (mode == S_MODE_NAME)
        return name_eq(a->value.Char, b->value.Char, S_evaluator) ? blt_in_TRUE : blt_in_FALSE;
    long n = a->length;
    if (n == 0 || a->value.Ptr == b->value.Ptr) return blt_in_TRUE;
    if (!a->value.Ptr || !b->value.Ptr) return blt_in_FALSE;
    if (mode_is_recursive(mode)) {
        for (long i = 0; i < n; i++)
            if (s_identical_objects(a->value.tree[i], b->value.tree[i]) != blt_in_TRUE)
                return blt_in_FALSE;
        return blt_in_TRUE;
    }
    if (mode == S_MODE_CHAR) {
        for (long i = 0; i < n; i++)
            if (!name_eq(a->value.String[i], b->value.String[i], S_evaluator)) return blt_in_FALSE;
        return blt_in_TRUE;
    }
    // Numbers are compared byte by byte, not by value: 0.0 and -0.0 differ, while two NaNs with
    // the same bits are identical.
    size_t bytes = static_cast<size_t>(mode_size(mode)) * static_cast<size_t>(n);
    return std::memcmp(a->value.Ptr, b->value.Ptr, bytes) == 0 ? blt_in_TRUE : blt_in_FALSE;
}

// ---- generalised transpose -----------------------------------------------------------

S_EXPORT void gt(void *data, int32_t *size, int32_t *dims, int32_t *ndims, int32_t *perm) {
    // Bad arguments make the call return without a message, the data unchanged. Fewer than two
    // dimensions leave nothing to transpose. The dims array is not rewritten, so the caller has to
    // permute it to match.
    if (!data || !size || !dims || !ndims || !perm) return;
    int32_t k = *ndims;
    if (k < 2 || *size < 1) return;
    size_t total = 1;
    for (int32_t d = 0; d < k; d++) {
        if (dims[d] < 1) return;
        // The element count and the byte count are both checked for overflow, as the buffer size
        // and the offsets below depend on them.
        if (__builtin_mul_overflow(total, static_cast<size_t>(dims[d]), &total)) return;
    }
    size_t elsize = static_cast<size_t>(*size), bytes;
    if (__builtin_mul_overflow(total, elsize, &bytes)) return;
    // The permutation must name every dimension once; anything else would
    // index outside the array.
    std::vector<char> seen(static_cast<size_t>(k), 0);
    for (int32_t t = 0; t < k; t++) {
        if (perm[t] < 0 || perm[t] >= k || seen[static_cast<size_t>(perm[t])]) return;
        seen[static_cast<size_t>(perm[t])] = 1;
    }
    // The first dimension runs fastest, so stride is the product of the dimensions before it: dims
    // 2, 3, 4 give 1, 2, 6. digit holds the source index of the current element, one entry per
    // dimension.
    std::vector<size_t> stride(static_cast<size_t>(k)), digit(static_cast<size_t>(k), 0);
    stride[0] = 1;
    for (int32_t d = 1; d < k; d++)
        stride[static_cast<size_t>(d)] =
            stride[static_cast<size_t>(d - 1)] * static_cast<size_t>(dims[d - 1]);

    evaluator_record *ev = S_evaluator;
    // The result is built in a separate buffer, since writing into data would destroy elements
    // still to be read.
    char *scratch = static_cast<char *>(S_ok_calloc(total, elsize, ev));
    const char *src = static_cast<const char *>(data);
    size_t from = 0;  // source index of the output element in hand
    for (size_t j = 0; j < total; j++) {
        std::memcpy(scratch + j * elsize, src + from * elsize, elsize);
        // Next output element: count up the mixed-radix digits, the fastest
        // running along dimension perm[0].
        for (int32_t t = 0; t < k; t++) {
            // With dims 2, 3 and perm 1, 0 the strides are 1 and 2. Dimension 1 runs first, so
            // from takes the values 0, 2, 4, then wraps and goes on with 1, 3, 5.
            size_t d = static_cast<size_t>(perm[t]);
            if (++digit[d] < static_cast<size_t>(dims[d])) {
                from += stride[d];
                break;
            }
            // The digit has already been raised past its last value, so one less than it is the
            // number of strides to take back. The loop then carries into the next dimension of
            // perm.
            from -= (digit[d] - 1) * stride[d];
            digit[d] = 0;
        }
    }
    std::memcpy(data, scratch, bytes);
    S_ok_free(scratch, ev);
}

}  // extern "C"
