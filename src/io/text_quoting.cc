// Quoting of strings and names as S code writes them: the printable test
// shared by the deparser, the dump format and the printer, multibyte
// characters kept whole, escapes, and the syntactic-name test.
#include "io/text_quoting.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "core/evaluator.h"
#include "core/core.h"
#include "io/io_state.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// Turns strings and names into the form S source would hold them in, with escapes for bytes that
// can't be shown. escape_text does the work for do_unlex, which adds the quotes, and name_unlex
// turns to do_unlex only when is_syntactic_name refuses the text. Both escape_text and unlex_len
// ask multibyte_char_length first, so a character of several bytes isn't split by the byte tests
// that follow. The use_isprint flag in the io state is shared: byte_is_printable and unlex_len
// read it byte by byte, and S_set_use_isprint_in_deparse changes it for later calls.
const char *const reserved_words[] = {"break", "for",    "function", "if",   "in",
                                      "next",  "return", "repeat",   "while"};

bool is_reserved_word(std::string_view s) {
    for (const char *w : reserved_words)
        if (s == w) return true;
    return false;
}

}  // namespace

// ---- printable test and multibyte characters ----------------------------------

bool byte_is_printable(unsigned char c) {
    // With the flag off, every byte from 32 up counts as printable, whatever the locale; with it
    // on, the locale's character classes decide.
    if (!io_st().use_isprint) return c >= 32;
    return std::isupper(c) || std::islower(c) || std::isdigit(c) || std::ispunct(c) ||
           std::isblank(c) || std::isalpha(c);
}

int use_isprint_in_deparse() { return io_st().use_isprint; }

int multibyte_char_length(const char *p) {
    if (!p || static_cast<unsigned char>(*p) < 0x80 || MB_CUR_MAX < 2) return 0;
    // strnlen stops at the terminator, so mbrlen can't read past the end of a string that finishes
    // in mid-character. Such a cut sequence gives -2 and an invalid one -1; both return 0, and the
    // caller then treats the byte on its own.
    size_t avail = strnlen(p, static_cast<size_t>(MB_CUR_MAX));
    std::mbstate_t st{};
    size_t n = std::mbrlen(p, avail, &st);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n < 2) return 0;
    return static_cast<int>(n);
}

// ---- quoting ----------------------------------------------------------------------

std::string escape_text(const char *text, bool escape_quote, bool (*printable)(unsigned char)) {
    std::string out;
    for (const char *p = text ? text : ""; *p;) {
        int m = multibyte_char_length(p);
        if (m >= 2) {
            out.append(p, static_cast<size_t>(m));
            p += m;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\\': out += "\\\\"; continue;
        case '"':
            if (escape_quote) {
                out += "\\\"";
                continue;
            }
            break;
        default: break;
        }
        if (printable(c)) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            // Three octal digits are written even for small values, so a digit that follows in the
            // text isn't read as part of the escape: byte 7 before a "1" gives \0071.
            std::snprintf(esc, sizeof esc, "\\%03o", static_cast<unsigned>(c));
            out += esc;
        }
    }
    return out;
}

char *do_unlex(const char *text, evaluator_record *ev) {
    std::string out = "\"" + escape_text(text, true, byte_is_printable) + "\"";
    return c_s_cpy(out.c_str(), ev);
}

// Counts the bytes between the quotes; the quotes themselves and the terminator are not included.
// For a"b the sum is 1 + 2 + 1 = 4, and null counts 0.
long unlex_len(const char *text) {
    if (!text) return 0;
    long n = 0;
    for (const char *p = text; *p;) {
        int m = multibyte_char_length(p);
        if (m >= 2) {
            n += m;
            p += m;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p++);
        if (c == '\b' || c == '\t' || c == '\n' || c == '\r')
            n += 4;
        else if (!io_st().use_isprint && c >= 127)
            n += 5;
        else if (!byte_is_printable(c))
            n += 4;
        else if (c == '"' || c == '\\')
            n += 2;
        else
            n += 1;
    }
    return n;
}

int is_syntactic_name(const char *text) {
    if (!text || !*text) return 0;
    unsigned char c0 = static_cast<unsigned char>(text[0]);
    if (!std::isalpha(c0) && c0 != '.') return 0;
    // ".1" would read back as a number.
    if (c0 == '.' && std::isdigit(static_cast<unsigned char>(text[1]))) return 0;
    if (is_reserved_word(text)) return 0;
    for (const char *p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && c != '.') return 0;
    }
    return 1;
}

// A syntactic name comes back as the caller's own pointer, not as a copy, so the result must not
// be written to.
char *name_unlex(const char *text, evaluator_record *ev) {
    if (is_syntactic_name(text)) return const_cast<char *>(text);
    return do_unlex(text, ev);
}

// ---- S-callable services ----------------------------------------------------------------

extern "C" {

S_EXPORT void names_unlex(char **texts, int32_t *n) {
    evaluator_record *ev = S_evaluator;
    if (!texts || !n) return;
    // The array is updated in place; a null entry is taken as the empty string and becomes a pair
    // of quotes.
    for (int32_t i = 0; i < *n; i++) texts[i] = name_unlex(texts[i] ? texts[i] : "", ev);
}

// The strings of x each as deparse writes one: quoted and escaped, NA as NA.
S_EXPORT s_object *s_quote_strings(s_object *x) {
    evaluator_record *ev = S_evaluator;
    s_object *text = coevec(x, S_MODE_CHAR, 0, 0, ev);
    long n = text ? text->length : 0;
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        char *s = text->value.String[i];
        // NA is recognized by its pointer, not its text: a string that merely spells NA gets
        // quotes, the missing value does not.
        result->value.String[i] = s == na_string ? c_s_cpy("NA", ev) : do_unlex(s ? s : "", ev);
    }
    return result;
}

S_EXPORT int S_set_use_isprint_in_deparse(int *flag) {
    int old = io_st().use_isprint;
    if (flag) {
        // A negative value leaves the setting alone and only asks for it. In both cases the old
        // setting is written back through flag.
        if (*flag >= 0) io_st().use_isprint = *flag ? 1 : 0;
        *flag = old;
    }
    return old;
}

}  // extern "C"

// The length is explicit, so a zero byte doesn't end the string but is written as \000. The
// enclosing parentheses are left to the caller.
void append_ps_string(std::string &out, const char *bytes, size_t n) {
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 32 || c >= 127) {
            // Exactly enough for the backslash, three digits and the terminator; the largest byte,
            // 255, gives \377.
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        } else {
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
}
