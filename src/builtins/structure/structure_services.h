// What the structure code asks of the subscript machinery and the "string"
// class goes through the builtins' section of the upcall table
// (core/upcalls.h).  Unset entries mean the service is not there yet: the
// callers then raise an internal error.
#pragma once

#include <S.h>

#include "core/upcalls.h"

struct evaluator_record;

// Fills the subscript and "string" entries of the upcall table (wire_engine).
void builtins_install_structure_services(s_upcalls &up);

// The offsets slot of a "string" object; an internal error while the
// string class is not there.
s_object *string_offsets(s_object *x, evaluator_record *ev);
