// Libraries opened from S (S_dynload).  Their initialiser is run as the
// chapters' libraries run theirs (init_library, db/chapter_libraries.h).
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/libraries.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "db/db.h"

struct evaluator_record;

// Opens a library file: its handle, or null.  A missing absolute path is
// not reported; other failures are printed on the error stream.
void *Unix_lib_open(const char *path, evaluator_record *ev);

// Opens a library from S's side (listed, no initialiser); its handle, or
// null.  dyn_close closes a listed library by handle: 1, or 0 when none.
void *dyn_open(const char *path, evaluator_record *ev);
int dyn_close(void *handle);
