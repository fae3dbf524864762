// The function cache: entries of functions found on databases with their
// body, method object and formals table, the index by name and the index by
// definition (the address of the function's values block), read_fun with
// the conflict warning, and the invalidation of entries when databases
// change.
//
// Invariant: every entry number held by either index lies in 1..count; an
// entry is filled before it is counted.
#include "db/fcache.h"

#include <cstring>
#include <initializer_list>

#include "classes/classes.h"

#include "core/core.h"
#include "core/evaluator.h"
#include "db/dbread.h"
#include "db/db_state.h"
#include "db/dbtable.h"
#include "db/search.h"
#include "db/store_format.h"
#include "storage/storage.h"

namespace {

// Room for the first entries; next_entry doubles it as it fills, so the array holds 100, then 200,
// then 400.
constexpr long FIRST_CAPACITY = 100;

// Builds the entry array and both indexes together, once. A non-null f_def_entries stands for all
// three, which is why expand_f_tableCleanup clears them together. Both entering functions call
// this before they touch an index.
void make_cache(evaluator_record *ev) {
    if (ev->f_def_entries) return;
    ev->f_def_entries = static_cast<f_def_entry *>(S_ok_calloc(FIRST_CAPACITY, sizeof(f_def_entry), ev));
    ev->f_def_capacity = FIRST_CAPACITY;
    ev->f_def_count = 0;
    ev->f_def_names = name_table_alloc(100, 2.5, CONSTANT_FRAME, ev);
    ev->f_def_index = index_table_alloc(20, 2.5, CONSTANT_FRAME, ev);
}

// The next entry number, growing the array when it is full.
long next_entry(evaluator_record *ev) {
    // With 100 entries in 100 places the array becomes 200 long and 101 is returned. The count
    // stays as it was: the caller fills place k - 1 first and raises f_def_count afterwards.
    // Growing may move the array, so an f_def_entry pointer must not be kept across this call.
    if (ev->f_def_count >= ev->f_def_capacity) {
        long cap = 2 * ev->f_def_capacity;
        ev->f_def_entries = static_cast<f_def_entry *>(
            S_ok_realloc(ev->f_def_entries, static_cast<size_t>(cap) * sizeof(f_def_entry), ev));
        ev->f_def_capacity = cap;
    }
    return ev->f_def_count + 1;
}

void fill(f_def_entry *e, s_object *function, s_object *body, s_object *method, name_table *formals,
          long position, long db) {
    e->function = function;
    e->body = body;
    e->method = method;
    e->formals = formals;
    e->position = position;
    e->db_index = db;
}

// Entry numbers start at 1 because a lookup gives 0 for an absent key. That 0, like a number past
// the count, becomes null here, so callers test only the pointer.
f_def_entry *entry_number(long k, evaluator_record *ev) {
    return k >= 1 && k <= ev->f_def_count ? &ev->f_def_entries[k - 1] : nullptr;
}

bool is_function(const s_object *x) {
    return x && (x->mode == TOK_FUNCTION ||
                 (x->Class && x->Class->name && std::strcmp(x->Class->name, "function") == 0));
}

// Compares the identity pair that chapter_data takes from the file system, so one directory
// attached under two different paths counts as the same. read_fun uses this to keep quiet about a
// function that "conflicts" with itself.
bool same_directory(long a, long b) {
    db_record *ra = db_at(a), *rb = db_at(b);
    return ra && rb && ra->kind == DB_DIRECTORY && rb->kind == DB_DIRECTORY &&
           ra->identity[0] == rb->identity[0] && ra->identity[1] == rb->identity[1];
}

}  // namespace

// ---- lookups --------------------------------------------------------------------------

s_object *get_f_from_table(s_object *name, s_object **body, s_object **method, name_table **formals,
                           evaluator_record *ev) {
    if (!ev->f_def_names || !name) return nullptr;
    f_def_entry *e = entry_number(name_lookup(name, ev->f_def_names, nullptr), ev);
    // An invalidated entry is still found by name but has no function. It counts as a miss, which
    // sends read_fun back to the databases.
    if (!e || !e->function) return nullptr;
    if (body) *body = e->body;
    if (method) *method = e->method;
    if (formals) *formals = e->formals;
    return e->function;
}

f_def_entry *f_entry_of(s_object *name, evaluator_record *ev) {
    if (!ev->f_def_names || !name) return nullptr;
    return entry_number(name_lookup(name, ev->f_def_names, nullptr), ev);
}

