// String utilities of the engine: case-insensitive comparison, long-lived
// copies, error texts, expandable string buffers, the byte codes of strings
// for S (ichar), the numbered text menu and the debugging print for S.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;

// An expandable string buffer in the run-time heap (malloc/free, not the
// engine's frames).  Invariant after every successful operation:
// used + 1 <= capacity, text[used] == 0.  A buffer created with capacity 0
// still holds a terminator but can never grow.
struct S_ebuf {
    char *text;       // zero-terminated text
    size_t used;      // bytes before the terminator
    size_t capacity;  // bytes of the block the text may use
};

// 0 when equal ignoring case, else the difference of the first folded
// bytes that differ (bytes taken as signed; above 127 they are not folded).
int S_stricmp(const char *a, const char *b);
// The same over at most n bytes (0 when n is 0).
int S_strnicmp(const char *a, const char *b, size_t n);
// A copy in the long-lived heap (S_ok_calloc; release with S_ok_free).
char *S_strdup(const char *text, evaluator_record *ev);
// The run time's text of an error number (thread-local storage).
const char *s_strerror(int error_number);

// A new buffer holding the empty text, or NULL (with a warning when the
// text block could not be had).
S_ebuf *S_create_ebuf(size_t capacity);
// 1 after releasing the buffer (1 for NULL); 0, releasing nothing, when its
// capacity is 0 or its text is absent.
int S_destroy_ebuf(S_ebuf *buffer);
// Appends a copy of text, doubling the block as needed: the address of the
// copy inside the buffer, or 0 (buffer unchanged, warning given).
char *S_append_ebuf(S_ebuf *buffer, const char *text);
// The buffer's text, or NULL for a NULL buffer.
char *S_get_string_ebuf(S_ebuf *buffer);
// Empties the buffer.  A capacity of 0 or more replaces the block by a new
// one of that size; a negative one keeps the block.  1 on success; 0 on
// allocation failure, when the buffer record itself is released (the caller
// must not use it again) and a warning given.
int S_reset_ebuf(S_ebuf *buffer, ptrdiff_t capacity);

extern "C" {
// .C routine: the bytes of all *count strings, in order, each widened as a
// signed byte to an integer, into out.
S_EXPORT void ichar(char **strings, int32_t *count, int32_t *out);
}

// Turns every line feed into carriage return plus line feed.  The
// destination (which may be the source itself) needs room for the text, one
// byte per line feed more and the terminator.  Returns destination.
char *S_lf_to_crlf(const char *source, char *destination);
