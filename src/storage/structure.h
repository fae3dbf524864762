// The structure of objects as storage keeps it: the data part of a
// structure, a plain vector wrapped into a structure in place, values made
// fit to be stored inside another object, components set by name, the
// length of the data part, and attributes kept as components or slots.
// None of it asks a folder above storage, except the class system's
// coercions and tests through the upcall table (core/upcalls.h).
#pragma once

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct class_record;

extern "C" {
// Sets the length of x's data part: truncates, or pads with missing values
// (NA, "", NULL); a "string" object gets that many strings.  Returns x,
// changed in place.
S_EXPORT s_object *set_length2(s_object *x, long n, evaluator_record *ev);
}

// The data part of x (x when not a structure); *position_out (when given)
// gets the 1-based position of a ".Data" component found by name, else 0.
s_object *x_data_slot(s_object *x, int32_t *position_out, evaluator_record *ev);
// A new structure of n NULL components with x's Type and element name, of
// class cl (null: the class of mode structure).  The caller fills it and
// copies its header over x's.
s_object *new_structure(long n, s_object *x, class_record *cl, evaluator_record *ev);
// Turns x into a plain vector of its mode in place.
void make_data_vector(s_object *x, evaluator_record *ev);
// x becomes, in place, a structure of its data (".Data", a vector) and
// value, which comes prepared for x (prepare_replacement) and named.
void wrap_in_structure(s_object *x, s_object *value, evaluator_record *ev);
// The class is x's mode class, "vector", or extends "vector".
bool is_vector_class(s_object *x, evaluator_record *ev);
// The value made fit to be stored inside target.
s_object *prepare_replacement(s_object *value, s_object *target, evaluator_record *ev);
// The count prepare_replacement gave v (its result for target) goes back,
// when v is not stored after all.
void unprepare_replacement(s_object *v, s_object *target, evaluator_record *ev);

// The element name to store: interned while the always-use-set-name-text
// switch is on (the default), else the text itself.
char *set_name_text(const char *name, evaluator_record *ev);
// The switch set_name_text reads (nonzero: names are interned).
int *set_name_text_switch();
// Stores value as the component called name, appending when absent.
void s_set_comp(s_object *x, const char *name, s_object *value, evaluator_record *ev);

// Length of x's data part (strings of a "string" object).
long get_length2(s_object *x, evaluator_record *ev);
// The same as set_length2.
s_object *set_length_data(s_object *x, long n, evaluator_record *ev);
// The offsets slot of a "string" object, the vector whose length is its
// number of strings.
s_object *string_offsets_slot(s_object *object, evaluator_record *ev);

// A named vector knows its data and names by place; before it gets another
// class or attribute they are tagged ".Data" and ".Names".
void tag_named_components(s_object *object, evaluator_record *ev);
// Element names from the class's slot names (on the object, in place).
void insert_slot_names(s_object *object, class_record *cl, evaluator_record *ev);

// The object loses its class: it gets the class of its mode ("structure"
// for a structure), a slotted object's elements keeping the slot names.
void remove_class(s_object *object, evaluator_record *ev);

// What storing an attribute leaves to the class system, which storage does
// not call: the caller, which may use it, does it next.
enum class class_step {
    none,
    // x is left an old-style structure whose class follows from its
    // components (a matrix by its ".Dim", a factor by its ".Label" ...):
    // settle it (s_modernize_class).
    settle,
    // "class" was stored: give x the class the stored value names (set_class).
    set_class,
    // The value (returned, prepared for storing) is of a class other than
    // that of the slot it is for: nothing was stored.  The caller converts
    // it to the slot's class (attribute_slot_class; the class system may run
    // an S method) and stores the conversion with store_converted_slot.
    as_slot_class,
};

// Sets, or with a NULL/absent/missing value deletes, attribute `name` as a
// component of a structure (or a slot of a class with slots), x becoming a
// structure when it needs one; returns the stored value.  Deleting "class"
// removes x's class.  *step tells what the caller must do next, as set_attr
// does; step may be null (what is left is then not wanted) except when a
// class is stored or a slot's value is to be converted.
s_object *store_attribute(s_object *x, const char *name, s_object *value, class_step *step,
                          evaluator_record *ev);
// store_attribute of the conversion the caller made after as_slot_class.
s_object *store_converted_slot(s_object *x, const char *name, s_object *converted, class_step *step,
                               evaluator_record *ev);
// The class of x's slot `name`, or null when x has no such slot.
class_record *attribute_slot_class(s_object *x, const char *name, evaluator_record *ev);
