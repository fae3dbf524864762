// This file implements the "string" class itself: finding its slots, making
// and reading its objects, the check of stored offsets against the text,
// and the conversions between character vectors and "string" objects.
#include "builtins/strings/string_class.h"
#include "builtins/builtins_state.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "builtins/strings/string_tables.h"
#include "builtins/structure/structure.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

namespace {

// Marks a missing string in an offsets vector. It is not a place in the text, so code tests for it
// before it calls text_at.
constexpr int32_t NA_OFFSET = static_cast<int32_t>(S_NA_WORD);

// These number the entries of slot_names and string_slot_position, not the places of the slots
// inside an object; slot_position translates one into the other. A new slot needs a name in the
// same order and a longer position array, or the assertion below stops the build.
enum slot_index { OFFSETS, TEXT, TABLE, LEVELS, N_SLOTS };
const char *const slot_names[N_SLOTS] = {"offsets", "text", "stringTable", "levelsTable"};

static_assert(N_SLOTS == sizeof builtin_state::string_slot_position / sizeof(long));

// Asking for the class record first refreshes the remembered positions when the class has changed,
// so the position returned belongs to the current slot layout.
long slot_position(int which, evaluator_record *ev) {
    string_class_record(ev);
    return builtin_st().string_slot_position[which];
}

// Mode and length are tested before the tree is read, so an object with too few slots ends in an
// error and not in a read past its end.
s_object *slot_of(s_object *object, int which, evaluator_record *ev) {
    long p = slot_position(which, ev);
    if (!mode_is_recursive(object->mode) || object->length <= p)
        s_error(ev, "invalid \"string\" object: it has no \"%s\" slot", slot_names[which]);
    return object->value.tree[p];
}

// Stores a slot of an object the caller owns, with the counts of a bound one.
void store_slot(s_object *object, int which, s_object *value, evaluator_record *ev) {
    long p = slot_position(which, ev);
    class_record *cl = object->Class;
    // The object carries the list class while set_element runs, so the value is stored as an
    // element of a plain list; the original class is put back afterwards.
    object->Class = s_list_class();
    set_element(object, p, value, 1, ev);
    object->Class = cl;
}

}  // namespace

// ---- the class ----------------------------------------------------------------------

namespace {

// Finds each slot by its name, because the class definition decides the order in which an object
// holds them.
void init_string_class(evaluator_record *ev) {
    class_record *cl = make_class_and_rep("string", ev);
    complete_class(cl, ev);
    make_s_class("indexLookup", 1, ev);
    make_s_class("levelsLookup", 1, ev);
    s_object *names = cl->slot_names;
    if (!class_has_slots(cl) || !names || names->mode != S_MODE_CHAR)
        s_error(ev, "internal error: the string class is not available");
    for (int k = 0; k < N_SLOTS; k++) {
        long p = -1;
        for (long i = 0; i < names->length; i++)
            if (std::strcmp(names->value.String[i], slot_names[k]) == 0) p = i;
        if (p < 0) s_error(ev, "Class \"string\" has no \"%s\" slot", slot_names[k]);
        builtin_st().string_slot_position[k] = p;
    }
    // Recorded only once every slot has been found: after an error above, the next call of
    // string_class_record still sees a difference and runs the setup again.
    builtin_st().string_class_seen = cl;
    builtin_st().string_slot_names_seen = names;
}

}  // namespace

class_record *string_class_record(evaluator_record *ev) {
    class_record *cl = make_class_and_rep("string", ev);
    complete_class(cl, ev);
    // The setup is repeated when either the class record or its slot names are other objects than
    // those last seen. Null slot names also lead there, so that the error is raised.
    if (builtin_state &st = builtin_st(); cl != st.string_class_seen || cl->slot_names != st.string_slot_names_seen || !cl->slot_names) init_string_class(ev);
    return cl;
}

s_object *default_levels_table(evaluator_record *ev) {
    class_record *cl = string_class_record(ev);
    s_object *proto = cl->prototype ? cl->prototype : new_S_object(cl, ev);
    return slot_of(proto, LEVELS, ev);
}

