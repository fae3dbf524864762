// File-name patterns: "*" (a run without delimiters), "?", bracket sets and
// "/" for either delimiter, and the grep of names over a set of patterns.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/name_match.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

// 1 when the name matches the pattern.
int is_match(const char *pattern, const char *name);

extern "C" {
// .Call: the 1-based positions of the names (second element of the list)
// that match at least one of the patterns (first element); the first
// argument is not used.
S_EXPORT s_object *dos_grep(s_object *unused, s_object *patterns_and_names);
}
