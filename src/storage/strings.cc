// String utilities: case-insensitive comparison, long-lived copies, error
// texts, the expandable string buffers and ichar.
#include "storage/strings.h"

#include "core/core.h"
#include "storage/alloc.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// ---- comparison, copies, error texts ----------------------------------------

// Bytes are taken as signed; only 0..127 fold, so bytes above 127 compare as
// negative values.
static int fold(char c) {
    int v = static_cast<signed char>(c);
    return (v >= 'A' && v <= 'Z') ? v - 'A' + 'a' : v;
}

int S_stricmp(const char *a, const char *b) {
    // No text is SIZE_MAX bytes long, so the limit is never reached: a difference or the
    // terminator ends the comparison.
    return S_strnicmp(a, b, SIZE_MAX);
}

int S_strnicmp(const char *a, const char *b, size_t n) {
    if (!a) a = "";
    if (!b) b = "";
    for (size_t i = 0; i < n; ++i) {
        int fa = fold(a[i]), fb = fold(b[i]);
        // "abc" against "ABD" differs at the third byte, and 'c' minus 'd' gives -1.
        if (fa != fb) return fa - fb;
        // The folded bytes are equal here, so a zero means both texts ended together. Without this
        // test a large n would read past both terminators.
        if (fa == 0) return 0;
    }
    return 0;
}

char *S_strdup(const char *text, evaluator_record *ev) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(S_ok_calloc(n, sizeof(char), ev));
    std::memcpy(copy, text, n);
    return copy;
}

const char *s_strerror(int error_number) {
    thread_local char buffer[256];
    // The result may be buffer or the library's own constant text, so the returned pointer is
    // passed on instead of buffer. A later call in the same thread may overwrite it.
    return strerror_r(error_number, buffer, sizeof buffer);
}

// ---- expandable string buffers ----------------------------------------------

// A block always holds at least the terminator, even for capacity 0.
static char *new_text_block(size_t capacity) {
    char *text = static_cast<char *>(std::malloc(capacity ? capacity : 1));
    if (text) text[0] = '\0';
    return text;
}

S_ebuf *S_create_ebuf(size_t capacity) {
    S_ebuf *buffer = static_cast<S_ebuf *>(std::malloc(sizeof(S_ebuf)));
    if (!buffer) return nullptr;
    buffer->text = new_text_block(capacity);
    if (!buffer->text) {
        std::free(buffer);
        s_warning(S_evaluator, "Cannot allocate memory (%zu bytes) in S_create_ebuf", capacity);
        return nullptr;
    }
    buffer->used = 0;
    buffer->capacity = capacity;
    return buffer;
}

int S_destroy_ebuf(S_ebuf *buffer) {
    if (!buffer) return 1;
    if (buffer->capacity == 0 || !buffer->text) return 0;
    std::free(buffer->text);
    std::free(buffer);
    return 1;
}

char *S_append_ebuf(S_ebuf *buffer, const char *text) {
    if (!buffer || !buffer->text) return nullptr;
    if (!text) text = "";
    size_t length = std::strlen(text);
    // The block grows by doubling, in one reallocation, so a failure leaves
    // the old text and capacity as they were.  Capacity 0 cannot double.
    size_t capacity = buffer->capacity;
    bool ok = capacity > 0;
    // Since used + 1 <= capacity, the subtraction cannot wrap. With capacity 8, used 5 and 6 new
    // bytes, 2 bytes are free; doubling to 16 leaves 10 free and the loop ends.
    while (ok && capacity - buffer->used - 1 < length) {
        // A capacity that cannot double without overflow ends the loop as a failure; SIZE_MAX then
        // serves only as the figure in the warning.
        ok = capacity <= SIZE_MAX / 2;
        capacity = ok ? capacity * 2 : SIZE_MAX;
    }
    if (ok && capacity != buffer->capacity) {
        char *grown = static_cast<char *>(std::realloc(buffer->text, capacity));
        ok = grown != nullptr;
        if (ok) {
            buffer->text = grown;
            buffer->capacity = capacity;
        }
    }
    if (!ok) {
        s_warning(S_evaluator, "Cannot allocate memory (%zu bytes) in S_append_ebuf", capacity);
        return nullptr;
    }
    char *copy = buffer->text + buffer->used;
    std::memcpy(copy, text, length + 1);
    buffer->used += length;
    // The address holds only until the buffer next grows, is reset to a new block or is destroyed.
    return copy;
}

char *S_get_string_ebuf(S_ebuf *buffer) { return buffer ? buffer->text : nullptr; }

int S_reset_ebuf(S_ebuf *buffer, ptrdiff_t capacity) {
    if (!buffer) return 0;
    buffer->used = 0;
    if (capacity < 0) {
        if (buffer->text) buffer->text[0] = '\0';
        return 1;
    }
    // The old block goes before the new one is requested, so addresses that S_append_ebuf returned
    // earlier become invalid here, even on success.
    std::free(buffer->text);
    buffer->text = new_text_block(static_cast<size_t>(capacity));
    if (!buffer->text) {
        std::free(buffer);
        s_warning(S_evaluator, "Cannot allocate memory (%zu bytes) in S_reset_ebuf",
                  static_cast<size_t>(capacity));
        return 0;
    }
    buffer->capacity = static_cast<size_t>(capacity);
    return 1;
}

// ---- ichar ---------------------------------------------------------------------

extern "C" {

S_EXPORT void ichar(char **strings, int32_t *count, int32_t *out) {
    // The array out needs room for the summed lengths of the strings: no separators, terminators
    // or count are written. A null string adds nothing, and byte 0xE9 comes out as -23.
    if (!strings || !count || !out) return;
    for (int32_t i = 0; i < *count; ++i)
        for (const char *p = strings[i]; p && *p; ++p) *out++ = static_cast<signed char>(*p);
}

}  // extern "C"

char *S_lf_to_crlf(const char *source, char *destination) {
    if (!destination) return destination;
    if (!source) {
        destination[0] = '\0';
        return destination;
    }
    size_t n = std::strlen(source), feeds = 0;
    for (size_t i = 0; i < n; ++i) feeds += source[i] == '\n';
    // Filled from the end, so the source may be the destination itself.
    size_t j = n + feeds;
    destination[j] = '\0';
    // The write position j never falls below i, so no byte is overwritten before it is read.
    // "a\nb" has 3 bytes and 1 feed: b goes to index 3, the feed to 2, the return to 1 and a to 0.
    for (size_t i = n; i-- > 0;) {
        destination[--j] = source[i];
        if (source[i] == '\n') destination[--j] = '\r';
    }
    return destination;
}