void check_string_object(s_object *offsets, s_object *text, evaluator_record *ev) {
    if (offsets->mode != S_MODE_INT)
        s_error(ev, "invalid \"string\" object: offsets must be integer, not \"%s\"",
                class_name_of(offsets));
    if (text->mode != S_MODE_RAW)
        s_error(ev, "expected a \"raw\" object as text buffer, not \"%s\"", class_name_of(text));
    long L = text->length;
    // With a NUL as the last byte, every offset inside the text starts a
    // string that ends inside it.
    if (L > 0 && text->value.Raw[L - 1] != 0)
        s_error(ev, "corrupt string text: the last string has no terminating NUL");
    const int32_t *o = offsets->value.Long;
    // For the bytes "ab", NUL, "c", NUL the length is 5: offsets 1 and 4 give "ab" and "c", offset
    // 2 passes too and reads "b", and 6 is refused. With an empty text any offset but NA is
    // refused.
    for (long i = 0; i < offsets->length; i++)
        if (o[i] != NA_OFFSET && (o[i] < 1 || o[i] > L))
            s_error(ev, "invalid \"string\" object: offset %ld at position %ld is not between 1 and %ld",
                    static_cast<long>(o[i]), i + 1, L);
}

void get_string_slots(s_object *object, s_object **offsets, s_object **text, s_object **table,
                      s_object **levels) {
    evaluator_record *ev = S_evaluator;
    // After a conversion the slots belong to the converted object, not to the argument. They are
    // handed out unchecked, so a caller that reads strings through them runs check_string_object
    // first.
    if (!is_string_object(object, ev)) object = any_to_string(object, ev);
    if (offsets) *offsets = slot_of(object, OFFSETS, ev);
    if (text) *text = slot_of(object, TEXT, ev);
    if (table) *table = slot_of(object, TABLE, ev);
    if (levels) *levels = slot_of(object, LEVELS, ev);
}

s_object *set_string_slots(s_object *object, s_object *offsets, s_object *text, s_object *table,
                           s_object *levels, evaluator_record *ev) {
    object = s_protect_object(object, ev);
    // An object whose class is not exactly this record is converted, which can yield a different
    // object; the returned pointer is the one that holds the new slots.
    if (object->Class != string_class_record(ev)) object = any_to_string(object, ev);
    s_object *values[N_SLOTS] = {offsets, text, table, levels};
    for (int k = 0; k < N_SLOTS; k++)
        if (values[k]) store_slot(object, k, values[k], ev);
    return object;
}

s_object *new_string_object(s_object *offsets, s_object *text, s_object *table, s_object *levels,
                            evaluator_record *ev) {
    s_object *x = new_S_object(string_class_record(ev), ev);
    store_slot(x, OFFSETS, offsets, ev);
    store_slot(x, TEXT, text, ev);
    if (table && table->length > 0) store_slot(x, TABLE, table, ev);
    if (levels && levels->length > 0) store_slot(x, LEVELS, levels, ev);
    return x;
}

// ---- conversions --------------------------------------------------------------------

