// The load table's search of the compiled libraries of attached chapters
// ("S.so" beside a .Data), after the libraries opened from S.  The database
// layer opens and closes them (db/chapter_libraries.h); the load table
// follows its counts of them (follow_chapter_libraries).
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/chapter_libraries.h is private to src/ffi/: include ffi/ffi.h"
#endif

// The search (ld_init) and its removal (ld_initCleanup).
void install_chapter_libraries();
void remove_chapter_libraries();
