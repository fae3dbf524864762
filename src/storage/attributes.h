// Attributes by name, as storage keeps them: the old names read as the new
// ones, and the rules of the attributes that are more than a component (the
// mode, the length, the time-series parameters, the levels) with their
// checks and messages.  What only the class system or the "string" class
// can do (either may run S code) storage does not ask for: it hands the
// need back to its caller, which sits above it and acts on it.
#pragma once

#include <S.h>

struct evaluator_record;

// What an attribute rule left to its caller.
enum class attribute_step {
    none,
    // The object (the attribute's name, or a new mode) is not of mode
    // character: the caller converts it (the class system may do so by an
    // S method) and asks again.  Nothing was done.
    character,
    // The object is a "string" object (x, or x's data part), whose levels
    // are the string class's: the caller reads or sets them.  Nothing was
    // done.
    string_levels,
    // "class" of an object with no "class" component: the class system
    // names x's classes (its old-style class vector).
    class_words,
    // The levels of the object, a structure, were removed: the class
    // system checks what is left.
    verify,
    // store_attribute's steps (class_step): x is to be settled, or given the
    // class the object (the stored value) names.
    settle,
    set_class,
    // store_attribute's as_slot_class: the object (the value, prepared) is to
    // be converted to the class of x's slot `name` and stored.  Nothing was
    // done.
    as_slot_class,
};

struct attribute_need {
    attribute_step step = attribute_step::none;
    s_object *object = nullptr;  // what the step is about (see attribute_step)
    const char *name = nullptr;  // as_slot_class: the attribute
};

// The new attribute name for an old one (".Dim" -> "dim" ...), the text
// itself for any other name; null for ".Data" and for a null text.
const char *new_attr_name(const char *text, evaluator_record *ev);
// The attribute `which` names: its one string, an old name read as the new
// one.  chars is which as character when the caller converted it (null
// the first time); a which not of mode character is handed back (step
// character).  The errors name which, as the user gave it.
const char *attribute_name(s_object *which, s_object *chars, attribute_need *need,
                           evaluator_record *ev);

// attr(x, name): the attribute, NULL when x has none; null when the step
// is left to the caller.
s_object *get_attribute(s_object *x, const char *name, attribute_need *need, evaluator_record *ev);
// attr(x, name) <- value: the answer of the replacement (value itself for
// the attributes with rules, else the value stored); null when a step was
// left undone (character, string_levels, as_slot_class).  A NULL value deletes.
s_object *set_attribute(s_object *x, const char *name, s_object *value, attribute_need *need,
                        evaluator_record *ev);

// mode(x) (storage 0) or storage.mode(x) (storage 1) as a one-string vector.
s_object *get_mode_name(s_object *x, int storage, evaluator_record *ev);
// mode(x) <- value, value of mode character (else handed back, step
// character); returns value.
s_object *store_mode(s_object *x, s_object *value, attribute_need *need, evaluator_record *ev);
// Converts x's data to the mode (text names it for messages).
void set_mode2(s_object *x, long mode, const char *text, evaluator_record *ev);

// get_length2 as a one-element integer vector.
s_object *get_length_vector(s_object *x, evaluator_record *ev);
// length(x) <- value; returns value.
s_object *set_length_from_value(s_object *x, s_object *value, evaluator_record *ev);

// tsp(x), or blt_in_NULL.  Uses S_evaluator.
s_object *get_tsp(s_object *x, evaluator_record *ev);
// tsp(x) <- value: the stored three-element vector, or the given NULL.
// Deleting the parameters deletes a "class" component too while the
// switch tsp_class_switch() is on (the default).
s_object *set_tsp(s_object *x, s_object *value, evaluator_record *ev);
int *tsp_class_switch();

// levels(x) <- levels, over integer codes that must lie within them: the
// stored levels, or the given NULL; null when a step is left undone
// (string_levels).
s_object *store_levels(s_object *x, s_object *levels, attribute_need *need, evaluator_record *ev);
