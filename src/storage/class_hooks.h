// The class of a mode and a class's definition as storage asks for them:
// the class of a mode from the token table (storage/class_table.h), a
// definition through the class system's entries of the upcall table
// (core/upcalls.h).
// The structural operations themselves are storage's (storage/structure.h,
// storage/dimensions.h).
#pragma once

#include <S.h>

#include "core/evaluator.h"
#include "core/core.h"
#include "storage/class_table.h"

#include <cstdint>

struct evaluator_record;

// The class record of a mode or token code; a data mode whose class is
// made already is answered from the token table.
inline class_record *mode_class(long code, evaluator_record *ev) {
    if (static_cast<unsigned long>(code) < 10 && tok_classes())
        if (class_record *cl = tok_classes()[code]) return cl;
    return token_code_class(code, ev);
}
// Reads the class's definition when it was never looked for.
inline void complete_class_record(class_record *cl, evaluator_record *ev) {
    if (cl && !cl->meta_name) upcalls().find_class_rep(cl, ev);
}
