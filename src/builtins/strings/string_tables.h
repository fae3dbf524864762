// The hashed tables of "string" objects: the string table (text offset and
// hash per entry, class "indexLookup") and the levels table (text offset and
// level number per entry, class "levelsLookup"), their allocation, probing
// and growth, and the text buffer they index.
//
// A table is an integer vector: header words, then `slots` entries of two
// words.  The layout is stored with its object, so it is fixed:
//   0 header length (9 string table, 8 levels table)   1 slots (a prime)
//   2 entries (for a levels table also the number of levels)
//   3, 4 load numerator and denominator (8 and 4)      5 deleted slots
//   6 entry width (2)   7 extra header words (1 or 0)   8 string table: 0
// Entry word 0 is the key, a 1-based offset into the text: 0 empty, -1
// deleted.  A table read from a file is outside input: every word is
// checked before it is used.
#pragma once
#ifndef KELB_IN_BUILTINS
#error "builtins/strings/string_tables.h is private to src/builtins/: include builtins/builtins.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

inline constexpr long STRING_TABLE_HEADER = 9;
inline constexpr long LEVELS_TABLE_HEADER = 8;
inline constexpr int32_t TABLE_DELETED = -1;

s_object *string_table_alloc(long n, double factor, long frame, evaluator_record *ev);
s_object *levels_table_alloc(long n, double factor, long frame, evaluator_record *ev);

// The table counts as present (long enough for its header).
inline bool string_table_present(const s_object *t) { return t && t->length >= STRING_TABLE_HEADER; }
inline bool levels_table_present(const s_object *t) { return t && t->length >= LEVELS_TABLE_HEADER; }

// The text of the string at a 1-based offset of a raw text buffer.
inline const char *text_at(const s_object *text, long offset) {
    return reinterpret_cast<const char *>(text->value.Raw) + offset - 1;
}

// Appends s and its NUL; returns the new string's offset.  The text is
// changed in place (callers protect it first).
long append_to_text(s_object *text, const char *s, evaluator_record *ev);

// Offset of s in text when the table holds it, else 0.  *hash_io (when
// given) is the hash, negative meaning not known yet (then computed and
// stored); *slot_out (when given) the slot of the hit or where s belongs.
long char_string_lookup(const char *s, int32_t *hash_io, s_object *table, s_object *text,
                        int32_t *slot_out, evaluator_record *ev);
// Enters s (appending it to the text first when offset <= 0); returns the
// offset entered.  A slot below 0 asks for a lookup.  The table keeps its
// identity when it grows.
long char_string_enter(s_object *table, s_object *text, const char *s, int32_t hash,
                       int32_t slot, long offset, evaluator_record *ev);
// Grows a string table past its load limit; 1 when it grew.
int string_table_expand(s_object *table, evaluator_record *ev);
// A string table over every string of a text buffer (the first of equal
// strings is entered).
s_object *string_table_from_text(s_object *text, evaluator_record *ev);

// The level of a text offset, else 0; *slot_out as for strings.
long levels_lookup(long key, s_object *table, int32_t *slot_out, evaluator_record *ev);
// Enters key -> level; returns the table to use from then on (a protected
// copy when the given one was bound).
s_object *levels_enter(s_object *table, int32_t slot, long key, long level, evaluator_record *ev);
