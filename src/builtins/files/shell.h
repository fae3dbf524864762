// Shell commands: system() and unix(), which run a command through /bin/sh
// and return its exit status or the lines it printed.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/files/shell.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

struct evaluator_record;

extern "C" {
// .Internal: (command, capture, error switch); index 1 collects the output
// in a temporary file before reading it, index 0 reads it through a pipe.
S_EXPORT s_object *S_system(s_object *call, s_object *args, evaluator_record *ev);
}

// The exit status of a command from its wait status: the exit code, 128 plus
// the signal number for a command killed by a signal, -1 when it could not
// be waited for.
int shell_exit_status(int wait_status);
