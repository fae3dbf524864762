// String utilities: case-insensitive comparison, long-lived copies, error
// texts, the expandable string buffers, ichar, the numbered text menu of
// non-graphical sessions and the debugging print reachable from S.
#include "storage/strings.h"

#include "eval/errors.h"
#include "io/streams.h"
#include "language/messages.h"
#include "storage/alloc.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The deparser's debugging dump of one object.
void DP(s_object *object);

// ---- comparison, copies, error texts ----------------------------------------

// Bytes are taken as signed; only 0..127 fold, so bytes above 127 compare as
// negative values.
static int fold(char c) {
    int v = static_cast<signed char>(c);
    return (v >= 'A' && v <= 'Z') ? v - 'A' + 'a' : v;
}

int S_stricmp(const char *a, const char *b) {
    return S_strnicmp(a, b, SIZE_MAX);
}

int S_strnicmp(const char *a, const char *b, size_t n) {
    if (!a) a = "";
    if (!b) b = "";
    for (size_t i = 0; i < n; ++i) {
        int fa = fold(a[i]), fb = fold(b[i]);
        if (fa != fb) return fa - fb;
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
    while (ok && capacity - buffer->used - 1 < length) {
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

// ---- ichar and the debugging print ---------------------------------------------

extern "C" {

S_EXPORT void ichar(char **strings, int32_t *count, int32_t *out) {
    if (!strings || !count || !out) return;
    for (int32_t i = 0; i < *count; ++i)
        for (const char *p = strings[i]; p && *p; ++p) *out++ = static_cast<signed char>(*p);
}

S_EXPORT s_object *s_debug_print(s_object *object) {
    DP(object);
    return S_void;
}

}  // extern "C"

// ---- the text menu ----------------------------------------------------------------

// Longest answer read, as the line buffer of the menu holds it.
static constexpr int menu_line_max = 79;

long menu(char **items, long n, const char *title) {
    S_newio_stream *out = S_newio_stderr, *in = S_newio_stdin;
    if (title) S_newio_fprintf(out, "%s\n", title);
    for (long i = 0; i < n; ++i) S_newio_fprintf(out, "%ld: %s\n", i + 1, items[i]);
    char line[menu_line_max + 1];
    for (;;) {
        command_prompt("Selection: ", out, S_evaluator);
        if (!S_newio_fgets(line, sizeof line, in)) {
            S_newio_clearerr(in);
            return 0;
        }
        size_t len = std::strlen(line);
        bool whole = len > 0 && line[len - 1] == '\n';
        if (whole) line[--len] = '\0';
        // A longer answer is dropped whole: its pieces must not be taken as
        // answers of their own.
        bool too_long = !whole && len == static_cast<size_t>(menu_line_max);
        if (too_long) {
            int c;
            while ((c = S_newio_getc(in)) != EOF && c != '\n') {
            }
        } else {
            const char *p = line;
            while (std::isspace(static_cast<unsigned char>(*p))) ++p;
            char *end = nullptr;
            errno = 0;
            long choice = std::strtol(p, &end, 10);
            if (end != p && errno == 0 && choice >= 0 && choice <= n) return choice;
            for (long i = 0; i < n; ++i)
                if (items[i] && std::strcmp(line, items[i]) == 0) return i + 1;
        }
        S_newio_fprintf(out, "Enter an item from the menu, or 0 to exit\n");
    }
}
