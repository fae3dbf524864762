// The function cache of an evaluator: the function definitions found on
// databases with the parts every call needs (body, method object, formals
// table), indexed by name and by definition, and read_fun, the lookup of
// functions by name along the search list with the conflict warning.
//
// Entries are never removed, only invalidated (function 0) when a database
// store or removal replaces a function; an invalidated name keeps its entry
// number and is filled again by the next entry.  The evaluator's
// f_def_generation changes with every entry made, refilled or invalidated
// by name, so that what was concluded from the entries can be kept.
#pragma once

#include <S.h>

struct evaluator_record;
struct name_table;

struct f_def_entry {
    s_object *function;     // the function; 0 when invalidated
    s_object *body;         // its body
    s_object *method;       // the method object it came from, or 0
    name_table *formals;    // the name table of its formal arguments
    long position;          // search position it was found at
    long db_index;          // database index; -2 for the constant frame
};

// The first function of the name on the session database and the search
// list (the first `positions` search positions only when that is not
// negative), cached in the function table.
s_object *read_fun(s_object *name, s_object **body, s_object **method, name_table **formals,
                   evaluator_record *ev, int lock, long positions = -1);
s_object *get_f_from_table(s_object *name, s_object **body, s_object **method,
                           name_table **formals, evaluator_record *ev);
void put_f_in_table(s_object *name, s_object *function, s_object *body, s_object *method,
                    name_table *formals, long db_index, long position, evaluator_record *ev);
void put_f_def_in_table(s_object *function, s_object *body, s_object *method, name_table *formals,
                        long storage_frame, evaluator_record *ev);
name_table *get_f_def_table(s_object *function, evaluator_record *ev);
// The function definition of a function-like object (a function, or a
// method object of class "semanticMethod" holding one), with its body,
// method object and formals table (outputs may be null), or null.  The
// formals table is the cached one, else made (formals_name_table) and the
// evaluator's def_analysed set.
s_object *function_and_body(s_object *object, s_object **body, s_object **method,
                            name_table **formals, evaluator_record *ev);
// A new name table of the formal arguments of the function definition, in
// the allocation frame; a formal without a name, or one named twice, is
// left out with a warning (the first only).
name_table *formals_name_table(s_object *def, evaluator_record *ev);
void check_f_table(evaluator_record *ev);
// Invalidates the cached function of a name (all entries when db_index is
// -2, else only one that came from that database).
void invalidate_f_entry(s_object *name, long db_index, evaluator_record *ev);
// The cache entry of a name, or null.
f_def_entry *f_entry_of(s_object *name, evaluator_record *ev);
// Invalidates every entry that came from a database (attach and detach).
void adjust_function_cache(long db_index, int attaching, evaluator_record *ev);
// Frees the cache's heap storage (the evaluator's end).
void expand_f_tableCleanup(evaluator_record *ev);
