// What the structure code asks of the subscript machinery and the "string"
// class.  Unset entries mean the service is not there yet: the callers then
// raise an internal error.  wire_engine fills this first in both start-ups.
#pragma once

#include <S.h>

struct evaluator_record;
struct ix;

struct structure_services {
    // Subscript index records.
    ix *(*make_ix)(s_object *x, s_object **subscripts, long n, int exact, int with_names,
                   int no_dim, evaluator_record *ev);
    void (*free_ix)(ix *record);
    s_object *(*subset_values)(s_object *x, ix *record, evaluator_record *ev);
    s_object *(*replace_subset)(s_object *x, ix *record, s_object *value, evaluator_record *ev);
    // The "string" class.
    void (*get_string_slots)(s_object *object, s_object **offsets, s_object **text,
                             s_object **string_table, s_object **levels_table);
    s_object *(*do_subset_string)(s_object *offsets, s_object *x, evaluator_record *ev);
    s_object *(*s_match_strings)(s_object *x, s_object *value, int add, evaluator_record *ev);
    s_object *(*get_string_levels)(s_object *x, evaluator_record *ev);
    s_object *(*set_string_levels)(s_object *x, s_object *levels, evaluator_record *ev);
};

// The services in effect (never null; entries may be).
const structure_services &structure_service();
void set_structure_services(const structure_services *services);
// Fills the table from the subscript code and the "string" class (wire_engine).
void builtins_install_structure_services();

// The offsets slot of a "string" object; an internal error while the
// string class is not there.
s_object *string_offsets(s_object *x, evaluator_record *ev);
