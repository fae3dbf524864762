// Declared DLL functions (dll.load): the loaded libraries and the functions
// declared in them under S names; their S entries are the win_* routines.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/dll_declarations.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>

#include "ffi/ffi.h"

struct evaluator_record;

// A declaration: the library (lower-cased), the entry by symbol (kind 5)
// or by ordinal (kind 2), the calling convention (0 stdcall, 1 cdecl) and
// the switch index (-1; switchboard functions are refused).
struct dll_declaration {
    std::string library;
    std::string symbol;
    long ordinal;
    int32_t kind;
    int32_t convention;
    long switch_index;
};

// A loaded library, under its lower-cased name.
struct dll_library {
    std::string name;
    void *handle;  // the handle dyn_open gave
};

// A declared function, under its S name (case kept).
struct dll_function {
    std::string name;
    dll_declaration declaration;
};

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
// Declares one function: as DLL_Load of a list holding entry under the
// name, with the one convention; returns its code.
int DLL_DeclareFun(const char *entry, const char *name, const char *library, const char *convention,
                   evaluator_record *ev);
// The loaded library of a path or of a name (either may be null): by the
// name, else the loaded library that the path's file is.
const dll_library *DLL_GetLibInfo(const char *path, const char *name);
// The function declared under an S name, or null.
const dll_function *DLL_GetFunInfo(const char *name);
// Walks of the two tables, one shared cursor each: restart nonzero begins
// again; null at the end, after which the next step begins again.  The
// function walk skips functions not of library (when it is not null).
const dll_library *DLL_EnumLibList(int restart);
const dll_function *DLL_EnumFunList(int restart, const char *library);
// A declaration for messages, in the current frame's storage: code 1
// "DLL 'lib' for symbol 'f'", 2 "symbol 'f' in DLL 'lib'", 3 "entry 'sym'
// in DLL 'lib'" (or "entry (#n) ..." for an ordinal).
const char *DLL_DeclString(int code, const dll_function *function);
