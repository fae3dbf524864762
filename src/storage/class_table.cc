// The session's class records: one record per class name, made on first
// use and kept in the long-lived heap, and the numbers the method tables and
// is-relations key on.  Everything that names a class reaches its record
// here; the class system above fills in the definitions.
#include "storage/allocation.h"
#include "storage/class_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "storage/frames.h"
#include "storage/names.h"
#include "storage/refcount.h"
#include "storage/storage_state.h"
#include "storage/tables.h"

namespace {

// The capacity starts here and doubles: 50, 100, 200.
constexpr int32_t first_capacity = 50;

// A permanent character vector of `length` elements, the first `used` of
// them copied from the record names.
s_object *new_names_vector(long length, evaluator_record *ev) {
    class_table_state &ct = storage_st().classes;
    s_object *v = alcvec(S_MODE_CHAR, length, ev);
    for (int32_t i = 0; i < ct.count && i < length; i++) v->value.String[i] = ct.records[i]->name;
    set_perm_ref(v, cons_frame, ev);
    // The vector is allocated at full capacity and then shortened to the names in use. With
    // capacity 50 and 3 classes it shows length 3, and make_s_class can append a name by raising
    // the length without a new allocation.
    v->length = ct.count;
    return v;
}

// Grows the tables for a wanted class count n, in the constant frame.
void grow_tables(int32_t n, evaluator_record *ev) {
    class_table_state &ct = storage_st().classes;
    if (n <= ct.capacity) return;
    // One doubling is enough because make_s_class asks for just one more than the count: with 50
    // slots full, n is 51 and the capacity becomes 100.
    int32_t new_capacity = ct.capacity == 0 ? first_capacity : 2 * ct.capacity;
    if (ct.capacity == 0) {
        ct.records = static_cast<class_record **>(
            S_ok_calloc(new_capacity, sizeof(class_record *), ev));
        ct.old_records = static_cast<class_record ***>(
            S_ok_calloc(new_capacity, sizeof(class_record **), ev));
        ct.old_vectors = static_cast<s_object **>(S_ok_calloc(new_capacity, sizeof(s_object *), ev));
    } else {
        size_t cap = static_cast<size_t>(new_capacity);
        ct.records = static_cast<class_record **>(
            S_ok_realloc(ct.records, cap * sizeof(class_record *), ev));
        ct.old_records = static_cast<class_record ***>(
            S_ok_realloc(ct.old_records, cap * sizeof(class_record **), ev));
        ct.old_vectors = static_cast<s_object **>(
            S_ok_realloc(ct.old_vectors, cap * sizeof(s_object *), ev));
        // Reallocation leaves the added tail undefined, unlike the zeroed first allocation. The
        // accessors and the reset test these slots for null, so they are cleared here.
        for (int32_t i = ct.capacity; i < new_capacity; i++) {
            ct.records[i] = nullptr;
            ct.old_records[i] = nullptr;
            ct.old_vectors[i] = nullptr;
        }
    }
    // Set before the names vector is made, since that vector takes its size from the new capacity.
    ct.capacity = new_capacity;
    // The names vector is replaced by a longer one; the old one stays in the
    // constant frame, which is never cleared.
    if (storage_initialised()) {
        // The vector is allocated in whatever frame is current, so the constant frame has to be
        // selected first for it to outlast the caller's frame.
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        ct.names_vector = new_names_vector(ct.capacity, ev);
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
    class_table_state &ct = storage_st().classes;
    // Before the first class is entered there is no name table, and every lookup answers null.
    if (!ct.class_names || !name) return nullptr;
    int32_t hash = -1;
    // The table's values are longs holding record pointers; make_s_class takes a zero as "no such
    // class" and makes the record.
    return reinterpret_cast<class_record *>(text_lookup(name, &hash, ct.class_names, nullptr, ev));
}

// Works in two independent steps: find or make the record, then number it if asked. A record first
// made without a number can therefore get one in a later call, while one that already has a number
// keeps it.
class_record *make_s_class(const char *name, int with_number, evaluator_record *ev) {
    class_table_state &ct = storage_st().classes;
    class_record *cl = get_s_class(name, ev);
    if (!cl) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        // Zeroed memory gives number 0, which the rest of the code reads as unnumbered, and null
        // for the optional parts that free_record tests.
        cl = static_cast<class_record *>(S_ok_calloc(1, sizeof(class_record), ev));
        if (storage_initialised()) {
            s_object *interned = make_name(name, ev);
            if (!ct.class_names) ct.class_names = name_table_alloc(200, 1.5, CONSTANT_FRAME, ev);
            Name_enter(interned, ct.class_names, -1, reinterpret_cast<long>(cl), ev);
            // The record shares the interned text instead of owning a copy, which is why
            // free_record leaves the name alone.
            cl->name = interned->value.Char;
        } else {
            cl->name = long_lived_text(name, ev);
        }
        cl->name_length = static_cast<int32_t>(std::strlen(cl->name));
        cl->db_index = -1;
    }
    if (with_number && cl->number == 0) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        // Growing must come before the count is raised: new_names_vector reads the name of every
        // record below the count, and the slot for this class is still null.
        grow_tables(ct.count + 1, ev);
        ct.count++;
        // Numbers are 1-based and slots 0-based: with 7 classes present the new one gets number 8
        // and slot 7.
        cl->number = ct.count;
        ct.records[ct.count - 1] = cl;
        ct.old_records[ct.count - 1] = nullptr;
        ct.old_vectors[ct.count - 1] = nullptr;
        // Numbered classes may exist from before storage was initialised. The vector is then made
        // here, after the record is in its slot, so it picks up all names so far.
        if (!ct.names_vector && storage_initialised()) ct.names_vector = new_names_vector(ct.capacity, ev);
        if (ct.names_vector) {
            // A vector that grow_tables has just replaced still lacks the new class, so length and
            // element are both set here.
            ct.names_vector->length = ct.count;
            ct.names_vector->value.String[ct.count - 1] = cl->name;
        }
    }
    if (ct.count == S_MAX_CLASSES)
        s_warning(ev, "Very large number of classes (%d); some tables may get confused!", ct.count);
    return cl;
}

