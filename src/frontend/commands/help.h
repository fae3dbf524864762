// Help requests: to the graphical front end when there is one, else the
// console stand-in (the keyword unmasked, the text shown by help()).
#pragma once

#include <S.h>

extern "C" {
// .C: command (0: partial key), help file ("" the default), keyword, and
// a slot set to 1 when the front end showed the help; otherwise the
// keyword comes back unmasked for the console.
S_EXPORT void S_call_for_help(int *command, char **file, char **data, int *shown);
// .C: help file, keyword, query flag, result, partial flag.  The front
// end's answer when it gives one, else 1 when the keyword has a mask entry
// or a help file in a chapter (the caller looks the latter up), 0 when not.
S_EXPORT void S_query_for_help(char **file, char **keyword, int *query, int *result, int *partial);
S_EXPORT void S_UpdateHelpIdList(int *a, int *b);
}
