// Texts compared and joined, and a text block resized to hold a text.
#pragma once

#include <S.h>

struct evaluator_record;

extern "C" {
// 1 when the texts are equal (the same pointer included), 0 when either is null.
S_EXPORT int name_eq(const char *a, const char *b, evaluator_record *ev);
// The strings joined with newlines, in the current frame ("" for no strings).
S_EXPORT char *ch_collapse(s_object *object, evaluator_record *ev);
// The strings joined with line feeds (CR LF with crlf set); 0 for an empty
// vector; a single string without separators comes back itself.
S_EXPORT char *collapse_char(s_object *object, int crlf);
// Makes *slot a block of exactly length bytes (length < 0: strlen(text) + 1)
// and copies the text into it.
S_EXPORT void realloc_char(char **slot, const char *text, long length, evaluator_record *ev);
}
