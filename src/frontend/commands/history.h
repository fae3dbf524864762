// The search of the command history by the graphical front end.
#pragma once

#include <S.h>

extern "C" {
// .C, ten pointers: the history lines, their number (negative: the front
// end holds the history), four words for the front end, the direction
// (positive: oldest first), the result strings, their number (in: the
// room; out: the matches), and one unused.
S_EXPORT void S_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d, int *direction,
                           char **results, int *n_results, void *unused);
// The same search from compiled code, its first seven arguments as above;
// the matches as a character vector in the current frame.
S_EXPORT s_object *S4_HistSearch(char **lines, int *count, void *a, void *b, void *c, void *d, int *direction);
}
