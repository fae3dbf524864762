// Texts compared and joined: name_eq, the strings of a vector joined into
// one text, and a text block resized to hold a text.
#include "storage/text_join.h"

#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/strings.h"

#include <cstring>

extern "C" {

// Identical pointers are settled first, so two null texts are equal; a single null equals nothing,
// not even an empty text.
S_EXPORT int name_eq(const char *a, const char *b, evaluator_record *) {
    if (a == b) return 1;
    if (!a || !b) return 0;
    return std::strcmp(a, b) == 0;
}

// Writes the n strings (null ones empty) joined by newlines into out.
static void join_lines(char *const *s, long n, char *out) {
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
    size_t total = 1;
    // Each string counts its length plus one, a null one just the one. For "ab", null, "c" the
    // total is 1+3+1+2 = 7, one more than the 6 bytes written; with no strings it is 1, room for
    // the terminator.
    for (long i = 0; i < n; i++) total += (s[i] ? std::strlen(s[i]) : 0) + 1;
    char *out = static_cast<char *>(S_alloc(static_cast<long>(total), 1, ev));
    join_lines(s, n, out);
    return out;
}

S_EXPORT char *collapse_char(s_object *object, int crlf) {
    long n = object->length;
    if (n < 1) return nullptr;
    char **s = object->value.String;
    size_t total = 0, separators = static_cast<size_t>(n - 1);
    for (long i = 0; i < n; i++) {
        if (!s[i]) continue;
        total += std::strlen(s[i]);
        // Newlines inside the strings count as separators too, since each of them also grows by a
        // byte when converted.
        if (crlf)
            for (const char *c = s[i]; *c; c++) separators += *c == '\n';
    }
    // Reached only with a single string needing no conversion: the caller gets the object's own
    // pointer, possibly null, not a copy.
    if (separators == 0) return s[0];
    size_t bytes = total + separators * (crlf ? 2 : 1) + 1;
    char *out = static_cast<char *>(S_alloc(static_cast<long>(bytes), 1, S_evaluator));
    join_lines(s, n, out);
    // The text is widened inside its own block, which was sized for two-byte line ends above.
    if (crlf) S_lf_to_crlf(out, out);
    return out;
}

S_EXPORT void realloc_char(char **slot, const char *text, long length, evaluator_record *ev) {
    if (!slot) return;
    if (length < 0) {
        if (!text) return;
        length = static_cast<long>(std::strlen(text)) + 1;
    }
    char *block = *slot;
    long held = block ? static_cast<long>(std::strlen(block)) + 1 : 0;
    if (held != length) {
        block = static_cast<char *>(S_realloc(block, length, held, 1, ev));
        *slot = block;
    }
    if (!text || length < 1) return;
    // Never read past the text, and keep the block terminated.
    size_t have = std::strlen(text) + 1;
    // With text "abc" and length 6, n is 4 and the last two bytes are zeroed. With length 2, n is
    // 2 and the final byte is overwritten by the terminator, leaving "a".
    size_t n = have < static_cast<size_t>(length) ? have : static_cast<size_t>(length);
    if (std::memcmp(block, text, n) != 0) std::memcpy(block, text, n);
    if (n < static_cast<size_t>(length))
        std::memset(block + n, 0, static_cast<size_t>(length) - n);
    else if (block[length - 1] != 0)
        block[length - 1] = 0;
}
}  // extern "C"