namespace {

// With a table, equal strings share one offset: "a", "b", "a" become offsets 1, 3, 1 over four
// bytes of text. Without one, each string is appended as it comes, giving 1, 3, 5 over six bytes.
s_object *character_to_string(s_object *x, bool with_table, const char *na_text, s_object *levels,
                              evaluator_record *ev) {
    x = coevec(x, S_MODE_CHAR, 0, 0, ev);
    long n = x->length;
    s_object *table = with_table ? string_table_alloc(std::min(n, 100L), 0, ev->alloc_frame, ev) : nullptr;
    s_object *offsets = alcvec(S_MODE_INT, n, ev);
    // Twice n bytes is the room that n strings of one character need with their NULs. The lower
    // bound of 1 keeps the request above zero for an empty vector.
    s_object *text = alcvec(S_MODE_RAW, with_table ? 4 : std::max(2 * n, 1L), ev);
    // The length counts the bytes in use, so it goes back to zero and the first string appended
    // starts at offset 1.
    text->length = 0;
    for (long i = 0; i < n; i++) {
        const char *s = x->value.String[i];
        int32_t offset;
        if (s == na_string || (na_text && name_eq(s, na_text, ev))) {
            offset = NA_OFFSET;
        } else if (table) {
            int32_t hash = -1, slot = -1;
            // A failed lookup leaves the hash and the slot it reached, and the entry made next
            // takes both over instead of searching again.
            long found = char_string_lookup(s, &hash, table, text, &slot, ev);
            if (!found) found = char_string_enter(table, text, s, hash, slot, append_to_text(text, s, ev), ev);
            offset = static_cast<int32_t>(found);
        } else {
            offset = static_cast<int32_t>(append_to_text(text, s, ev));
        }
        offsets->value.Long[i] = offset;
    }
    s_object *object = new_string_object(offsets, text, table, nullptr, ev);
    // Levels come last because building them reads the offsets and the text of the finished
    // object.
    if (levels && levels->length > 0) object = set_string_levels(object, levels, ev);
    return object;
}

}  // namespace

s_object *string_to_character(s_object *object, evaluator_record *ev) {
    s_object *offsets, *text;
    get_string_slots(object, &offsets, &text, nullptr, nullptr);
    check_string_object(offsets, text, ev);
    long n = offsets->length;
    s_object *result = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        int32_t o = offsets->value.Long[i];
        result->value.String[i] = o == NA_OFFSET ? na_string : c_s_cpy(text_at(text, o), ev);
    }
    return result;
}

// Tries the cheapest way first: an object of exactly this class is returned as it is, then
// as_class may convert it, and only then is it coerced to character and packed without a string
// table.
s_object *any_to_string(s_object *object, evaluator_record *ev) {
    class_record *cl = string_class_record(ev);
    if (object->Class == cl) return object;
    if (s_object *x = as_class(object, cl, 0, ev)) return x;
    s_object *chars = coevec(object, S_MODE_CHAR, 0, 0, ev);
    if (!chars || chars->mode != S_MODE_CHAR)
        s_error(ev, "can't coerce object of class \"%s\" to string", class_name_of(object));
    return character_to_string(chars, false, nullptr, nullptr, ev);
}
int string_object_flags(s_object *object, evaluator_record *ev) {
    s_object *table, *levels;
    get_string_slots(object, nullptr, nullptr, &table, &levels);
    (void)ev;
    // An object with a string table but no levels gives 1 + 2 = 3, and one with both gives 7.
    return 1 | (string_table_present(table) ? 2 : 0) | (levels_table_present(levels) ? 4 : 0);
}

s_object *string_flagged_result(s_object *result, int flags, evaluator_record *ev) {
    if (!(flags & 1) || result->mode != S_MODE_CHAR) return result;
    // The new object still has the prototype's levels, so passing TRUE makes set_string_levels
    // build the standard ones from the strings of the combined result.
    return character_to_string(result, flags & 2, nullptr, flags & 4 ? blt_in_TRUE : nullptr, ev);
}

// ---- .Call entries ------------------------------------------------------------------

s_object *s_character_to_string(s_object *x, s_object *table, s_object *levels, s_object *na) {
    evaluator_record *ev = S_evaluator;
    // Only a logical value of 1 asks for a table; a null argument counts as no.
    bool with_table = !is_null_value(table) && logical_value(table, nullptr, ev) == 1;
    const char *na_text = !is_null_value(na) && na->length >= 1 ? string_value(na, ev) : nullptr;
    return character_to_string(x, with_table, na_text, is_null_value(levels) ? nullptr : levels, ev);
}

s_object *s_string_to_character(s_object *object) {
    return string_to_character(object, S_evaluator);
}

s_object *s_any_to_string(s_object *object) { return any_to_string(object, S_evaluator); }