// The key is the address of the values block, not of the object, so two objects that share one
// block find the same formals table.
name_table *get_f_def_table(s_object *function, evaluator_record *ev) {
    if (!ev->f_def_index || !function || !function->value.Ptr) return nullptr;
    f_def_entry *e = entry_number(index_lookup(reinterpret_cast<long>(function->value.Ptr), ev->f_def_index, nullptr), ev);
    return e && e->function ? e->formals : nullptr;
}

// ---- entering -------------------------------------------------------------------------

void put_f_in_table(s_object *name, s_object *function, s_object *body, s_object *method,
                    name_table *formals, long db_index, long position, evaluator_record *ev) {
    // Functions in frames numbered 1 or higher are not entered, nor is anything while the
    // searching flag is set. The caller gets no sign of it and must not rely on the entry being
    // there afterwards.
    if (!name || !function || get_storage_frame(function, ev) >= 1 || db_st().searching) return;
    // This name is kept out of the cache, so each lookup of it goes to the databases.
    if (std::strcmp(name->value.Char, ".Last.value") == 0) return;
    make_cache(ev);
    ev->f_def_generation++;
    int32_t slot = -1;
    long k = name_lookup(name, ev->f_def_names, &slot);
    // The lookup leaves in slot the place where the name belongs, and name_enter uses it below. A
    // name that was invalidated still has its number k, so it skips this branch and its old entry
    // is refilled.
    if (!entry_number(k, ev)) {
        k = next_entry(ev);
        fill(&ev->f_def_entries[k - 1], function, body, method, formals, position, db_index);
        // The order is fill, count, enter. A number put in the index before it was counted would
        // lie outside 1..count, which check_f_table reports as an error.
        ev->f_def_count = k;
        name_enter(name, ev->f_def_names, slot, k, ev);
        return;
    }
    fill(&ev->f_def_entries[k - 1], function, body, method, formals, position, db_index);
}

void put_f_def_in_table(s_object *function, s_object *body, s_object *method, name_table *formals,
                        long storage_frame, evaluator_record *ev) {
    if (!function || !function->value.Ptr) return;
    // The database number -2 marks a definition in the constant frame, which belongs to no
    // database. adjust_function_cache and check_f_table both leave such entries alone.
    long db = -2, position = 0;
    if (storage_frame != CONSTANT_FRAME) {
        db = DB_NONE;
        // Finds the database that owns the storage frame, trying the regular one before the meta
        // one at each place. The loop counts from -1 while positions count from 0, so p = -1 is
        // stored as position 0 and p = 2 as position 3.
        for (long p = -1; p < ev->n_search && db == DB_NONE; p++) {
            for (long d : {search_regular_db(p, ev), search_meta_db(p, ev)}) {
                db_record *r = db_at(d);
                if (r && r->kind != DB_UNUSED && r->frame == storage_frame) {
                    db = d;
                    position = p + 1;
                    break;
                }
            }
        }
        if (db == DB_NONE) {
            if (s_check_on(ev))
                s_warning(ev,
                          "trying to put a function from storage frame %d in f_def table, but no database has "
                          "this storage frame",
                          static_cast<int>(storage_frame));
            return;
        }
    }
    make_cache(ev);
    // From here on the steps are those of put_f_in_table with an address as the key. The
    // generation is not raised, as it follows only the entries by name.
    long key = reinterpret_cast<long>(function->value.Ptr);
    int32_t slot = -1;
    long k = index_lookup(key, ev->f_def_index, &slot);
    if (!entry_number(k, ev)) {
        k = next_entry(ev);
        fill(&ev->f_def_entries[k - 1], function, body, method, formals, position, db);
        ev->f_def_count = k;
        index_enter(key, ev->f_def_index, slot, k, ev);
        return;
    }
    fill(&ev->f_def_entries[k - 1], function, body, method, formals, position, db);
}

// ---- read_fun -------------------------------------------------------------------------------