// Makes a fresh one-element vector on each call and leaves it in the record's name_vector,
// replacing the pointer held there.
s_object *make_class_as_char(class_record *cl, evaluator_record *ev) {
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = cl->name;
    set_perm_ref(v, cons_frame, ev);
    cl->name_vector = v;
    return v;
}

int32_t class_count() { return storage_st().classes.count; }

// Takes the snapshot that class_tableReset returns to: the numbered count and the records now in
// the name table. The walk also finds records without a number, which the count alone would miss.
// A later call replaces the earlier snapshot.
void set_builtin_class_count(int32_t n) {
    class_table_state &ct = storage_st().classes;
    ct.builtin_count = n;
    ct.kept.clear();
    if (!ct.class_names) return;
    int32_t pos = -1;
    s_object *name;
    long value;
    while (name_table_walk(ct.class_names, &pos, &name, &value, nullptr))
        ct.kept.push_back(reinterpret_cast<class_record *>(value));
}
int32_t builtin_class_count() { return storage_st().classes.builtin_count; }

class_record *class_by_number(int32_t number) {
    class_table_state &ct = storage_st().classes;
    // Number 0 and numbers past the count give null, so an unnumbered class is never mistaken for
    // the one in the first slot.
    return number >= 1 && number <= ct.count ? ct.records[number - 1] : nullptr;
}

class_record **get_old_inheritance(int32_t number) {
    class_table_state &ct = storage_st().classes;
    return number >= 1 && number <= ct.count ? ct.old_records[number - 1] : nullptr;
}

s_object *old_inheritance_vector(int32_t number) {
    class_table_state &ct = storage_st().classes;
    return number >= 1 && number <= ct.count ? ct.old_vectors[number - 1] : nullptr;
}

// The table takes over the superclass array: reset and cleanup release it with S_ok_free, so it
// must come from the matching allocator. The array must also end in null, as its reader in
// class_paths.cc stops there. An out-of-range number is ignored and the array stays with the
// caller.
void set_old_inheritance(int32_t number, class_record **superclasses, s_object *vector) {
    class_table_state &ct = storage_st().classes;
    if (number < 1 || number > ct.count) return;
    ct.old_records[number - 1] = superclasses;
    ct.old_vectors[number - 1] = vector;
}



void set_classes_changed(bool changed) { storage_st().classes.classes_changed_flag = changed; }
bool classes_changed() { return storage_st().classes.classes_changed_flag; }
s_object *class_names_vector() { return storage_st().classes.names_vector; }

namespace {

void free_record(class_record *cl, evaluator_record *ev) {
    if (cl->meta_name) S_ok_free(cl->meta_name, ev);
    if (cl->slot_classes) S_ok_free(cl->slot_classes, ev);
    if (cl->slot_table) name_tableDelete(cl->slot_table, ev);
    if (cl->coerce_via) index_tableDelete(cl->coerce_via, ev);
    S_ok_free(cl, ev);
}

}  // namespace

