// Raw vectors and strings as bytes: equality of raw vectors, strings to raw
// bytes (or their hexadecimal digits), and case conversion.
#include "builtins/strings/bytes.h"

#include <climits>

#include "builtins/arithmetic/na.h"
#include "classes/classes.h"
#include "core/core.h"
#include "io/io.h"
#include "language/language.h"
#include "storage/storage.h"

extern "C" {

// ---- raw vectors -------------------------------------------------------------------------

S_EXPORT s_object *S_raw_ops(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    if (args->length != 2)
        s_error(ev, "internal operator code called with %ld arguments, expected 2",
                static_cast<long>(args->length));
    s_object *v[2];
    for (int k = 0; k < 2; k++) {
        s_object *a = args->value.tree[k];
        // Only an argument whose class is not exactly the raw class is coerced. The check that
        // follows covers both routes, so the loops below can read value.Raw without looking at the
        // mode again.
        v[k] = a->Class == s_raw_class() ? a : as_class(a, s_raw_class(), 0, ev);
        if (!v[k] || v[k]->mode != S_MODE_RAW)
            s_error(ev, "internal error: invalid objects given to the method for \"raw\"");
    }
    // The operator is told by the .Internal index, so the case labels here must stay in step with
    // the indices under which the operators are registered.
    long code = ev->internal_index;
    long na = v[0]->length, nb = v[1]->length;
    const unsigned char *a = v[0]->value.Raw, *b = v[1]->value.Raw;
    switch (code) {
    case 13:  // ==
    case 10:  // !=
    {
        bool eq = code == 13;
        // == and != give one answer for the whole vectors, not one per element. Different lengths
        // settle it before any byte is read, which also keeps memcmp within both blocks.
        if (na != nb) return eq ? blt_in_FALSE : blt_in_TRUE;
        // Two empty vectors give an empty logical for both operators, neither TRUE nor FALSE.
        if (na == 0) return alcvec(S_MODE_LGL, 0, ev);
        bool same = std::memcmp(a, b, static_cast<size_t>(na)) == 0;
        // With equal bytes and code 10, same is true and eq false, so the answer is FALSE; with
        // differing bytes both are false and it is TRUE.
        return same == eq ? blt_in_TRUE : blt_in_FALSE;
    }
    // The elementwise form stops at the shorter vector and does not recycle: lengths 3 and 5 give
    // 3 results.
    case 19: {
        long n = na < nb ? na : nb;
        s_object *r = alcvec(S_MODE_LGL, n, ev);
        for (long i = 0; i < n; i++) r->value.Long[i] = a[i] == b[i];
        return r;
    }
    default:
        s_error(ev, "Invalid internal code (%d) given to S_raw_ops: only equality ops meaningful",
                static_cast<int>(code));
    }
}

}  // extern "C"

namespace {

// Value of a hexadecimal digit, -1 for any other byte.
struct hex_table {
    // The elements are signed char because plain char may be unsigned, and -1 would then no longer
    // test as negative. The index must be an unsigned byte, hence the casts where the table is
    // read.
    signed char value[256];
    constexpr hex_table() : value{} {
        // The fill with -1 has to come first, since the three loops after it overwrite just the
        // digit entries.
        for (signed char &v : value) v = -1;
        for (int c = '0'; c <= '9'; c++) value[c] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; c++) value[c] = static_cast<signed char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; c++) value[c] = static_cast<signed char>(c - 'A' + 10);
    }
};
constexpr hex_table hex_digits;
constexpr const signed char *hex_value = hex_digits.value;

// Skips a leading "0x" in lower case only: in "0X1f" the X stays and is then refused as a non-hex
// character. s[1] is read only once s[0] is known to be '0', so an empty string is not read past
// its terminator.
inline const char *hex_digits_of(const char *s) {
    return s[0] == '0' && s[1] == 'x' ? s + 2 : s;
}

// The byte count of all strings; sizes beyond a vector's length are refused.
long checked_total(size_t total, evaluator_record *ev) {
    // The comparison is made in size_t, before the narrowing to long, so a huge total cannot turn
    // negative and pass. The message caps the figure at LONG_MAX for the same reason.
    if (total > static_cast<size_t>(max_length(S_MODE_RAW)))
        s_error(ev, "Trying to allocate a vector with too many elements (%ld)",
                static_cast<long>(total > static_cast<size_t>(LONG_MAX) ? LONG_MAX : total));
    return static_cast<long>(total);
}

}  // namespace

