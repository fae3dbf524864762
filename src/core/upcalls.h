// The upcall table: everything a lower layer asks of a layer above it (a
// class coercion, an evaluation, a report, a session service) goes through
// this one record of function pointers, and through nothing else.
//
// The entries are grouped by the folder that fills them, one section each.
// Every owner writes its section through its installer, and wire_engine
// (session/wiring.cc) calls them all, checks every section entry by entry
// and publishes the record, first in both start-ups, before any object is
// made.  Until then every entry is empty.
//
// The types are forward-declared only, so that every folder can include
// this header without the headers of the folders above it.
#pragma once

#include <cstdint>

struct S_newio_stream;
struct class_meta_db;
struct class_record;
struct evaluator_record;
struct name_table;
struct s_object;

struct s_upcalls {
    // ---- language: the deparser, for storage ----
    // The lines of the object's deparsed text (a character vector).
    s_object *(*deparse)(s_object *object, evaluator_record *ev);

    // ---- classes: the class system's coercions and tests, for storage ----
    // Reads a class's definition (find_class_rep).
    int (*find_class_rep)(class_record *cl, evaluator_record *ev);
    // 1 when class `object_class` is or extends class number `to`.
    int (*is_object_index)(s_object *object, int32_t to, class_record *object_class,
                           evaluator_record *ev);
    // The object as class cl (check: raise when it can't be), or null.
    s_object *(*as_class)(s_object *object, class_record *cl, int check, evaluator_record *ev);

    // ---- db: the meta databases for the class system ----
    // The object of a name in one meta database (by table index), or null.
    s_object *(*meta_read)(const char *name, long meta_db, evaluator_record *ev);
    // 1 when the name exists in the meta database.
    int (*meta_exists)(const char *name, long meta_db, evaluator_record *ev);
    // The regular database the meta database belongs to.
    class_meta_db (*meta_describe)(long meta_db, evaluator_record *ev);

    // ---- eval: evaluating, the frames, assignment, function objects, the
    // class system's method calls and the filing of warnings, for every
    // layer below ----
    // Evaluates the expression in the current frame.
    s_object *(*eval)(s_object *expression, evaluator_record *ev);
    // Eval itself: evaluates the expression with evaluation frame f made
    // current, without eval's protection of an unstored expression.
    s_object *(*eval_at)(s_object *expression, long f, evaluator_record *ev);
    // The value of the name in the current frame, or null; kind_out (when
    // given) tells an unevaluated argument from a value.
    s_object *(*find_local)(s_object *name, int *kind_out, evaluator_record *ev);
    // find_local in evaluating mode in frame f.
    s_object *(*find_in_frame)(s_object *name, long f, evaluator_record *ev);
    // Stores a value under the name: in frame 1 and the pending table when
    // permanent, else in the current frame (assign_obj).
    s_object *(*assign)(s_object *name, s_object *value, s_object *old, int permanent,
                        evaluator_record *ev);
    // The first function of the name: current frame, frame 1, session
    // database, generic functions, search list (find_function); outputs may be null.
    s_object *(*find_function)(s_object *name, s_object **body, s_object **method,
                               name_table **formals, evaluator_record *ev);
    // The object an internal symbol stands for (s_internal_symbol).
    s_object *(*internal_symbol)(s_object *x, long language, evaluator_record *ev);
    // The class system's calls of S methods: an is-test method on an object
    // (its first value as logical is the answer), a coerce method on an
    // object, and a replacement method as method(object, value).
    int (*class_test)(s_object *test, s_object *object, evaluator_record *ev);
    s_object *(*class_method)(s_object *method, s_object *object, evaluator_record *ev);
    s_object *(*class_replace)(s_object *method, s_object *object, s_object *value, evaluator_record *ev);
    // Files the queued warnings as "last.warning" in the working database.
    void (*save_last_warning)(evaluator_record *ev);

    // ---- ffi: the load table's routines by name ----
    // The address of a routine found by name in the load table (get_entry), or null.
    void *(*entry_address)(const char *symbol, evaluator_record *ev);

};

// The one instance; read it through upcalls().  A plain global rather than
// a field of an engine record: the entries are code, the same for every
// engine of the process, and the hot paths (mode_class for every vector
// made, the evaluator's task services) read them with one load.
extern s_upcalls upcall_table;

[[gnu::always_inline]] inline s_upcalls &upcalls() { return upcall_table; }
