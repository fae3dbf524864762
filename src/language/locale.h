// Locale functions for S code: setting or querying one locale category of
// the runtime library, and the numeric and monetary conventions of the
// current locale.
#pragma once
#ifndef KELB_IN_LANGUAGE
#error "language/locale.h is private to src/language/: include language/language.h"
#endif

#include "language/language.h"

#include <S.h>

#include <locale.h>

extern "C" {
// Both texts by reference; the resulting locale name is stored back into
// *locale (a copy in the current frame) and returned; "" when refused.
S_EXPORT char *S_setlocale(char **category, char **locale);
// A "named" object: the 18 conventions as texts, with their names.
S_EXPORT s_object *S_localeconv(void);
}