extern "C" {

// Both codings run twice over the strings, first to size the result and then to fill it, so the
// two passes must count alike.
S_EXPORT s_object *s_to_raw(s_object *strings, s_object *code_arg) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(strings, S_MODE_CHAR, 0, 63, ev);
    long code = long_value(code_arg, nullptr, ev);
    long n = s->length;
    char **text = s->value.String;
    if (code == 1) {
        // The bytes are joined end to end without terminators or separators: "ab" and "c" give the
        // three bytes of "abc", and the string boundaries are lost.
        size_t total = 0;
        for (long i = 0; i < n; i++) total += std::strlen(text[i]);
        s_object *r = alcvec(S_MODE_RAW, checked_total(total, ev), ev);
        unsigned char *out = r->value.Raw;
        for (long i = 0; i < n; i++) {
            size_t k = std::strlen(text[i]);
            std::memcpy(out, text[i], k);
            out += k;
        }
        return r;
    }
    if (code == 2) {
        size_t digits = 0;
        for (long i = 0; i < n; i++) {
            // Every digit is checked before anything is allocated, so the filling pass can use the
            // table's values without testing for -1.
            for (const char *p = hex_digits_of(text[i]); *p; p++)
                if (hex_value[static_cast<unsigned char>(*p)] < 0)
                    s_error(ev, "non-hex character in string %ld", i + 1);
            digits += std::strlen(hex_digits_of(text[i]));
        }
        // An odd number of digits is rounded up to a whole byte: 5 digits take 5 / 2 + 5 % 2 = 3
        // bytes.
        s_object *r = alcvec(S_MODE_RAW, checked_total(digits / 2 + digits % 2, ev), ev);
        unsigned char *out = r->value.Raw;
        // The count runs on across strings, so a byte may take its halves from two of them:
        // "0x1a2" and "b" give 1a 2b.
        size_t k = 0;  // digits placed so far; even k starts a byte
        for (long i = 0; i < n; i++)
            for (const char *p = hex_digits_of(text[i]); *p; p++, k++) {
                unsigned char d = static_cast<unsigned char>(hex_value[static_cast<unsigned char>(*p)]);
                // The first digit of a pair assigns the whole byte and so clears its low half,
                // which the second digit fills by or. With an odd count the last low half stays
                // zero: "abc" gives ab c0.
                if (k % 2 == 0) out[k / 2] = static_cast<unsigned char>(d << 4);
                else out[k / 2] |= d;
            }
        return r;
    }
    if (code == 3) s_error(ev, "Sorry,haven't implemented octal coding yet");
    s_error(ev, "got code %ld, only 1 (bytes), 2(hex), and 3(octal) valid", code);
}

S_EXPORT s_object *s_case_convert(s_object *strings, s_object *code_arg) {
    evaluator_record *ev = S_evaluator;
    s_object *s = coevec(strings, S_MODE_CHAR, 0, 63, ev);
    long code = long_value(code_arg, nullptr, ev);
    if (code != 0 && code != 1)
        s_error(ev, "code %d not understood (0=> to lower, 1=> to upper)", static_cast<int>(code));
    long n = s->length;
    // A private copy whatever the source: its strings may be shared.
    s_object *r = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        const char *from = s->value.String[i];
        // A missing string is known by its pointer, not its text, so the pointer itself is passed
        // on; a converted copy would no longer be recognised as missing.
        if (from == na_string) {
            r->value.String[i] = na_string;
            continue;
        }
        char *to = c_s_cpy(from, ev);
        for (char *p = to; *p;) {
            // Multibyte characters are stepped over whole, because a trail byte may have the value
            // of an ASCII letter in some encodings. The test of *p stops the step at the
            // terminator when the last character is cut short.
            int m = multibyte_char_length(p);
            if (m >= 2) {  // lead and trail bytes stay as they are
                for (int k = 0; k < m && *p; k++) p++;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(*p);
            *p++ = static_cast<char>(code ? std::toupper(c) : std::tolower(c));
        }
        r->value.String[i] = to;
    }
    S_copy_strings(r, r, ev);
    return r;
}

// ---- raw vectors from words and by size ------------------------------------------------------------------------

S_EXPORT s_object *S_raw_data(s_object *call, s_object *arglist, evaluator_record *ev) {
    (void)call;
    if (!arglist || arglist->length != 2)
        s_error(ev, "expected 2 arguments, not %ld", arglist ? static_cast<long>(arglist->length) : 0L);
    long n = long_value(arglist->value.tree[0], nullptr, ev);
    s_object *words = coevec(arglist->value.tree[1], S_MODE_CHAR, 0, 1, ev);
    // The byte count is rounded up to words of four: n = 5 implies 2 words. A negative n gets -1,
    // which no length equals.
    long implied = n >= 0 ? (n + 3) / 4 : -1;
    if (n < 0 || words->length != implied)
        s_error(ev,
                "Inconsistent lengths for raw data: claimed %ld chars, implying %ld data items, "
                "but got %ld",
                n, (n + 3) / 4, static_cast<long>(words->length));
    // Room is made for whole words, since the loop below writes four bytes for each one, and the
    // length is cut to n afterwards. For n = 5, 8 bytes are written and 5 remain visible.
    s_object *raw = alcvec(S_MODE_RAW, 4 * words->length, ev);
    unsigned char *out = raw->value.Raw;
    for (long i = 0; i < words->length; i++) {
        // The word starts at zero because sscanf leaves it untouched when the text holds no
        // hexadecimal number; such a string, or a null one, yields four zero bytes.
        unsigned long word = 0;
        const char *s = words->value.String[i];
        if (s) std::sscanf(s, "%lx", &word);
        uint32_t w = static_cast<uint32_t>(word);
        // Shifting puts the low byte first whatever the byte order of the machine: "0a0b0c0d"
        // gives 0d 0c 0b 0a.
        for (int b = 0; b < 4; b++) out[4 * i + b] = static_cast<unsigned char>(w >> (8 * b));
    }
    raw->length = static_cast<int32_t>(n);
    return raw;
}

S_EXPORT s_object *s_c_raw(s_object *size) {
    evaluator_record *ev = S_evaluator;
    long n;
    // A string is looked up as the name of a structure in the size table, where 0 means that it
    // has no entry; anything else is read as the number of bytes. Both routes meet at the check
    // for a positive size.
    if (size->mode == S_MODE_CHAR || object_is_class(size, s_character_class(), ev)) {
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

}  // extern "C"
