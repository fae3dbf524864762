// Declared DLL functions (dll.load): the loaded libraries and the functions
// declared in them under S names; their S entries are the win_* routines.
#pragma once

#include <S.h>

#include <cstdint>
#include <string>

struct evaluator_record;

// A function declared for its caller alone: filled by DLL_Load in the
// temporary mode and entered in no table.
struct dll_temporary_function {
    std::string name;     // the S name; a named declaration (or a symbol) sets it
    std::string library;  // lower-cased library text, once declared
    std::string symbol;   // the symbol, once declared
    bool declared = false;
};

// Loads a library (flags: quiet level 0..5, plus 16 to keep it without
// declarations) and declares the functions of a declarations list: 1 new
// and kept, 0 known before, -1 nothing declared, below -1 a load error
// (-2 no such file, -3 no such folder, -20 not a library).
// With a temporary record, declarations is the one declaration of length 1
// (a symbol, or for an unnamed declaration the record's name) and the
// declaration goes into the record; no message depends on the quiet level,
// an invalid declaration is an S error and a refused one gives -1.
int DLL_Load(const char *library, s_object *declarations, s_object *conventions, int flags,
             evaluator_record *ev, dll_temporary_function *temporary = nullptr);
// Unloads a library with its declarations, or removes one declaration;
// with neither, unloads everything (session end).  1 when a library was
// unloaded.
extern "C" S_EXPORT int DLL_Unload(const char *library, const char *function);
