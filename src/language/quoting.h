// Output quoting of strings and names as S code writes them, the printable
// test shared with the dump format and the printer, one-line summaries of
// objects, the comment lines of a function, the debugging dump DP and the
// line reader sgets.
#pragma once

#include <string>

#include <S.h>

#include <cstddef>
#include <cstdint>

struct evaluator_record;
struct S_newio_stream;

// ---- quoting ----
// The text in double quotes with escapes; new text in the current frame.
char *do_unlex(const char *text, evaluator_record *ev);
// Length of the quoted form without the quotes (a tab counts 4).
long unlex_len(const char *text);
// The name unchanged when it is a syntactic name, else do_unlex of it.
char *name_unlex(const char *text, evaluator_record *ev);
// 1 when the text needs no quotes as a name.
int is_syntactic_name(const char *text);

// The printable test of quoting, the dump and the printer: the standard
// character classes of the locale while use_isprint is on, else any byte
// of 32 or more.
bool byte_is_printable(unsigned char c);
// The current use_isprint flag.
int use_isprint_in_deparse();
// Bytes of the multibyte character starting at p (2 or more), or 0 when p
// starts none (single-byte locales always 0).
int multibyte_char_length(const char *p);
// The text with backslash escapes for \b \t \n \r and backslash (and the
// double quote when escape_quote), octal escapes for bytes the printable
// test refuses; multibyte characters are kept whole.
std::string escape_text(const char *text, bool escape_quote, bool (*printable)(unsigned char));

// ---- summaries ----
// One text of at most width characters (the page width of "stdout" when
// width < 1); the element limit is restored on every path.
char *short_dp(s_object *object, long width, evaluator_record *ev);
// Clean-up form: restores the element limit saved by short_dp.
void reset_dp_limit(evaluator_record *ev);

// Reads one line of any length (without its newline) into frame storage;
// null at end of input with nothing read.
char *sgets(S_newio_stream *stream, long size, evaluator_record *ev);

// The debugging dump of one object to the evaluator's output stream.
void DP(s_object *object);
// .Call routine: the debugging dump of the object; returns S_void.
extern "C" S_EXPORT s_object *s_debug_print(s_object *object);

extern "C" {
// .C: replaces each of *n texts by name_unlex of it.
S_EXPORT void names_unlex(char **texts, int32_t *n);
// .C switch: *flag >= 0 sets, the previous value comes back through flag.
S_EXPORT int S_set_use_isprint_in_deparse(int *flag);
// .Call: one-element character vector of short_dp(object, max).
S_EXPORT s_object *s_deparse_text(s_object *object, s_object *max);
// .Call: the comment lines of a function, or NULL.
S_EXPORT s_object *function_comments(s_object *f);
}
