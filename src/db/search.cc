// The search list: start-up of the database layer and the initial list,
// the rebuild from a reload file, insertion and removal of positions with
// the position index, and the naming of a database by an S value.
//
// Invariant: for every database on the list, the position index maps
// index + 2 to its 0-based position + 2 (the session pair to 1); the arrays
// db_index and meta_db_index hold -3 where a position has no database.
#include "db/search.h"
#include "db/db_state.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/attach.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/filenames.h"
#include "db/frame_names.h"
#include "db/objects_index.h"
#include "db/store_format.h"
#include "db/userdb.h"
#include "platform/platform.h"
#include "storage/storage.h"

// The order is the search order: library_slots adds them behind the working database, so when each
// one attaches, vexal is at position 2 and main at position 6.
const char *const standard_library_names[5] = {"vexal", "stat", "data", "ruvezev", "main"};

namespace {


// The shift by 2 stores the session pair's position -1 as 1 and position 0 as 2, which leaves 0
// free to mean "not found" in a lookup.
long pos_value(long position) { return position + 2; }

index_table *position_index(evaluator_record *ev) {
    if (!ev->db_index_table) ev->db_index_table = index_table_alloc(0, 1.5, CONSTANT_FRAME, ev);
    return ev->db_index_table;
}

void index_position(long db, long position, evaluator_record *ev) {
    if (db == DB_NONE) return;
    index_enter(db + 2, position_index(ev), -1, pos_value(position), ev);
}

void unindex_position(long db, long position, evaluator_record *ev) {
    if (db == DB_NONE || !ev->db_index_table) return;
    long stored = index_lookup(db + 2, ev->db_index_table, nullptr);
    // Removed only if the entry names this very position; an entry that places the database
    // elsewhere is kept.
    if (stored == pos_value(position)) index_unhash(db + 2, ev->db_index_table, ev);
}

// Adds delta to every stored position at or after `from`.
void shift_search_positions(long from, long delta, evaluator_record *ev) {
    index_table *t = ev->db_index_table;
    if (!t) return;
    // Walks the table's entries directly, which is sound because only values change and the keys
    // decide where an entry sits. With from 1 and delta 1, stored values 1, 2, 3 become 1, 2, 4.
    // The session pair, at position -1, stays put since callers pass a from of 0 or more.
    for (int32_t i = 0; i < t->size; i++) {
        index_entry &e = t->entries[i];
        if (e.key == 0 || e.key == INDEX_DELETED_KEY) continue;
        if (e.value - 2 >= from) e.value += delta;
    }
}

// A null object, a null class or an object without a class gives false, so callers may pass a
// class that is not set up yet.
bool inherits(s_object *object, class_record *cl, evaluator_record *ev) {
    if (!object || !cl || !object->Class) return false;
    return object->Class == cl || class_extends(object->Class, cl, ev);
}

// The value must not be null: inherits copes with that, but the mode tests do not.
bool is_numeric_like(s_object *what, evaluator_record *ev) {
    return inherits(what, s_numeric_class(), ev) || inherits(what, s_integer_class(), ev) ||
           what->mode == S_MODE_DOUBLE || what->mode == S_MODE_INT;
}

// A chapter path given in the environment's form: trailing delimiters and
// a trailing ".Data" removed.
std::string chapter_of(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // The suffix goes only when it is a whole path component: "/x/proj/.Data/" becomes "/x/proj",
    // while "/x/my.Data" stays. A bare ".Data" becomes empty and is returned as ".".
    if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".Data") == 0 &&
        (path.size() == 5 || path[path.size() - 6] == '/' || path[path.size() - 6] == '\\')) {
        path.erase(path.size() - 5);
        while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    }
    return path.empty() ? "." : path;
}

// Expects trailing delimiters to be gone already, as chapter_of leaves them; "/x/proj/" would give
// an empty name.
std::string last_component(const std::string &path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text, ev);
    return v;
}

// An empty variable counts as unset, and the current directory is the last resort. The pointer may
// be the environment's own string, so it should be used before the environment changes.
const char *home_directory() {
    const char *h = std::getenv("SHOME");
    if (!h || !*h) h = std::getenv("S_HOME");
    return h && *h ? h : ".";
}

}  // namespace

