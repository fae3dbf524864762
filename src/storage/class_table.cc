// The session's class records: one record per class name, made on first
// use and kept in the long-lived heap, and the numbers the method tables and
// is-relations key on.  Everything that names a class reaches its record
// here; the class system above fills in the definitions.
#include "storage/class_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/constants.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "storage/alloc.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/tables.h"

namespace {

// Module state.  Invariants: records[i]->number == i + 1 for i < count;
// names_vector (once made) has length count and element i the name of
// records[i]; capacity >= count.
name_table *class_names = nullptr;       // interned class name -> record
class_record **records = nullptr;        // by number - 1
class_record ***old_records = nullptr;   // old-style superclasses by number - 1
s_object **old_vectors = nullptr;        // old-style class vectors by number - 1
s_object *names_vector = nullptr;        // permanent character vector of names
int32_t count = 0;                       // highest number given
int32_t capacity = 0;                    // entries of the three arrays
int32_t builtin_count = 0;               // classes numbered by start-up
bool classes_changed_flag = false;       // set when a class was unset
std::vector<class_record *> kept;        // the records a reset keeps (made by start-up)

constexpr int32_t first_capacity = 50;

// A permanent character vector of `length` elements, the first `used` of
// them copied from the record names.
s_object *new_names_vector(long length, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, length, ev);
    for (int32_t i = 0; i < count && i < length; i++) v->value.String[i] = records[i]->name;
    set_perm_ref(v, cons_frame, ev);
    v->length = count;
    return v;
}

// Grows the tables for a wanted class count n, in the constant frame.
void grow_tables(int32_t n, evaluator_record *ev) {
    if (n <= capacity) return;
    int32_t new_capacity = capacity == 0 ? first_capacity : 2 * capacity;
    if (capacity == 0) {
        records = static_cast<class_record **>(
            S_ok_calloc(new_capacity, sizeof(class_record *), ev));
        old_records = static_cast<class_record ***>(
            S_ok_calloc(new_capacity, sizeof(class_record **), ev));
        old_vectors = static_cast<s_object **>(S_ok_calloc(new_capacity, sizeof(s_object *), ev));
    } else {
        size_t cap = static_cast<size_t>(new_capacity);
        records = static_cast<class_record **>(
            S_ok_realloc(records, cap * sizeof(class_record *), ev));
        old_records = static_cast<class_record ***>(
            S_ok_realloc(old_records, cap * sizeof(class_record **), ev));
        old_vectors = static_cast<s_object **>(
            S_ok_realloc(old_vectors, cap * sizeof(s_object *), ev));
        for (int32_t i = capacity; i < new_capacity; i++) {
            records[i] = nullptr;
            old_records[i] = nullptr;
            old_vectors[i] = nullptr;
        }
    }
    capacity = new_capacity;
    // The names vector is replaced by a longer one; the old one stays in the
    // constant frame, which is never cleared.
    if (storage_initialised()) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        names_vector = new_names_vector(capacity, ev);
    }
}

// Text copy for a record made before names can be interned.
char *long_lived_text(const char *text, evaluator_record *ev) {
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(S_ok_malloc(n, ev));
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

class_record *get_s_class(const char *name, evaluator_record *ev) {
    if (!class_names || !name) return nullptr;
    int32_t hash = -1;
    return reinterpret_cast<class_record *>(text_lookup(name, &hash, class_names, nullptr, ev));
}

class_record *make_s_class(const char *name, int with_number, evaluator_record *ev) {
    class_record *cl = get_s_class(name, ev);
    if (!cl) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        cl = static_cast<class_record *>(S_ok_calloc(1, sizeof(class_record), ev));
        if (storage_initialised()) {
            s_object *interned = make_name(name, ev);
            if (!class_names) class_names = name_table_alloc(200, 1.5, CONSTANT_FRAME, ev);
            Name_enter(interned, class_names, -1, reinterpret_cast<long>(cl), ev);
            cl->name = interned->value.Char;
        } else {
            cl->name = long_lived_text(name, ev);
        }
        cl->name_length = static_cast<int32_t>(std::strlen(cl->name));
        cl->db_index = -1;
    }
    if (with_number && cl->number == 0) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        grow_tables(count + 1, ev);
        count++;
        cl->number = count;
        records[count - 1] = cl;
        old_records[count - 1] = nullptr;
        old_vectors[count - 1] = nullptr;
        if (!names_vector && storage_initialised()) names_vector = new_names_vector(capacity, ev);
        if (names_vector) {
            names_vector->length = count;
            names_vector->value.String[count - 1] = cl->name;
        }
    }
    if (count == S_MAX_CLASSES)
        s_warning(ev, "Very large number of classes (%d); some tables may get confused!", count);
    return cl;
}

