// The .C entries that start programs for S: a command line that begins
// with "GUI:" goes to a graphical front end (520) and is waited for while
// the front end keeps handling its events; anything else starts here.
#pragma once

#include <S.h>

extern "C" {
S_EXPORT void win_system(char **command, int *synchronous, int *no_wait, int *minimized, int *error,
                         char **message, int *status);
S_EXPORT void win_assoc(char **operation, char **parameters, char **file, int *no_wait, int *minimized,
                        int *error, char **message, int *status);
}
