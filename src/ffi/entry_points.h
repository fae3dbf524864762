// Entry points of compiled routines called from S by name: the record per
// routine and language, the lookup of a name in the engine's own export
// table (and routines registered by name), and the call of a .Call
// routine with its argument count.
//
// Minimal form of the compiled-code interface's load table: no loaded
// libraries and no stored interface information yet.
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;

// Languages of the records.
enum : long { ENTRY_INTERNAL = 0, ENTRY_OLD_S = 1, ENTRY_C = 2, ENTRY_CALL = 3 };

// One per routine name and language, made on first use, kept for the process.
struct entry_point {
    const char *name;     // routine name (interned text)
    long language;        // ENTRY_*
    void *address;        // resolved address; null while the name is unknown
    long generation;      // registry generation the address was resolved in
    int32_t trace;        // .Call trace bits
    int32_t has_interface;  // interface information read (0: none yet)
    s_object *copy;       // COPY= flags of the interface, or null
    s_object *classes;    // CLASSES= of the interface, or null
};

// The record of a routine, created on first use.
entry_point *s_get_entry_point(s_object *name, long language, evaluator_record *ev);
// The same record by the routine's name as text; a name asked for again
// comes from a per-thread cache.
entry_point *s_entry_point_named(const char *text, long language, evaluator_record *ev);
// The record's address, resolved again when names were registered since.
void *entry_address(entry_point *record, evaluator_record *ev);
// The address of a routine by name (registered names, then the engine's
// export table), or null.
void *get_entry(const char *name, evaluator_record *ev);
// Makes a routine known by name (routines outside the export table, such as
// those of test programs); a null address forgets the name.
void s_register_routine(const char *name, void *address);
// Changes whenever names are registered (cached addresses must be looked up again).
long entry_registry_generation();
// Interface information of a record (none is stored yet).
void add_interface_info_to_entry_point(entry_point *record, evaluator_record *ev);
// A record with per-call COPY= and CLASSES= merged in.
entry_point *s_merge_interface_info(entry_point *record, long language, long count, s_object *copy,
                                    s_object *classes, s_object *naok, evaluator_record *ev);
entry_point *s_find_interface(const char *name, long language, long count, s_object *copy,
                              s_object *classes, s_object *naok, evaluator_record *ev);
// Calls a .Call routine with count object arguments (at most 128).
s_object *do_call(void *address, const char *name, s_object **arguments, long count,
                  evaluator_record *ev);
void ld_initCleanup();
