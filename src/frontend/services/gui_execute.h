// What the graphical front end has the engine execute on its behalf: the
// error and warning texts collected meanwhile, given as one warning and
// one error at the end; and the time for the front end.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/gui_execute.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <S.h>

extern "C" {
S_EXPORT s_object *S_BeginGUIExecute(void);
// .C: a text and a flag (not 0: an error text).
S_EXPORT void S_AddGUIErrorString(char **text, int *is_error);
S_EXPORT s_object *S_EndGUIExecute(void);
S_EXPORT long S_get_time(int *result);
}
