// Libraries opened from S (S_dynload) and the initialiser run that the
// libraries of chapters share.
#pragma once

struct evaluator_record;

// Runs a newly opened library's initialiser: a missing one warns (not for
// "LibMain"); one returning FALSE closes the library and raises.
void init_library(void *handle, const char *initialiser, evaluator_record *ev);

// Opens a library file: its handle, or null.  A missing absolute path is
// not reported; other failures are printed on the error stream.
void *Unix_lib_open(const char *path, evaluator_record *ev);

// Opens a library from S's side (listed, no initialiser); its handle, or
// null.  dyn_close closes a listed library by handle: 1, or 0 when none.
void *dyn_open(const char *path, evaluator_record *ev);
int dyn_close(void *handle);