// ---- booting and the home --------------------------------------------------------------

bool db_booting() {
    // A negative flag means not yet decided. BOOTING_S is read once and the answer kept; a
    // non-empty value counts as on, even "0".
    if (db_st().booting_flag_db < 0) {
        const char *b = std::getenv("BOOTING_S");
        db_st().booting_flag_db = b && *b ? 1 : 0;
    }
    return db_st().booting_flag_db == 1;
}

// Overrides BOOTING_S until init_searchCleanup makes the flag undecided again.
void SetBootingFlag(int on) { db_st().booting_flag_db = on ? 1 : 0; }

// The struct is copied, but the objects it points to are not, so they must stay alive until
// reload_search has used them. It has to be called before init_search, which chooses between
// reload and a fresh list by this flag.
void set_db_reload_info(const db_reload_info *info) {
    db_st().have_reload_info = info != nullptr;
    db_st().reload_info = info ? *info : db_reload_info{nullptr, nullptr, nullptr, nullptr, nullptr, 0};
}

// ---- start-up -----------------------------------------------------------------------------

void init_search(evaluator_record *ev) {
    // The tables made here serve the whole session, so they go into the constant frame. The
    // position index and the database table must exist before either branch below attaches
    // anything.
    set_alloc(CONSTANT_FRAME, ev);
    ev->db_index_table = index_table_alloc(0, 1.5, CONSTANT_FRAME, ev);
    alloc_db_table(0, ev);
    store_format_init();
    if (db_st().have_reload_info) {
        reload_search(ev);
    } else {
        init_session_dbs(ev);
        set_search(ev);
    }
}

s_object *finish_search_init(evaluator_record *ev) {
    set_alloc(CONSTANT_FRAME, ev);
    init_C_specials(ev);
    init_db_class_calls(ev);
    init_struct_table(ev);
    // While booting, nothing is read and the result is null. Otherwise .Options is sought along
    // the search list, so the list must be built before this call.
    if (db_booting()) return nullptr;
    return read_data(".Options", 0, 1, 1, DB_SEARCH_LIST, 0, nullptr, ev, 1);
}

namespace {

struct search_slot {
    std::string path;  // empty: an in-memory table
    std::string name;
    // A required slot that fails to attach ends the program; an optional one is left out of the
    // list.
    bool required;
    bool read_only;
};

// The standard libraries, or the chapters of SV4_SEARCH_PATH, for search
// positions 2 on.
std::vector<search_slot> library_slots(evaluator_record *ev, bool warn) {
    std::vector<search_slot> slots;
    // The variable counts as soon as it is set. An empty value yields no slots, so the standard
    // libraries are then not attached at all.
    if (const char *override_path = std::getenv("SV4_SEARCH_PATH")) {
        if (warn) s_warning(ev, "Overriding standard library attachments with %s", "SV4_SEARCH_PATH");
        std::string text = override_path;
        size_t start = 0;
        // Takes at most five chapters separated by semicolons; empty elements are skipped and do
        // not count. "a;;b/.Data/" gives the chapters "a" and "b".
        while (slots.size() < 5 && start <= text.size()) {
            size_t end = text.find(';', start);
            std::string element = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // After the last element start moves past the end of the text, which ends the loop.
            start = end == std::string::npos ? text.size() + 1 : end + 1;
            if (element.empty()) continue;
            std::string chapter = chapter_of(element);
            slots.push_back({chapter, last_component(chapter), true, true});
        }
    } else {
        for (const char *lib : standard_library_names)
            slots.push_back({std::string(home_directory()) + "/library/" + lib, lib,
                             std::strcmp(lib, "ruvezev") != 0, true});
    }
    return slots;
}

// What a library slot makes of its attached databases: required ones
// cannot be detached, libraries are read-only, and the meta data of "main"
// holds the class definitions.
void mark_slot_databases(const long pair[2], const search_slot &sl) {
    for (int k = 0; k < 2; k++) {
        db_record *r = db_at(pair[k]);
        if (!r || pair[k] == DB_NONE) continue;
        // A database whose identity words are both zero is not marked as required here, even in a
        // required slot.
        if (sl.required && (r->identity[0] || r->identity[1])) r->required = 1;
        if (sl.read_only) r->status = DB_READ;
    }
}

[[noreturn]] void cannot_attach_required(const std::string &what) {
    std::string text = "internal error: couldn't attach required database \"" + what + "\"";
    s_terminate(text.c_str());
}

}  // namespace