s_object *function_and_body(s_object *object, s_object **body, s_object **method,
                            name_table **formals, evaluator_record *ev) {
    // Only the method is cleared on entry. The body and formals are written once a definition has
    // been found, so a caller that may get null back must set those two itself beforehand.
    if (method) *method = nullptr;
    if (!object) return nullptr;
    if (object->mode == S_MODE_STRUCTURE) object = x_data_slot(object, nullptr, ev);
    s_object *def = nullptr;
    // The class is tested for null first; otherwise an object without a class would match while
    // the method class is not defined.
    if (s_semanticMethod_class() && object->Class == s_semanticMethod_class()) {
        if (method) *method = object;
        def = object->mode == TOK_FUNCTION ? object : x_data_slot(object, nullptr, ev);
    } else if (object->mode == TOK_FUNCTION) {
        def = object;
    }
    if (!def || def->mode != TOK_FUNCTION || def->length < 1) return nullptr;
    if (body) {
        // The last element of a function is its body and those before it are the formals: with two
        // arguments the length is 3 and the body is element 2. A comment expression around the
        // body is replaced by its element 1.
        s_object *b = def->value.tree[def->length - 1];
        if (b && b->mode == TOK_COMMENT_EXPR && b->length > 1) b = b->value.tree[1];
        *body = b;
    }
    if (formals) {
        // A definition already in the definition index lends its formals table. Otherwise one is
        // built in the current allocation frame, so the caller has to set a frame that lives as
        // long as the table will be used.
        name_table *t = get_f_def_table(def, ev);
        if (!t) {
            t = formals_name_table(def, ev);
            ev->def_analysed = 1;
        }
        *formals = t;
    }
    return def;
}

name_table *formals_name_table(s_object *def, evaluator_record *ev) {
    // Maps each formal's name to a number from 1 up, since 0 is what a lookup gives for an absent
    // name. Nameless and repeated formals are left out, and one flag limits the warnings to one
    // per function.
    name_table *table = name_table_alloc(2 * static_cast<long>(def->length), 2.5, ev->alloc_frame, ev);
    bool warned = false;
    for (long i = 0; i < def->length - 1; i++) {
        s_object *formal = def->value.tree[i];
        const char *text = formal ? formal->name : nullptr;
        if (!text || !*text) {
            if (!warned) s_warning(ev, "argument %ld to function has no name", i + 1);
            warned = true;
            continue;
        }
        s_object *name = make_name(text, ev);
        int32_t slot = -1;
        if (name_lookup(name, table, &slot)) {
            if (!warned) s_warning_call(def, ev, "duplicate argument name, \"%s\", in function", text);
            warned = true;
            continue;
        }
        name_enter(name, table, slot, table->count + 1, ev);
    }
    return table;
}

s_object *read_fun(s_object *name, s_object **body, s_object **method, name_table **formals,
                   evaluator_record *ev, int lock, long positions) {
    if (!name || !name->value.Char) return nullptr;
    // A cached definition ends the call before any database is read, and with it the check for
    // conflicts.
    if (s_object *cached = get_f_from_table(name, body, method, formals, ev)) return cached;
    if (!db_at(-1)) return nullptr;
    const char *text = name->value.Char;
    int conflicts = ev->options ? ev->options->conflicts_ok : 0;
    // A conflicts_ok of 0 searches on past the first find unless the name starts with a dot; a
    // positive value stops there; a negative value searches on for all names, but without the
    // warning below.
    bool look_further = conflicts < 0 || (conflicts == 0 && text[0] != '.');
    s_object *first = nullptr;
    long first_db = DB_NONE, first_position = 0, first_how = HOW_FILE;
    long end = positions >= 0 && positions < ev->n_search ? positions : ev->n_search;
    for (long p = -1; p < end; p++) {
        long db = search_regular_db(p, ev);
        db_record *r = db_at(db);
        if (!r || r->kind == DB_UNUSED) continue;
        long where = 0;
        s_object *found = read_data_ex(text, 1, 1, r->frame, db, 0, &where, ev, lock, 0);
        if (!found) continue;
        if (!is_function(found)) {
            // An object that is no function but holds one, such as a method object, is accepted
            // and copied into the database's object frame. Other data of the same name is passed
            // over, so it does not hide a function further along the list.
            s_object *definition = function_and_body(found, nullptr, nullptr, nullptr, ev);
            if (!definition) continue;
            scoped_alloc_frame in_db(db_at(db)->frame, ev);
            found = copy_data(found, db_at(db)->frame_object, ev);
        }
        if (!first) {
            first = found;
            first_db = db;
            first_position = p + 1;
            first_how = where % 3;
            if (!look_further) break;
            continue;
        }
        if (!same_directory(first_db, db) && conflicts == 0)
            s_warning(ev, "Conflicting definitions of \"%s\" on databases \"%s\" and  \"%s\"", text,
                      db_at(first_db)->name ? db_at(first_db)->name : "",
                      db_at(db)->name ? db_at(db)->name : "");
    }
    if (!first) return nullptr;
    db_record *r = db_at(first_db);
    s_object *fbody = nullptr, *fmethod = nullptr;
    name_table *fformals = nullptr;
    s_object *definition;
    {
        // The formals table and whatever else is allocated while taking the function apart go to
        // the database's frame. In the caller's frame they could be gone while the cache entry
        // still points to them.
        scoped_alloc_frame in_db(r->frame, ev);
        definition = function_and_body(first, &fbody, &fmethod, &fformals, ev);
    }
    if (!definition) return nullptr;
    // A function read from a file is cached only if it lies in the database's own object frame.
    // One read into another frame is returned but not entered, as the entry could outlive it.
    if (first_how != HOW_FILE || first->frame == db_at(first_db)->frame_object) {
        if (s_check_on(ev)) check_f_table(ev);
        put_f_in_table(name, definition, fbody, fmethod, fformals, first_db, first_position, ev);
    }
    if (body) *body = fbody;
    if (method) *method = fmethod;
    if (formals) *formals = fformals;
    return definition;
}

