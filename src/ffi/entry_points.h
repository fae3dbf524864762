// Entry points of compiled routines called from S by name: one record per
// routine name and language, made on first use and kept for the process,
// holding the decorated symbol, the address found in the load table, the
// argument count fixed by the first call (or a registered interface), and
// the per-call merge of COPY=, CLASSES= and NAOK= with the count check.
#pragma once

#include <S.h>

#include <cstdint>

#include "ffi/load_table.h"

struct evaluator_record;

// Languages of the records.  A .C call passes its .Internal index: every
// value other than ENTRY_FORTRAN counts as C.
enum : long { ENTRY_INTERNAL = 0, ENTRY_FORTRAN = 1, ENTRY_C = 2, ENTRY_CALL = 3 };
constexpr long ENTRY_OLD_S = ENTRY_FORTRAN;  // old-S commands use the Fortran symbol

// Interface states.
enum : int32_t { INTERFACE_UNREAD = 0, INTERFACE_NONE = 1, INTERFACE_REGISTERED = 2 };

// One per routine name and language.  The key includes the language, so a
// .Fortran call of a name used with .C gets the Fortran symbol and layout.
struct entry_point {
    const char *name;       // routine name as written in S (interned text)
    long language;          // ENTRY_*, C for every .C index
    const char *symbol;     // decorated symbol (interned text)
    long nargs;             // 0 new; -1 none fixed; else the registered or first count
    void *address;          // resolved address; null while no library has the symbol
    long generation;        // look-up generation the address belongs to
    int32_t trace;          // .Call trace bits
    int32_t has_interface;  // INTERFACE_* (nonzero once the interface was read)
    s_object *copy;         // logical copy flag per argument, or null
    s_object *classes;      // class name per argument, or null
    s_object *naok;         // logical missing-values permission per argument, or null
};

// The record of a routine, created on first use.
entry_point *s_get_entry_point(s_object *name, long language, evaluator_record *ev);
// The same record by the routine's name as text; a name asked for again
// comes from a per-thread cache.
entry_point *s_entry_point_named(const char *text, long language, evaluator_record *ev);
// The record's address, looked up again when it is unknown or stale.
void *entry_address(entry_point *record, evaluator_record *ev);
// Reads the record's registered interface: returns 1 when one is registered.
int add_interface_info_to_entry_point(entry_point *record, evaluator_record *ev);
// Checks the argument count and merges per-call COPY=, CLASSES= and NAOK=
// (vectors or null); returns the record or a per-call copy in the frame.
entry_point *s_merge_interface_info(entry_point *record, long language, long count, s_object *copy,
                                    s_object *classes, s_object *naok, evaluator_record *ev);
entry_point *s_find_interface(const char *name, long language, long count, s_object *copy,
                              s_object *classes, s_object *naok, evaluator_record *ev);
// Holds back the count a call fixes for a routine without a registered
// interface (the count of its first call) until the routine is called: a
// call refused before that, for its count or anything else, leaves the
// count open.  Made before the merge, told `called` just before the call.
class pending_argument_count {
  public:
    pending_argument_count(entry_point *record, evaluator_record *ev);
    ~pending_argument_count();
    void called() { record_ = nullptr; }
    pending_argument_count(const pending_argument_count &) = delete;
    pending_argument_count &operator=(const pending_argument_count &) = delete;

  private:
    entry_point *record_;  // the stored record while its count is open; else null
};
// Resets every record: address, interface and count are looked up again.
void s_clear_entry_points();
// Frees every record (session end).
void entry_points_cleanup();
// Makes every thread look its records up again.
void forget_cached_entry_points();

// Calls a .Call routine with count object arguments (at most 128); a null
// address is looked up by symbol.  An engine routine given fewer arguments
// than it declares is refused.
s_object *do_call(void *address, const char *symbol, s_object **arguments, long count,
                  evaluator_record *ev);
// The number of parameters the engine's own routine at address declares,
// or -1 when it is not one of them (or its count is not known).
long engine_routine_arity(const char *symbol, void *address);
// Calls a .C or .Fortran routine with nargs argument words (at most 128).
void do_x(const char *symbol, const uintptr_t *args, long nargs, evaluator_record *ev);

extern "C" {
S_EXPORT void s_trace_entry_point(char **name, char **language, int *flags);
S_EXPORT int S_reset_floating_point_control_word_after_C_call(int *value);
}