// Slots are attached from last to first and each is inserted at position 0, so the list ends up in
// slot order and an optional slot that fails leaves no gap: without ruvezev, main is at position
// 5.
void set_search(evaluator_record *ev) {
    std::vector<search_slot> slots;
    // Position 1 is the working database: the current directory while booting, otherwise an
    // in-memory table, which has no meta database.
    if (db_booting())
        slots.push_back({".", ".", true, false});
    else
        slots.push_back({"", TEMPORARY_WORKING_DATA, true, false});
    for (search_slot &sl : library_slots(ev, true)) slots.push_back(sl);

    ev->n_search = 0;
    for (long s = static_cast<long>(slots.size()) - 1; s >= 0; s--) {
        const search_slot &sl = slots[static_cast<size_t>(s)];
        long pair[2] = {DB_NONE, DB_NONE};
        if (!sl.path.empty()) {
            attach_with_meta(one_string(sl.path.c_str(), ev), sl.name.c_str(), db_slot_count(), "",
                             1, nullptr, pair, ev);
        } else {
            long db = DB_NONE;
            if (attach_database(blt_in_NULL, sl.name.c_str(), db_slot_count(), 0, nullptr, "",
                                DB_REGULAR, nullptr, &db, ev))
                pair[0] = db;
        }
        if (pair[0] == DB_NONE) {
            if (sl.required) cannot_attach_required(sl.path.empty() ? sl.name : sl.path);
            continue;
        }
        insert_search_index(0, pair, ev);
        mark_slot_databases(pair, sl);
    }
}

// The databases are attached again, in the saved order, from what the
// reload file holds for each: a chapter by its path (its meta data with
// it), a list or user database by its object, a table with its objects.
// Storage frames and table slots are the new process's own.
void reload_search(evaluator_record *ev) {
    if (!db_st().have_reload_info || !db_st().reload_info.codes)
        s_terminate("internal error: reload_search called but no reload info. set up");
    s_object *codes = coevec(db_st().reload_info.codes, S_MODE_INT, 0, 0, ev);
    s_object *names = coevec(db_st().reload_info.names, S_MODE_CHAR, 0, 0, ev);
    s_object *objects = db_st().reload_info.objects;
    s_object *pairs = db_st().reload_info.pairs ? coevec(db_st().reload_info.pairs, S_MODE_INT, 0, 0, ev) : nullptr;
    // The codes start with five elements that are not per frame, then hold one per frame. Frame i
    // therefore has its code at 5 + i, its name at 1 + i and its object at i.
    long n = codes->length - 5;
    init_session_dbs(ev);
    std::vector<search_slot> libraries = library_slots(ev, false);
    ev->n_search = 0;
    // Pairs are stored flat, position p at elements 2p and 2p + 1. The loop starts at 1, the
    // session databases having been made anew above. Without pairs, no position is restored.
    for (long p = 1; pairs && p <= db_st().reload_info.n_positions && 2 * p + 1 < pairs->length; p++) {
        long saved = pairs->value.Long[2 * p];
        long frame = -1;
        for (long i = 0; i < n && frame < 0; i++) {
            long code = codes->value.Long[5 + i];
            // A code packs the saved database index plus 2 above a factor of 8 and the kind as the
            // remainder by 6. For 248 the kind is 248 % 6 = 2, and 248 / 6 / 8 = 5 gives index 3.
            if (code > 0 && code / 6 / 8 - 2 == saved) frame = i;
        }
        if (frame < 0) continue;  // a position without a regular database
        long kind = codes->value.Long[5 + frame] % 6;
        const char *name = 1 + frame < names->length ? names->value.String[1 + frame] : "";
        s_object *object = objects && mode_is_recursive(objects->mode) && frame < objects->length
                               ? objects->value.tree[frame]
                               : nullptr;
        long pair[2] = {DB_NONE, DB_NONE};
        std::string what = name && *name ? name : "<unknown>";
        if (kind == DB_DIRECTORY) {
            if (!object || object->mode != S_MODE_CHAR || object->length < 2) {
                std::string text = "internal error: directory \"" + what + "\" names dumped as \"" +
                                   class_name_of(object) + "\"";
                s_terminate(text.c_str());
            }
            // The path is the last element but one, which is why at least two elements are
            // required: of four, it is element 2.
            std::string path = object->value.String[object->length - 2];
            what = path;
            attach_with_meta(one_string(path.c_str(), ev), name, db_slot_count(), "", 1, nullptr, pair,
                             ev);
            // The saved position says nothing about whether this is a library, so its path is
            // compared with each library's data directory to set the marks again. chapter_datadir
            // takes the address of chapter, hence a local pointer and not the slot's own string.
            for (const search_slot &sl : libraries) {
                const char *chapter = sl.path.c_str(), *data = nullptr;
                if (pair[0] != DB_NONE && chapter_datadir(&chapter, nullptr, &data, ev) && path == data)
                    mark_slot_databases(pair, sl);
            }
        } else if (kind == DB_TABLE) {
            long db = DB_NONE;
            if (attach_database(blt_in_NULL, name, db_slot_count(), 1, nullptr, "", DB_REGULAR, nullptr,
                                &db, ev))
                pair[0] = db;
            db_record *r = db_at(db);
            if (r && r->table && object && mode_is_recursive(object->mode)) {
                // The copies must live as long as the table that refers to them, so they are made
                // under the database's frame. Elements without a name have no key and are passed
                // over.
                scoped_alloc_frame in_db(r->frame, ev);
                for (long k = 0; k < object->length; k++) {
                    s_object *el = object->value.tree[k];
                    if (!el || !el->name || !*el->name) continue;
                    s_object *copy = copy_data(el, r->frame_object, ev);
                    name_enter(make_name(el->name, ev), r->table, -1, reinterpret_cast<long>(copy), ev);
                }
            }
        } else if (object) {
            long db = DB_NONE;
            if (attach_database(copy_data(object, nullptr, ev), name, db_slot_count(), 1, nullptr, "",
                                DB_REGULAR, nullptr, &db, ev))
                pair[0] = db;
        }
        if (pair[0] == DB_NONE) cannot_attach_required(what);
        // Appends, unlike set_search, because the saved positions are walked from first to last.
        insert_search_index(ev->n_search, pair, ev);
    }
    set_db_reload_info(nullptr);
}

