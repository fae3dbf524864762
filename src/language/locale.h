// Locale functions for S code: setting or querying one locale category of
// the runtime library, and the numeric and monetary conventions of the
// current locale.
#pragma once

#include <S.h>

#include <locale.h>

// The "C" locale, made on first use and kept in the language state: numbers
// read and written in it look the same whatever the session's locale.
locale_t c_numeric_locale();

extern "C" {
// Both texts by reference; the resulting locale name is stored back into
// *locale (a copy in the current frame) and returned; "" when refused.
S_EXPORT char *S_setlocale(char **category, char **locale);
// A "named" object: the 18 conventions as texts, with their names.
S_EXPORT s_object *S_localeconv(void);
}
