// Libraries opened from S (S_dynload) and the initialiser run that the
// libraries of chapters share.
#pragma once

struct evaluator_record;

// Runs a newly opened library's initialiser: a missing one warns (not for
// "LibMain"); one returning FALSE closes the library and raises.
void init_library(void *handle, const char *initialiser, evaluator_record *ev);