// ---- the list -------------------------------------------------------------------------------

void install_session_pair(const long pair[2], evaluator_record *ev) {
    ev->session_db = pair[0];
    ev->session_meta_db = pair[1];
    // Both session databases share position -1, which is stored as 1, so search_pos_lookup reports
    // -1 for either of them.
    index_position(pair[0], -1, ev);
    index_position(pair[1], -1, ev);
}

// Positions count from 0. The value -1 installs the session pair, which is refused once
// s_init_state is set; another negative value or one past the end appends.
void insert_search_index(long position, const long pair[2], evaluator_record *ev) {
    if (position == -1) {
        if (s_init_state != 0) s_error(ev, "You can't reset the session data bases?");
        install_session_pair(pair, ev);
        return;
    }
    if (position < 0 || position > ev->n_search) position = ev->n_search;
    if (ev->n_search >= ev->search_capacity) {
        // Capacity runs 5, 10, 20 and so on, and both arrays grow together. It is raised after
        // both allocations, so if the second one fails the recorded capacity still holds for each
        // array.
        long cap = ev->search_capacity ? 2 * ev->search_capacity : 5;
        size_t bytes = static_cast<size_t>(cap) * sizeof(long);
        ev->db_index = static_cast<long *>(ev->db_index ? S_ok_realloc(ev->db_index, bytes, ev) : S_ok_malloc(bytes, ev));
        ev->meta_db_index = static_cast<long *>(ev->meta_db_index ? S_ok_realloc(ev->meta_db_index, bytes, ev)
                                                                  : S_ok_malloc(bytes, ev));
        ev->search_capacity = cap;
    }
    // Must come before the new pair is indexed, or the new entries would be shifted along with the
    // old ones.
    shift_search_positions(position, 1, ev);
    // Copies from the end downwards so that no element is overwritten before it has moved.
    for (long i = ev->n_search; i > position; i--) {
        ev->db_index[i] = ev->db_index[i - 1];
        ev->meta_db_index[i] = ev->meta_db_index[i - 1];
    }
    ev->n_search++;
    ev->db_index[position] = pair[0];
    ev->meta_db_index[position] = pair[1];
    for (int k = 0; k < 2; k++) {
        if (pair[k] == DB_NONE) continue;
        index_position(pair[k], position, ev);
        if (db_record *r = db_at(pair[k])) r->search_refs++;
    }
}

