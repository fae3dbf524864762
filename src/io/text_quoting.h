// Quoting of strings and names as S code writes them: the printable test
// shared by the deparser, the dump format and the printer, escapes with
// multibyte characters kept whole, and the syntactic-name test.
#pragma once

#include <string>

#include <S.h>

#include <cstdint>

struct evaluator_record;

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
// Appends n bytes as the body of a PostScript string: "(", ")" and "\"
// after a backslash, bytes below 32 or from 127 up as \ooo.
void append_ps_string(std::string &out, const char *bytes, size_t n);

extern "C" {
// .C: replaces each of *n texts by name_unlex of it.
S_EXPORT void names_unlex(char **texts, int32_t *n);
// .C switch: *flag >= 0 sets, the previous value comes back through flag.
S_EXPORT int S_set_use_isprint_in_deparse(int *flag);
}