// Collects the records to drop before touching anything, rebuilds the name table, clears the slots
// past the built-in count, and frees the dropped records last.
void class_tableReset(evaluator_record *ev) {
    class_table_state &ct = storage_st().classes;
    if (!ct.class_names) return;
    std::vector<class_record *> dropped;
    int32_t pos = -1;
    s_object *name;
    long value;
    while (name_table_walk(ct.class_names, &pos, &name, &value, ev)) {
        class_record *cl = reinterpret_cast<class_record *>(value);
        if (std::find(ct.kept.begin(), ct.kept.end(), cl) == ct.kept.end()) dropped.push_back(cl);
    }
    // Both tests matter: a dropped class may never have had a number, which leaves the count
    // unchanged.
    if (dropped.empty() && ct.count == ct.builtin_count) return;
    // The name table has no removal: it is made again of the kept records.
    scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
    name_tableDelete(ct.class_names, ev);
    ct.class_names = name_table_alloc(200, 1.5, CONSTANT_FRAME, ev);
    for (class_record *cl : ct.kept) Name_enter(make_name(cl->name, ev), ct.class_names, -1, reinterpret_cast<long>(cl), ev);
    // With 30 built-in classes and a count of 34, slots 30 to 33 are cleared, and the next class
    // to be numbered gets 31 again.
    for (int32_t i = ct.builtin_count; i < ct.count; i++) {
        if (ct.old_records[i]) S_ok_free(ct.old_records[i], ev);
        ct.records[i] = nullptr;
        ct.old_records[i] = nullptr;
        ct.old_vectors[i] = nullptr;
    }
    ct.count = ct.builtin_count;
    // Only the length is cut back; names beyond it are overwritten as new classes are numbered.
    if (ct.names_vector) ct.names_vector->length = ct.count;
    // A record made later may take a freed one's address: its mode must not
    // come from the dropped class.
    for (class_record *cl : dropped) {
        ct.modes.erase(cl);
        free_record(cl, ev);
    }
    ct.classes_changed_flag = false;
}

// Runs from the inside out: the superclass arrays go before the table pointing to them, and the
// records before the name table through which they are found.
void class_tableCleanup(evaluator_record *ev) {
    class_table_state &ct = storage_st().classes;
    for (int32_t i = 0; i < ct.count; i++) {
        if (ct.old_records[i]) S_ok_free(ct.old_records[i], ev);
    }
    if (ct.class_names) {
        int32_t pos = -1;
        s_object *name;
        long value;
        while (name_table_walk(ct.class_names, &pos, &name, &value, ev)) {
            free_record(reinterpret_cast<class_record *>(value), ev);
        }
        name_tableDelete(ct.class_names, ev);
    }
    if (ct.records) S_ok_free(ct.records, ev);
    if (ct.old_records) S_ok_free(ct.old_records, ev);
    if (ct.old_vectors) S_ok_free(ct.old_vectors, ev);
    // With the pointers null and the capacity 0, a later make_s_class starts again from the first
    // allocation in grow_tables.
    ct.class_names = nullptr;
    ct.records = nullptr;
    ct.old_records = nullptr;
    ct.old_vectors = nullptr;
    ct.names_vector = nullptr;
    ct.count = ct.capacity = ct.builtin_count = 0;
    ct.classes_changed_flag = false;
    ct.kept.clear();
    ct.modes.clear();
}

// ---- the modes the classes stand for ------------------------------------------------

std::unordered_map<const class_record *, long> &class_modes() { return storage_st().classes.modes; }

// Answers from the cache when it can, else looks the class name up as a mode. A null or virtual
// class stands for no mode and gives -1.
long token_class_mode(class_record *cl, evaluator_record *ev) {
    long code;
    auto hit = class_modes().find(cl);
    if (hit != class_modes().end()) {
        // Codes are cached one higher than they are: code 4 is stored as 5 and read back as 4.
        code = hit->second - 1;
    } else {
        code = !cl || cl->is_virtual ? static_cast<long>(TOK_UNKNOWN) : mode_lookup(cl->name, ev);
        // Nothing is cached while there are no token codes, so an answer from that time is not
        // kept once the modes are known.
        if (cl && token_code_count()) class_modes().emplace(cl, code + 1);
    }
    return code == TOK_UNKNOWN ? -1 : code;
}

class_record *token_code_class(long code, evaluator_record *ev) {
    // Until s_init_state is set an out-of-range code quietly gives null; afterwards it is an
    // error. With no token codes, every code is out of range.
    if (code < 0 || code >= token_code_count()) {
        if (!s_init_state) return nullptr;
        s_error(ev, "numeric token (%d) not in range 0 to %d", static_cast<int>(code),
                static_cast<int>(token_code_count()));
    }
    // A reference to the slot, so the assignment below also fills the cache and later calls return
    // the same record.
    class_record *&cl = tok_classes()[code];
    // Classes asked for while the built-in classes are being made (a vector
    // made by the class tables themselves) stay unnumbered until their turn.
    if (!cl) cl = make_s_class(token_name(code, ev), s_ANY_class() ? 1 : 0, ev);
    return cl;
}