void delete_search_index(long position, evaluator_record *ev) {
    if (position < 0)
        s_error(ev, "internal error: trying to delete search position %ld (must be > 0)", position + 1);
    // A position past the end is ignored without an error.
    if (position >= ev->n_search) return;
    // Both entries leave the index while the arrays still hold the pair at this position; the loop
    // below overwrites it.
    unindex_position(ev->db_index[position], position, ev);
    unindex_position(ev->meta_db_index[position], position, ev);
    ev->n_search--;
    for (long i = position; i < ev->n_search; i++) {
        ev->db_index[i] = ev->db_index[i + 1];
        ev->meta_db_index[i] = ev->meta_db_index[i + 1];
    }
    // Databases behind the gap move up by one. When position 1 is deleted, one at position 3 goes
    // from stored value 5 to 4, matching its new place in the arrays.
    shift_search_positions(position + 1, -1, ev);
}

// A result of -1 is valid and means the session pair, so callers have to compare with DB_NONE
// rather than test for a negative number.
long search_pos_lookup(long db_index, evaluator_record *ev) {
    if (db_index == DB_NONE || !ev->db_index_table) return DB_NONE;
    long v = index_lookup(db_index + 2, ev->db_index_table, nullptr);
    return v ? v - 2 : DB_NONE;
}

long search_regular_db(long position, evaluator_record *ev) {
    if (position == -1) return ev->session_db;
    if (position < 0 || position >= ev->n_search || !ev->db_index) return DB_NONE;
    return ev->db_index[position];
}

// DB_NONE can also come back for a position inside the list, when the database there has no meta
// data.
long search_meta_db(long position, evaluator_record *ev) {
    if (position == -1) return ev->session_meta_db;
    if (position < 0 || position >= ev->n_search || !ev->meta_db_index) return DB_NONE;
    return ev->meta_db_index[position];
}

long working_db(evaluator_record *ev) { return search_regular_db(0, ev); }

// ---- naming databases --------------------------------------------------------------------------

long search_position(s_object *what, int purpose, evaluator_record *ev) {
    // A number is returned as given, with no check against the length of the list. Other values
    // are resolved to a database first, whose position is then counted from 1, so the session pair
    // gives 0.
    if (what && (inherits(what, s_numeric_class(), ev) || what->mode == S_MODE_DOUBLE ||
                 what->mode == S_MODE_INT) &&
        what->length > 0)
        return long_value(what, nullptr, ev);
    long db = database_position(what, 0, purpose, ev);
    if (db < 0) return DB_NONE;
    long p = search_pos_lookup(db - 1, ev);
    return p == DB_NONE ? DB_NONE : p + 1;
}

// Finds an attached chapter by identity and not by text, so another spelling of its path matches
// too. The lookup goes by the first identity word, so the second is compared here. The result is
// index + 1, or 0 when there is no such chapter.
long chapter_name_position(const char *path, evaluator_record *ev) {
    const char *expanded = name_from_shell(path, ev);
    if (!expanded || !*expanded) return 0;
    db_record scratch{};
    scratch.path = Empty_name->value.Char;
    if (!chapter_data(expanded, &scratch, ev)) return 0;
    long db = db_index_of_identity(scratch.identity[0]);
    db_record *r = db_at(db);
    if (!r || r->kind != DB_DIRECTORY || r->status == DB_DETACHED || r->identity[1] != scratch.identity[1])
        return 0;
    return db + 1;
}

// Takes and returns index + 1, with -2 for none. The meta database is found through the search
// position, so a database that is attached but not on the list has none here.
long meta_db_of(long db_plus_1, evaluator_record *ev) {
    if (db_plus_1 < 0) return -2;
    long p = search_pos_lookup(db_plus_1 - 1, ev);
    if (p == DB_NONE) return -2;
    long meta = search_meta_db(p, ev);
    return meta == DB_NONE ? -2 : meta + 1;
}