s_object *make_class_as_char(class_record *cl, evaluator_record *ev) {
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = cl->name;
    set_perm_ref(v, cons_frame, ev);
    cl->name_vector = v;
    return v;
}

int32_t class_count() { return count; }

void set_builtin_class_count(int32_t n) {
    builtin_count = n;
    kept.clear();
    if (!class_names) return;
    int32_t pos = -1;
    s_object *name;
    long value;
    while (name_table_walk(class_names, &pos, &name, &value, nullptr))
        kept.push_back(reinterpret_cast<class_record *>(value));
}
int32_t builtin_class_count() { return builtin_count; }

class_record *class_by_number(int32_t number) {
    return number >= 1 && number <= count ? records[number - 1] : nullptr;
}

class_record **get_old_inheritance(int32_t number) {
    return number >= 1 && number <= count ? old_records[number - 1] : nullptr;
}

s_object *old_inheritance_vector(int32_t number) {
    return number >= 1 && number <= count ? old_vectors[number - 1] : nullptr;
}

void set_old_inheritance(int32_t number, class_record **superclasses, s_object *vector) {
    if (number < 1 || number > count) return;
    old_records[number - 1] = superclasses;
    old_vectors[number - 1] = vector;
}



void set_classes_changed(bool changed) { classes_changed_flag = changed; }
bool classes_changed() { return classes_changed_flag; }
s_object *class_names_vector() { return names_vector; }

namespace {

void free_record(class_record *cl, evaluator_record *ev) {
    if (cl->meta_name) S_ok_free(cl->meta_name, ev);
    if (cl->slot_classes) S_ok_free(cl->slot_classes, ev);
    if (cl->slot_table) name_tableDelete(cl->slot_table, ev);
    if (cl->coerce_via) index_tableDelete(cl->coerce_via, ev);
    S_ok_free(cl, ev);
}

}  // namespace

void class_tableReset(evaluator_record *ev) {
    if (!class_names) return;
    std::vector<class_record *> dropped;
    int32_t pos = -1;
    s_object *name;
    long value;
    while (name_table_walk(class_names, &pos, &name, &value, ev)) {
        class_record *cl = reinterpret_cast<class_record *>(value);
        if (std::find(kept.begin(), kept.end(), cl) == kept.end()) dropped.push_back(cl);
    }
    if (dropped.empty() && count == builtin_count) return;
    // The name table has no removal: it is made again of the kept records.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    name_tableDelete(class_names, ev);
    class_names = name_table_alloc(200, 1.5, CONSTANT_FRAME, ev);
    for (class_record *cl : kept) Name_enter(make_name(cl->name, ev), class_names, -1, reinterpret_cast<long>(cl), ev);
    for (int32_t i = builtin_count; i < count; i++) {
        if (old_records[i]) S_ok_free(old_records[i], ev);
        records[i] = nullptr;
        old_records[i] = nullptr;
        old_vectors[i] = nullptr;
    }
    count = builtin_count;
    if (names_vector) names_vector->length = count;
    for (class_record *cl : dropped) free_record(cl, ev);
    classes_changed_flag = false;
}

void class_tableCleanup(evaluator_record *ev) {
    for (int32_t i = 0; i < count; i++) {
        if (old_records[i]) S_ok_free(old_records[i], ev);
    }
    if (class_names) {
        int32_t pos = -1;
        s_object *name;
        long value;
        while (name_table_walk(class_names, &pos, &name, &value, ev)) {
            free_record(reinterpret_cast<class_record *>(value), ev);
        }
        name_tableDelete(class_names, ev);
    }
    if (records) S_ok_free(records, ev);
    if (old_records) S_ok_free(old_records, ev);
    if (old_vectors) S_ok_free(old_vectors, ev);
    class_names = nullptr;
    records = nullptr;
    old_records = nullptr;
    old_vectors = nullptr;
    names_vector = nullptr;
    count = capacity = builtin_count = 0;
    classes_changed_flag = false;
    kept.clear();
}
