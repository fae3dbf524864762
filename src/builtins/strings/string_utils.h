// String utilities behind the S functions that cut, abbreviate, rename,
// split, count, match and escape strings.  The .C routines take pointers to
// their arguments' data and write their results in place; new texts are
// scratch storage of the current frame.  A multibyte character of the
// locale is one character and is never cut.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/string_utils.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

struct evaluator_record;

// The abbreviation of one string (classes: vowels, then other lower-case
// letters, go first), at least minlength characters when it can.
std::string abbreviate_one(const char *s, long minlength, bool use_classes);

extern "C" {
// .C: each string cut to the characters first .. last (1-based).
S_EXPORT void s_substrs(char **strings, int32_t *n, int32_t *first, int32_t *last);
// .Call: substrings of x; first may be a two-column matrix of first and last.
S_EXPORT s_object *s_substring_get(s_object *x, s_object *first, s_object *last);
// .Call: x with the characters first .. last replaced by the values.
S_EXPORT s_object *s_substring_repl(s_object *x, s_object *first, s_object *last, s_object *value);
// .C: each 1-based position replaced by the kind of its byte: 1 a single
// character, -1 the first byte of a multibyte character, 2 a later byte, 0 outside.
S_EXPORT void getCharKind(char **string, int32_t *positions, int32_t *n);
// .Call: the abbreviations of two or more names; fewer come back unchanged.
S_EXPORT s_object *s_abb_names(s_object *names, s_object *minlength, s_object *use_classes);
// .C: each string made a valid name.
S_EXPORT void make_names(char **strings, int32_t *n);
// .C: upper-case letters lowered (each string replaced by a lowered copy).
S_EXPORT void S_to_lower(char **strings, int32_t *n);
// .C: the number of fields of each string (white: runs of white space separate).
S_EXPORT void S_cnt_flds_str(char **strings, int32_t *n, char **sep, int32_t *white,
                             int32_t *counts);
// .C: the fields of the strings as *nfields character vectors stored in fields.
S_EXPORT void S_unpaste(char **strings, int32_t *n, char **sep, int32_t *white, int32_t *nfields,
                        s_object **fields);
// .C: the tokens of the string between delimiters, as a character vector in *out.
S_EXPORT void S_strtok(char **string, char **delimiters, s_object **out);
// .C: every line of every string, with the 1-based number of its string.
S_EXPORT void S_string_break(char **strings, int32_t *n, char ***pieces_out, int32_t *count_out,
                             int32_t **owners_out);
// .C: the byte width of the widest line and the number of lines of each string.
S_EXPORT void S_string_bbox(char **strings, int32_t *n, int32_t *widths, int32_t *lines);
// .C: 1 where the string means yes.
S_EXPORT void Schar_isyes(char **strings, int32_t *n, int32_t *out);
// .C: the partial-match position of each string in table: -1 none, 0 ambiguous.
S_EXPORT void charmatch(char **x, int32_t *nx, char **table, int32_t *ntable, int32_t *result);
// The list of a character vector and a logical: the strings escaped unless it is true.
S_EXPORT s_object *S_escape_string(s_object *ignored, s_object *args);
}
