// The "string" class: a character vector held as one raw text buffer plus
// one 1-based offset per string (the integer NA word for a missing one),
// with an optional string table and levels table over the text
// (builtins/strings/string_tables.h).  Conversions both ways, levels and codes,
// matching with and without adding, and subsets that may compact the text.
//
// Slots: offsets (integer), text (raw: the strings back to back, each
// ending in NUL), stringTable, levelsTable (integer tables, the class
// prototype's empty ones when absent).  An object may come from a file:
// every offset is checked against the text before the text is read
// (check_string_object).
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/string_class.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;
struct class_record;

// ---- the class ----------------------------------------------------------------------

// The class record of "string", set up first when needed.
class_record *string_class_record(evaluator_record *ev);

// The class prototype's levels table (the empty default).
s_object *default_levels_table(evaluator_record *ev);
// The four slots of a "string" object (others are converted first); null
// outputs are skipped.
void get_string_slots(s_object *object, s_object **offsets, s_object **text, s_object **table,
                      s_object **levels);
// Stores each non-null slot value in the object, which must be one the
// caller made or protected (it is coerced to "string" when its class differs).
s_object *set_string_slots(s_object *object, s_object *offsets, s_object *text, s_object *table,
                           s_object *levels, evaluator_record *ev);
// A new "string" object; tables that are null or empty leave the prototype's.
s_object *new_string_object(s_object *offsets, s_object *text, s_object *table, s_object *levels,
                            evaluator_record *ev);
// Raises an error unless the offsets are integer and every one is NA or
// starts a string inside the text.
void check_string_object(s_object *offsets, s_object *text, evaluator_record *ev);

// Any object as a "string" object (itself when already one).
s_object *any_to_string(s_object *object, evaluator_record *ev);
// The strings of a "string" object as a character vector (copied into the
// current frame, so the result does not depend on the object's text).
s_object *string_to_character(s_object *object, evaluator_record *ev);

// What a "string" object brings into a combination (unlist, cbind): bit 0
// always, bit 1 a string table, bit 2 a levels table.
int string_object_flags(s_object *object, evaluator_record *ev);
// A combined character result as a "string" object when the flags say a
// "string" object went into it (with a table, with standard levels as the
// flags say); else the result itself.
s_object *string_flagged_result(s_object *result, int flags, evaluator_record *ev);

// ---- levels, matching and subsets -----------------------------------------------------

s_object *set_string_levels(s_object *object, s_object *levels, evaluator_record *ev);
s_object *get_string_levels(s_object *object, evaluator_record *ev);
s_object *levels_to_character(s_object *table, s_object *text, evaluator_record *ev);
// Integer codes of a factor or a "string" object; null when the object has
// no levels and they are not required.
s_object *s_maybe_levels_index(s_object *x, int with_levels, int required, evaluator_record *ev);
// Offsets in the object's text of the strings of x; with add, missing ones
// are added to the object first.
s_object *s_match_strings(s_object *object, s_object *x, int add, evaluator_record *ev);
// A new "string" object of the given (subset) offsets over the object's
// text, or a compacted copy of the text when the object allows it.
s_object *do_subset_string(s_object *offsets, s_object *object, evaluator_record *ev);
// Per string of x: its position (by_position) or level in the "string"
// object table, else nomatch.
s_object *match_against_string(s_object *x, s_object *table, int32_t nomatch, bool by_position,
                               evaluator_record *ev);

extern "C" {
// .Call: x (character) as a "string" object; table a logical, levels as
// for levels<-, na an optional string that also means missing.
S_EXPORT s_object *s_character_to_string(s_object *x, s_object *table, s_object *levels,
                                         s_object *na);
S_EXPORT s_object *s_string_to_character(s_object *object);
S_EXPORT s_object *s_any_to_string(s_object *object);
// .Call: the level in table of each string of x, else nomatch.
S_EXPORT s_object *s_match_char_string(s_object *x, s_object *table, s_object *nomatch,
                                       s_object *extra);
// .Call: the position in table of the first equal string, else nomatch
// (match() against a "string" object).
S_EXPORT s_object *s_match_string_positions(s_object *x, s_object *table, s_object *nomatch);
// .Call: one offset per string, equal strings given the same offset (the
// keys of duplicated and unique).
S_EXPORT s_object *s_string_keys(s_object *object);
S_EXPORT s_object *s_factor_to_string(s_object *x);
S_EXPORT s_object *s_levels_index(s_object *x, s_object *with_levels);
// .Call: the levels a "string" object gets when it has none (standardLevels):
// its distinct strings, sorted, without NA.
S_EXPORT s_object *s_standard_levels(s_object *x);
}