// ---- upkeep -----------------------------------------------------------------------------------

void invalidate_f_entry(s_object *name, long db_index, evaluator_record *ev) {
    f_def_entry *e = f_entry_of(name, ev);
    // DB_SEARCH_LIST matches an entry from whichever database; otherwise only an entry found on
    // the given one is dropped. A change on database 3 thus leaves a function cached from database
    // 1 in place.
    if (e && (db_index == DB_SEARCH_LIST || e->db_index == db_index)) {
        e->function = nullptr;
        ev->f_def_generation++;
    }
}

void adjust_function_cache(long, int, evaluator_record *ev) {
    // Positions shift and definitions may be shadowed or gone: every entry
    // found on a database is looked up again.
    ev->f_def_generation++;
    for (long k = 0; k < ev->f_def_count; k++)
        if (ev->f_def_entries[k].db_index != -2) ev->f_def_entries[k].function = nullptr;
}

void check_f_table(evaluator_record *ev) {
    if (!ev->f_def_names) return;
    int32_t pos = -1;
    s_object *name = nullptr;
    long k = 0;
    while (name_table_walk(ev->f_def_names, &pos, &name, &k, ev)) {
        // The range is tested before the entry is touched, as k is used directly as a place in the
        // array.
        if (k < 1 || k > ev->f_def_count)
            s_error(ev, "Invalid index in f_table (%ld): should be in [1, %d]", k, static_cast<int>(ev->f_def_count));
        f_def_entry *e = &ev->f_def_entries[k - 1];
        if (!e->function || db_st().searching || e->db_index == -1 || e->db_index == -2) continue;
        db_record *r = db_at(e->db_index);
        if (!r || e->db_index >= db_slot_count() || r->kind == DB_UNUSED)
            s_error(ev, "Invalid database index (%d) stored in function table for \"%s\"",
                    static_cast<int>(e->db_index), name->value.Char);
        // The database table holds object pointers as numbers, with 0 for an absent name. Absent
        // names and placeholders prove nothing; only a different real object makes the entry
        // stale. It is then emptied, so the next read_fun looks the name up again.
        long value = r->table ? name_lookup(name, r->table, nullptr) : 0;
        if (value && !is_placeholder(reinterpret_cast<void *>(value)) &&
            reinterpret_cast<s_object *>(value) != e->function) {
            s_warning(ev, "Definition of \"%s\" in function table differs from database %ld", name->value.Char,
                      e->db_index + 1);
            e->function = nullptr;
            ev->f_def_generation++;
        }
    }
}

// Frees the array and both indexes and leaves null pointers, so lookups miss and the next
// make_cache builds everything anew. The generation is raised because conclusions drawn from the
// old entries no longer hold.
void expand_f_tableCleanup(evaluator_record *ev) {
    if (ev->f_def_entries) S_ok_free(ev->f_def_entries, ev);
    ev->f_def_entries = nullptr;
    ev->f_def_count = ev->f_def_capacity = 0;
    ev->f_def_generation++;
    if (ev->f_def_names) name_tableDelete(ev->f_def_names, ev);
    if (ev->f_def_index) index_tableDelete(ev->f_def_index, ev);
    ev->f_def_names = nullptr;
    ev->f_def_index = nullptr;
}
