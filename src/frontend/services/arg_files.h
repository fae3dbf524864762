// Argument files: the values last given to a function's argument dialog, as
// lines "key value" after a first line "Function name", and the session's
// last-arguments file "__last.arg" in the directory S_LASTARGDIR names.
#pragma once
#ifndef KELB_IN_FRONTEND_SERVICES
#error "frontend/services/arg_files.h is private to src/frontend/services/: include frontend/services/services.h"
#endif

#include <string>
#include <utility>
#include <vector>

#include "frontend/services/services.h"

// The path of the last-arguments file; empty when S_LASTARGDIR asks for
// none.  Worked out once per session; an S_LASTARGDIR that is not a
// readable and writable directory warns and gives the current directory.
std::string GetLastArgsFile(evaluator_record *ev);
