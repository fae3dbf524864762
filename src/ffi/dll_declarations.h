// Declared DLL functions (dll.load): the loaded libraries and the functions
// declared in them under S names; their S entries are the win_* routines.
#pragma once

#include <S.h>

struct evaluator_record;

// Loads a library (flags: quiet level 0..5, plus 16 to keep it without
// declarations) and declares the functions of a declarations list: 1 new
// and kept, 0 known before, -1 nothing declared, below -1 a load error
// (-2 no such file, -3 no such folder, -20 not a library).
int DLL_Load(const char *library, s_object *declarations, s_object *conventions, int flags,
             evaluator_record *ev);
// Unloads a library with its declarations, or removes one declaration;
// with neither, unloads everything (session end).  1 when a library was
// unloaded.
extern "C" S_EXPORT int DLL_Unload(const char *library, const char *function);
