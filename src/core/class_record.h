// The class record: one per class name of the session.  Its fields are read
// everywhere objects are (an object's Class points to one); the class system
// that makes and fills the records is classes/classes.h.
#pragma once

#include <cstdint>

struct s_object;
struct name_table;
struct index_table;

// One per class name, zeroed in the long-lived heap, never freed before the
// session ends.  Invariants: `name` is interned text; `number` never changes
// once given; `meta_name` null means the definition was never looked for.
struct class_record {
    char *name;                   // class name (text of the interned name)
    int32_t name_length;          // bytes of the name
    char *meta_name;              // "C#<name>" heap string; null until looked for
    int32_t number;               // class number, 1 and up; 0 = not numbered
    name_table *slot_table;       // slot name -> 1-based position; null without slots
    int32_t slot_count;           // number of slots
    class_record **slot_classes;  // one record per slot
    s_object *slot_names;         // permanent character vector of slot names
    s_object *prototype;          // prototype object; null = none
    int32_t first_path;           // 1-based head of the is-relation chain; 0 = none
    s_object *validity;           // validity method; null = none
    s_object *access;             // access information
    s_object *name_vector;        // permanent one-string vector of the name
    int32_t db_index;             // meta database of the definition; -1 = none
    uint8_t is_virtual;           // 1 virtual; 2 while its prototype is computed
    uint8_t read;                 // 1 definition read; 2 class was unset
    uint8_t has_validity;         // a V#<name> meta-object exists
    index_table *coerce_via;      // target number -> class coerced through
};

// Maximum class count: keys combining two numbers are from + (to - 1) * N.
inline constexpr int32_t S_MAX_CLASSES = 10000;

// True when the class has slots.
inline bool class_has_slots(const class_record *cl) {
    return cl && cl->slot_table && cl->slot_count > 0;
}