// Returns a database index + 1, or a negative value when nothing is found. With quiet 0, failures
// are errors and unknown values may be attached; quiet 1 does neither; another non-zero value
// attaches but asks for no errors.
long database_position(s_object *what, int quiet, int purpose, evaluator_record *ev) {
    ensure_db_table(ev);
    if (!what) what = blt_in_NULL;
    long found = DB_NONE;  // index + 1 of a database named
    bool attach = false;
    if (inherits(what, s_attached_class(), ev)) {
        long db = attached_db_position(what, quiet, ev);
        return db < 0 ? DB_NONE : db;
    }
    if (inherits(what, s_database_class(), ev)) {
        attach = true;
    } else if (is_numeric_like(what, ev) ||
               (mode_is_atomic(what->mode) && what->mode != S_MODE_CHAR &&
                !inherits(what, s_character_class(), ev))) {
        long n = 0;
        bool na = true;
        if (what->length > 0 && what->mode == S_MODE_INT && what->value.Long[0] != static_cast<int32_t>(S_NA_WORD)) {
            n = what->value.Long[0];
            // A NaN differs from itself, so NA doubles fail this test. Fractions are cut off: 2.9
            // names position 2.
            na = false;
        } else if (what->length > 0 && what->mode == S_MODE_DOUBLE && what->value.Double[0] == what->value.Double[0]) {
            n = static_cast<long>(what->value.Double[0]);
            na = false;
        }
        if (na) {
            if (quiet) return DB_NONE;
            s_error(ev, "Can't interpret new database as object, name, or number");
        }
        // Users count positions from 1, and 0 means the session pair, so n - 1 is the position the
        // lookups below expect.
        if (n < 0 || n > ev->n_search) {
            if (quiet) return DB_NONE;
            s_error(ev, "Need a number between 0 and %ld; got %ld", ev->n_search, n);
        }
        if (purpose == DB_REGULAR || purpose == DB_SEARCH || purpose == DB_TEMPORARY)
            return search_regular_db(n - 1, ev) + 1;
        if (purpose == DB_META) {
            long meta = search_meta_db(n - 1, ev);
            if (meta == DB_NONE) {
                if (quiet) return DB_NONE;
                s_error(ev, "No meta data for database %ld", n);
            }
            return meta + 1;
        }
        s_error(ev, "numeric position not meaningful for a %s-type database", db_purpose_name(purpose));
    } else if (what->mode == S_MODE_CHAR || inherits(what, s_character_class(), ev)) {
        const char *text = what->length > 0 && what->mode == S_MODE_CHAR ? what->value.String[0] : "";
        // The text is tried as the name of an attached database first, and as a chapter path after
        // that.
        long db = db_index_of_name(text, ev);
        db_record *r = db_at(db);
        if (db > -1 && r && r->kind != DB_UNUSED && r->status != DB_DETACHED)
            found = db + 1;
        else
            found = chapter_name_position(text, ev);
        if (found > 0) {
            db_record *f = db_at(found - 1);
            // A match of another purpose falls through: for DB_META the code below looks for its
            // meta partner, for other purposes the database itself is returned.
            if (f && f->purpose == purpose) return found;
        } else {
            found = DB_NONE;
            attach = true;
        }
    } else if (mode_is_recursive(what->mode)) {
        attach = true;
    }
    if (found > 0) {
        if (purpose == DB_META) {
            long meta = meta_db_of(found, ev);
            if (meta < 0) {
                if (quiet) return DB_NONE;
                s_error(ev, "Database %s has no meta-data", db_at(found - 1)->name);
            }
            return meta;
        }
        return found;
    }
    if (attach && quiet != 1) {
        long db = DB_NONE;
        if (!attach_database(what, nullptr, db_slot_count(), quiet ? 1 : 0, nullptr,
                             NO_LIBRARY_INITIALISER, DB_DATA_ONLY, nullptr, &db, ev))
            return DB_NONE;
        // The database attached here is temporary. It is not put on the search list, and the exit
        // action on the current frame detaches it, so the returned index should not be kept beyond
        // that frame.
        if (db_record *r = db_at(db)) r->purpose = static_cast<int32_t>(purpose);
        add_temp_db(db, ev);
        add_exit(detach_temp_dbs, ev->cur_frame, ev);
        return db + 1;
    }
    return DB_NONE;
}

