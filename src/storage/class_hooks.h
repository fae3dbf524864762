// What storage and the layers below the built-in routines ask of the layers
// above them: the class of a mode, the class system's coercions and tests,
// attr() with its special attributes, and the deparser.  The structural
// operations themselves are storage's (storage/structure.h,
// storage/dimensions.h).  Storage makes, copies and coerces objects
// whose classes and structures those layers own; they fill this table in
// wire_engine (session/wiring.cc), first in both start-ups, before any
// object is made.
#pragma once

#include <S.h>

#include "core/class_record.h"
#include "core/tokens.h"

#include <cstdint>

struct evaluator_record;

struct s_storage_hooks {
    // ---- language ----
    // The class record of a mode or token code (language/token_classes.h).
    class_record *(*token_class)(long code, evaluator_record *ev);
    // The lines of the object's deparsed text (a character vector).
    s_object *(*deparse)(s_object *object, evaluator_record *ev);
    // Prints text on the evaluator's error stream.
    void (*print_error_text)(const char *text, evaluator_record *ev);
    // ---- classes ----
    // Reads a class's definition (find_class_rep).
    int (*find_class_rep)(class_record *cl, evaluator_record *ev);
    // 1 when class `from` is or extends class `to` (class_extends).
    int (*class_extends)(class_record *from, class_record *to, evaluator_record *ev);
    // 1 when class `object_class` is or extends class number `to`.
    int (*is_object_index)(s_object *object, int32_t to, class_record *object_class,
                           evaluator_record *ev);
    // The object as class cl (check: raise when it can't be), or null.
    s_object *(*as_class)(s_object *object, class_record *cl, int check, evaluator_record *ev);
    // The object converted by the class's as() method (doAsObject).
    s_object *(*as_object)(s_object *object, s_object *class_name, s_object *strict);
    // Sets the object's class from a class-name vector (NULL: the plain class).
    void (*set_class)(s_object *object, s_object *classes, evaluator_record *ev);
    // Runs the class's validity method; null or the failure text.
    const char *(*verify_object)(s_object *object, const char **finding, evaluator_record *ev);
    // Verifies at a level (1 light, 2 full); an invalid matrix loses its class.
    void (*verify_or_unclass)(s_object *object, int level, evaluator_record *ev);
    // ---- built-ins ----
    // attr(x, which) with value absent, else attr(x, which) <- value (S_attribute):
    // the levels of a "string" object are the string class's.
    s_object *(*attribute)(s_object *x, s_object *which, s_object *value);
    // How many strings a "string" object holds, as the string class counts them.
    long (*string_length)(s_object *object);
};

// A plain table rather than an accessor: mode_class runs for every vector made.
extern s_storage_hooks storage_hooks;

// The class record of a mode or token code; a data mode whose class is
// made already is answered from the token table.
inline class_record *mode_class(long code, evaluator_record *ev) {
    if (static_cast<unsigned long>(code) < 10 && tok_classes())
        if (class_record *cl = tok_classes()[code]) return cl;
    return storage_hooks.token_class(code, ev);
}
// Reads the class's definition when it was never looked for.
inline void complete_class_record(class_record *cl, evaluator_record *ev) {
    if (cl && !cl->meta_name) storage_hooks.find_class_rep(cl, ev);
}