long database_type(s_object *what, s_object *names, db_record *record, const char **reason,
                   evaluator_record *ev) {
    const char *why = nullptr;
    long kind = 0;
    db_record scratch{};
    if (!record) {
        // A caller that wants only the kind passes no record; chapter_data then works on the
        // scratch one.
        scratch.path = Empty_name->value.Char;
        record = &scratch;
    }
    // While s_init_state is 0 only the class itself counts, not classes that extend it.
    if (inherits(what, s_database_class(), ev) && (s_init_state || what->Class == s_database_class())) {
        kind = DB_USER;
    } else if (what->mode == S_MODE_CHAR || inherits(what, s_character_class(), ev)) {
        if (what->mode != S_MODE_CHAR || what->length != 1) {
            why = "expected a single character string";
        } else {
            const char *text = what->value.String[0];
            if (std::strchr(text, '$')) text = name_from_shell(text, ev);
            if (!chapter_data(text, record, ev)) {
                why = "not a valid S chapter directory";
            } else if (QvAccess(record->path, 5) != 0) {
                // Mode 5 asks for read and search permission, both of which are needed to list a
                // directory and open files in it.
                std::string t = std::string("database invalid: no read/search permission on \"") + record->path + "\"";
                why = c_s_cpy(t.c_str(), ev);
            } else {
                kind = DB_DIRECTORY;
            }
        }
    } else if (mode_is_atomic(what->mode)) {
        // NULL stands for a new in-memory table. Other atomic values give kind 0 with a null
        // reason, so callers must be ready for a refusal without text.
        kind = what->mode == S_MODE_NULL || inherits(what, s_NULL_class(), ev) ? DB_TABLE : 0;
    } else if (what->mode == S_MODE_LIST || what->mode == S_MODE_STRUCTURE) {
        long n = what->length;
        if (names) {
            if (names->length != n) {
                char text[120];
                std::snprintf(text, sizeof text, "names(object) has length %ld, != length object (%ld)",
                              static_cast<long>(names->length), n);
                why = c_s_cpy(text, ev);
            } else {
                kind = DB_OBJECT;
            }
        } else {
            bool named = false;
            // Without a separate names vector a single named element is enough, so list(a=1, 2) is
            // accepted. An empty list is accepted as well.
            for (long i = 0; i < n && what->value.tree; i++)
                if (what->value.tree[i] && what->value.tree[i]->name && *what->value.tree[i]->name)
                    named = true;
            if (named || n == 0)
                kind = DB_OBJECT;
            else
                why = "names(object) not defined";
        }
    } else {
        why = "need a list-like object";
    }
    if (reason) *reason = why;
    return kind;
}

int S_do_search(const char *name, long where) {
    evaluator_record *ev = S_evaluator;
    long frame = ev->alloc_frame;
    // The argument where counts from 1 and is turned into a position counted from 0.
    return read_data_ex(name, 0, 0, frame, where - 1, 0, nullptr, ev, 0, 0) ? 1 : 0;
}

int compact_frame0(long, evaluator_record *ev) {
    s_warning(ev, "internal problem:  calling the defunct routine compact_frame0");
    return 0;
}

// ---- shutdown --------------------------------------------------------------------------------------

void insert_search_indexCleanup(evaluator_record *ev) {
    if (ev->db_index) S_ok_free(ev->db_index, ev);
    if (ev->meta_db_index) S_ok_free(ev->meta_db_index, ev);
    // The arrays and both sizes are reset together, so a later insertion allocates afresh. The
    // databases themselves are not detached here.
    ev->db_index = ev->meta_db_index = nullptr;
    ev->n_search = ev->search_capacity = 0;
    index_tableDelete(ev->db_index_table, ev);
    ev->db_index_table = nullptr;
}

void init_searchCleanup() {
    db_st().have_reload_info = false;
    // Back to undecided, so the next db_booting reads BOOTING_S again.
    db_st().booting_flag_db = -1;
}
