// Reading objects from databases: read_data along the search list or in one
// database, the search inside a database (name table, object file,
// __Objects index, the S functions of a user-defined database), reading one
// object file, and the two end-of-task lists: the removable cache of
// objects read during the task and the objects dropped from name tables.
//
// A name whose top-level removal is pending is not seen in the working
// database any more, although its file stays until the commit.
#include "db/dbread.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db_state.h"
#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/commit.h"
#include "db/dbtable.h"
#include "db/filenames.h"
#include "db/frame_names.h"
#include "db/notify.h"
#include "db/objects_index.h"
#include "db/search.h"
#include "db/object_reader.h"
#include "db/store_format.h"
#include "db/userdb.h"
#include "io/io.h"
#include "platform/platform.h"

namespace {

// The removable cache: objects read from files during the task.
struct cache_entry {
    long db;
    s_object *name;
    // Compared by address to spot a repeat. The end-of-task pass does not free this pointer: it
    // looks the name up again and drops what the table holds by then.
    s_object *object;
};
std::vector<cache_entry> &cache() {
    static std::vector<cache_entry> entries;
    return entries;
}

// Objects replaced in or removed from name tables during the task.
std::vector<s_object *> &unhashed() {
    static std::vector<s_object *> entries;
    return entries;
}

// The range test on mode comes before it is used as an index into S_vector_modes. Token modes
// count unless they are leaves, and null does not count. The passes that drop objects from memory
// leave alone whatever fails here.
bool counted_object(const s_object *object) {
    if (!object) return false;
    long mode = object->mode;
    if (mode >= 0 && mode <= 20) return S_vector_modes[mode] == 1;
    if (mode == S_MODE_STRUCTURE) return true;
    return mode >= TOK_FIRST && mode <= TOK_LAST && !(token_info(mode) & TOKEN_IS_LEAF);
}

// Looks through the object and, for recursive modes, its parts for one with counted values that
// sits in frame 1 or above or has a reference count of zero or more. The first hit ends the walk,
// which goes no deeper than DB_MAX_READ_DEPTH. Both end-of-task lists refuse an object with such a
// part.
bool has_live_part(s_object *object, evaluator_record *ev, int depth = 0) {
    if (!object || depth > DB_MAX_READ_DEPTH) return false;
    if (has_counted_values(object)) {
        if (get_storage_frame(object, ev) >= 1) return true;
        if (get_ref_count(object, ev) >= 0) return true;
    }
    if (mode_is_recursive(object->mode) && object->value.tree)
        for (long i = 0; i < object->length; i++)
            if (has_live_part(object->value.tree[i], ev, depth + 1)) return true;
    return false;
}

// A map on the object itself or on a nested part is enough. Such objects stay out of both
// end-of-task lists, whose entries are handed to try_to_free.
bool has_mapped_part(const s_object *object, int depth = 0) {
    if (!object || depth > DB_MAX_READ_DEPTH) return false;
    if (object->map) return true;
    if (mode_is_recursive(object->mode) && object->value.tree)
        for (long i = 0; i < object->length; i++)
            if (has_mapped_part(object->value.tree[i], depth + 1)) return true;
    return false;
}

// An object of another mode still counts when its class is named "function", so both tests are
// needed to keep functions out of the removable cache.
bool is_function_object(const s_object *object) {
    return object && (object->mode == TOK_FUNCTION ||
                      (object->Class && object->Class->name && std::strcmp(object->Class->name, "function") == 0));
}

// The DB_NONE test keeps a missing working database from matching a db that is itself DB_NONE.
bool working_database(long db, evaluator_record *ev) {
    long w = working_db(ev);
    return w != DB_NONE && db == w;
}

// The removal is recorded as a marker stored under the name in perm_assign_table, so comparing
// addresses is enough. An absent or empty table means that nothing is pending.
bool pending_removal(s_object *name, evaluator_record *ev) {
    if (!ev->perm_assign_table || ev->perm_assign_table->count == 0) return false;
    return reinterpret_cast<s_object *>(name_lookup(name, ev->perm_assign_table, nullptr)) ==
           removal_marker();
}

void write_audit(const char *kind, const char *path, const char *name, long time, evaluator_record *ev) {
    if (!audit_stream || !ev->options || ev->options->audit <= 0) return;
    S_newio_fprintf(audit_stream, "#~%s \"%s/%s\" %ld ...\n", kind, path, name, time);
    S_newio_fflush(audit_stream);
}

// Searches the databases; the object and how it was found, or null.
s_object *search_dbs(const char *name, long what, long db, int32_t *hash, long *how, int meta,
                     int keep, long *found_db, int use_pending, evaluator_record *ev) {
    // The databases to try are listed first, then probed in order; the first that yields the
    // object ends the search. An explicit db makes a list of one.
    std::vector<long> order;
    if (db == DB_SEARCH_LIST || db == DB_SEARCH_INDEXED) {
        if (meta == 4) s_error(ev, "internal error: trying to search in non-searchable databases");
        if (meta != 0 && meta != 1) s_error(ev, "internal errror: bad purpose (%d)", meta);
        // Position -1 is asked before the numbered positions: with n_search 3 the loop tries -1,
        // 0, 1 and 2. Positions without a database give DB_NONE and are left out.
        for (long p = -1; p < ev->n_search; p++) {
            long d = meta ? search_meta_db(p, ev) : search_regular_db(p, ev);
            if (d == DB_NONE) continue;
            if (db == DB_SEARCH_INDEXED && !has_objects_file(d, ev)) continue;
            order.push_back(d);
        }
    } else {
        if (db < -1 || db >= db_slot_count())
            s_error(ev, "internal error: invalid database: get(..where=%ld)", db + 1);
        order.push_back(db);
    }
    s_object *interned = nullptr;
    bool removal = false;
    for (long d : order) {
        db_record *r = db_at(d);
        if (!r || r->kind == DB_UNUSED || r->in_use || r->status == DB_DETACHED) continue;
        if (use_pending && db_st().use_asgn_table && working_database(d, ev)) {
            // The name is interned at most once per search, and only when the working database is
            // reached. Its nalloc is passed on through hash, so that later look-ups can use it.
            if (!interned) {
                interned = make_name_p(name, *hash, ev);
                *hash = interned->nalloc;
                removal = pending_removal(interned, ev);
            }
            // Only the working database is passed over, so an object of the same name further down
            // the list is still found.
            if (removal) continue;
        }
        if (r->table && r->dictionary) {
            long value = text_lookup(name, hash, r->table, nullptr, ev);
            // The table has three answers: a real object is returned from memory, a placeholder
            // means the object must be read from its file, and zero lets the search go on to the
            // index or the user-defined calls below.
            if (value && !is_placeholder(reinterpret_cast<void *>(value))) {
                *found_db = d;
                *how = HOW_MEMORY;
                if (meta_waits_for_commit(d, name)) {
                    // Kept in the database's storage, as a value read from
                    // the file would be, but not entered in its table.
                    scoped_alloc_frame in_db(r->frame, ev);
                    s_object *copy = copy_data(reinterpret_cast<s_object *>(value), nullptr, ev);
                    set_perm_ref(copy, r->frame_object, ev);
                    return copy;
                }
                return reinterpret_cast<s_object *>(value);
            }
            if (value) {
                // An object that will be kept is read straight into the database's frame, which
                // spares read_data_ex the move. With keep unset or the cache off it goes into the
                // caller's current frame.
                long frame = keep && db_cache_on() ? r->frame : ev->alloc_frame;
                scoped_alloc_frame in_frame(frame, ev);
                s_object *header = New_vector(ev);
                header->frame = nullptr;
                if (read_object_file(name, header, d, what, ev)) {
                    *how = HOW_FILE;
                    *found_db = d;
                    return header;
                }
                // The file behind the placeholder could not supply the object, so the next
                // database gets its turn.
                continue;
            }
        }
        r = db_at(d);
        if (r->objects) {
            int32_t slot = -1;
            // A hash of -1 means that none has been computed yet; once set, it serves the
            // remaining databases too.
            if (*hash == -1) *hash = charmash(name);
            long entry = object_lookup(name, *hash, r->objects, &slot);
            if (entry) {
                *how = HOW_INDEX;
                *found_db = d;
                return read_from_map(r->objects, entry, what, ev);
            }
            // A loaded index settles the matter for its database: a name missing from it is not
            // looked for by other means there.
            continue;
        }
        if (!r->dictionary) {
            if (r->kind != DB_USER) s_error(ev, "Only user-defined databases can live without a dictionary");
            // The user's exists function is asked before its read function. An empty result, or a
            // first value other than 1 after conversion to logical, means that the object is not
            // there.
            s_object *exists = eval_db_call(DB_CALL_EXISTS, r->attached, name, 0, nullptr, ev);
            s_object *flag = exists ? coevec(exists, S_MODE_LGL, 0, 0, ev) : nullptr;
            if (flag && flag->length > 0 && flag->value.Long[0] == 1) {
                *how = HOW_FILE;
                *found_db = d;
                // An existence test needs only a non-null result, so the flag itself is returned
                // and the read function is not called.
                if (what == 0) return flag;
                return eval_db_call(DB_CALL_READ, db_at(d)->attached, name, 0, nullptr, ev);
            }
        }
    }
    return nullptr;
}

}  // namespace

bool db_cache_on() {
    db_state &st = db_st();
    // The environment is consulted once and the answer kept, so a later change to the variable has
    // no effect. Its mere presence turns the cache off, even with an empty value.
    if (st.cache_switch < 0) st.cache_switch = std::getenv("S_DISABLE_CACHE") ? 0 : 1;
    return st.cache_switch == 1;
}

s_object *removal_marker() { return frame_unset_marker(); }

s_object *pending_assignment(s_object *name, evaluator_record *ev) {
    name_table *pending = ev->perm_assign_table;
    if (!name || !pending || pending->count == 0) return nullptr;
    // The table only tells that the name is pending; the value itself is fetched from frame 1. An
    // unset marker is passed back as it is, so callers must test for it before using the result as
    // an object.
    long entry = name_lookup(name, pending, nullptr);
    if (!entry) return nullptr;
    if (reinterpret_cast<s_object *>(entry) == unset_variable()) return unset_variable();
    return frame_lookup(name, 1, ev);
}

int has_objects_file(long db, evaluator_record *) {
    db_record *r = db_at(db);
    if (!r || r->kind != DB_DIRECTORY || !r->path) return 0;
    // An index already loaded answers without touching the file system.
    return r->objects || path_exists((std::string(r->path) + "/__Objects").c_str()) ? 1 : 0;
}

// ---- read_data ----------------------------------------------------------------------------

s_object *read_data_ex(const char *name, int keep, long what, long frame, long db, int meta,
                       long *where_out, evaluator_record *ev, int lock, int use_pending) {
    if (!name) return nullptr;
    // Thread globals come first, but only for an ordinary search of the whole list; a read from a
    // named database or of a meta object skips them.
    if (db == DB_SEARCH_LIST && meta == 0 && ev->thread_globals) {
        if (s_object *global = thread_global(make_name(name, ev), ev)) return global;
    }
    if (what < 0 && (keep || frame < 1))
        s_error(ev,
                "Requested a summary of object %s to be put into a permanent frame. Summary objects "
                "cannot be made permanent",
                name);
    if (db_st().use_asgn_table && use_pending && meta == 0 && ev->perm_assign_table &&
        ev->perm_assign_table->count > 0 && (db == DB_SEARCH_LIST || working_database(db, ev))) {
        s_object *pending = pending_assignment(make_name(name, ev), ev);
        // A pending value hides what the databases hold. A pending removal falls through to the
        // search instead, where search_dbs leaves out the working database and looks in the
        // others.
        if (pending && pending != removal_marker()) {
            if (where_out) *where_out = 0;
            return pending;
        }
    }
    if (db_at(-1) == nullptr) return nullptr;  // no databases yet
    scoped_alloc_frame in_frame(frame, ev);
    // Takes the list lock only if the caller asks for it and this evaluator does not hold it
    // already. The taken flag lets a nested read return without releasing the lock of the outer
    // one, while the destructor covers each return below.
    struct optional_lock {
        evaluator_record *ev;
        bool taken;
        ~optional_lock() {
            if (taken) unlock_db_list(ev);
        }
    } held{ev, lock && ev->db_list_lock == 0};
    if (held.taken) lock_db_list(ev);
    int32_t hash = -1;
    long how = HOW_FILE, found_db = DB_NONE;
    s_object *object;
    {
        // Both settings last for this block only, so they have their former values again before
        // the object is verified and entered in the table.
        scoped_value<const char *> reading(db_object_name(), name);
        scoped_value<int> busy(db_st().searching, 1);
        object = search_dbs(name, what, db, &hash, &how, meta, keep, &found_db, use_pending, ev);
    }
    if (!object) return nullptr;
    // Packs the database and the way the object was found into one number: index 2 gives 9 plus
    // how. Adding one first makes index -1 start at zero.
    if (where_out) *where_out = 3 * (found_db + 1) + how;
    // After an existence test the values have not been read. Length zero keeps callers from
    // stepping through a block that is not there.
    if (what == 0 && !object->value.Ptr && mode_has_block(object->mode)) object->length = 0;
    // Only objects freshly read with their values are verified and entered; one found in memory
    // has its table entry already.
    if ((how == HOW_FILE || how == HOW_INDEX) && what >= 1) {
        s_object *interned = make_name_p(name, hash, ev);
        verify_object_or_unclass(object, 1, ev);
        db_record *r = db_at(found_db);
        if (keep && r && r->table) {
            // The table must not point into the caller's frame, whose storage may go before the
            // database's does. An object read elsewhere is therefore moved to the database's frame
            // before it is entered below.
            if (!db_cache_on() || get_storage_frame(object, ev) != r->frame) {
                scoped_alloc_frame in_db(r->frame, ev);
                object = db_move_value(object, r->frame_object, ev);
            }
            // With the cache off, an object that came from the __Objects index is not entered, and
            // the next read goes back to the index.
            if (how == HOW_FILE || db_cache_on()) {
                scoped_alloc_frame in_db(r->frame, ev);
                set_perm_ref(object, r->frame_object, ev);
                name_enter(interned, db_at(found_db)->table, -1, reinterpret_cast<long>(object), ev);
                s_cached_objects_add(found_db, interned, object);
            }
        }
    }
    return object;
}

// ---- one object file ---------------------------------------------------------------------------

int read_object_file(const char *name, s_object *header, long db, long what, evaluator_record *ev) {
    // Fills the caller's header and returns 1, or returns 0 when the object is not there. With
    // what 0 this is an existence test: a failed open or a bad header then gives 0 instead of an
    // error, and no values are read.
    if (db < 0) s_error(ev, "internal error: tried to read \"%s\" as a file from database %ld", name, db);
    db_record *r = db_at(db);
    if (!r) s_error(ev, "internal error: tried to read \"%s\" as a file from database %ld", name, db);
    if (r->kind == DB_OBJECT) s_error(ev, "internal error: trying to read \"%s\" from a non-file database", name);
    if (r->kind == DB_USER) {
        s_object *value = eval_db_call(DB_CALL_READ, r->attached, name, 0, nullptr, ev);
        if (!value) return 0;
        copy_header(header, value);
    } else if (r->kind == DB_DIRECTORY) {
        const char *file = nullptr;
        std::string path;
        // The name stays the one messages give until the next object is read.
        db_object_name() = name;
        object_reader in(name, ev);
        // The file name is looked up afresh on each pass, because look-up and open are separate
        // steps and the mapping may change in between. Passes 0 to 3 are tried; if the last one
        // also finds the mapping out of date, the object counts as missing.
        for (int attempt = 0;; attempt++) {
            file = true_file_name(name, db, TFN_LOOKUP, ev);
            if (!file || !*file) {
                if (what == 0) return 0;
                s_error(ev, "Object \"%s\" doesn't exist in \"%s\"", name, r->name ? r->name : "");
            }
            path = std::string(r->path) + "/" + file;
            // Cleared so that an open that fails without setting errno shows up as 0, which is
            // treated as a missing object below, and not as a code left by an earlier call.
            errno = 0;
            if (!in.open(path.c_str(), db_read_mode())) {
                int err = errno;
                if (what == 0) return 0;
                // A file that went after the look-up (another session removed
                // the object) is a missing object.
                if (err == 0 || err == ENOENT) return 0;
                s_error(ev, "File \"%s\":%s", path.c_str(), std::strerror(err));
            }
            // A large object is taken in blocks without a pass for newlines.
            S_newio_set_binary(in.stream);
            // Another session may have removed a special name and given its
            // file to another object while this one was opening it.
            if (std::strcmp(file, name) == 0 || special_file_current(name, db, file, ev)) break;
            in.close();
            if (attempt == 3) return 0;
            r = db_at(db);
        }
        if (const char *message = read_header(in, header, ev)) {
            db_st().header_error = message;
            if (what == 0) return 0;
            damaged_object_file(in, object_damage::header, message, ev);
        }
        if (what == 0) {
            // The header points at the interned text and not at the caller's string, which may not
            // last as long.
            header->name = make_name(name, ev)->value.Char;
            return 1;
        }
        long pos = in.tell();
        // Mapping is tried only for versions above 1, for files larger than the threshold, and
        // when bytes remain after the header. The offset is then counted from the start of the
        // map: with pos 5000 and a map beginning at file offset 4096 it becomes 904.
        if (in.version > 1 && in.file_size > s_switches.map_threshold && in.file_size > pos) {
            if (db_open_mmap(in, in.file_size - pos, 1, in.stream, ev)) in.offset = pos - in.map->offset;
        }
        // Skipped when reading the header has already left a value in place.
        if (!header->value.Ptr) read_values(in, header, what, ev);
        header->name = make_name(name, ev)->value.Char;
        write_audit("get", r->path, name, file_mod_time(name, db, ev), ev);
    } else {
        return 0;
    }
    if (what > 0 && header->Class == s_COMMON_class() && ev->options && ev->options->verify >= 0)
        verify_object_or_unclass(header, 2, ev);
    if (what > 0) log_data_frame(header, name, "Reading", db_at(db), ev);
    return 1;
}

// ---- other readers -------------------------------------------------------------------------------

s_object *db_read_default(s_object *, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    if (nargs < 2) s_error(ev, "Only %ld arguments, needed two", nargs);
    s_object *where = args->value.tree[0];
    const char *name = string_value(args->value.tree[1], ev);
    // A recursive where is treated as an object holding components; anything else must give a
    // directory path, which is read through a temporary database record.
    if (mode_is_recursive(where->mode)) return xact_comp(where, name, ev);
    const char *path = string_value(where, ev);
    db_list_lock lock(ev);
    ensure_db_table(ev);
    long slot = db_slot_count();
    // The scratch record uses the slot just past those handed out, without raising the count. With
    // capacity 10, slot 8 still fits, while slot 9 makes the table grow to 11 first.
    if (slot >= db_table_capacity() - 1) alloc_db_table(db_table_capacity() + 1, ev);
    db_record *r = db_at(slot);
    std::memset(r, 0, sizeof *r);
    r->kind = DB_DIRECTORY;
    r->path = c_s_cpy(path, ev);
    r->name = r->path;
    r->attached = where;
    r->frame = ev->alloc_frame;
    r->status = DB_READWRITE;
    r->dictionary = 1;
    // Marks the slot unused on return. Because scratch is declared after lock it is destroyed
    // first, so the slot is given up while the list is still locked.
    struct release {
        long slot;
        ~release() {
            if (db_record *x = db_at(slot)) x->kind = DB_UNUSED;
        }
    } scratch{slot};
    r->fs_type = file_system_type(nullptr, r, ev);
    s_object *header = New_vector(ev);
    header->frame = nullptr;
    if (!read_object_file(name, header, slot, 1, ev)) return blt_in_NULL;
    return header;
}

int db_find_named(long *db_out, s_object *object, const char *name, evaluator_record *ev) {
    if (!name || !*name || !db_at(-1)) return 0;
    s_object *interned = make_name(name, ev);
    for (long p = 0; p < ev->n_search; p++) {
        long d = search_regular_db(p, ev);
        db_record *r = db_at(d);
        if (!r || !r->table) continue;
        // Matches by identity: the table must hold this very object under the name. A placeholder
        // or an equal copy does not match, and db_out is written only on success.
        if (reinterpret_cast<s_object *>(name_lookup(interned, r->table, nullptr)) == object) {
            if (db_out) *db_out = d;
            return 1;
        }
    }
    return 0;
}

long db_uncached_objs(long position, evaluator_record *ev) {
    // Position 0 means the session database, and higher ones are shifted down by one: position 1
    // is search position 0.
    long d = position == 0 ? ev->session_db : search_regular_db(position - 1, ev);
    db_record *r = db_at(d);
    if (!r || !r->table) return 0;
    int32_t pos = -1;
    s_object *name = nullptr;
    long value = 0;
    while (name_table_walk(r->table, &pos, &name, &value, ev)) {
        auto *object = reinterpret_cast<s_object *>(value);
        if (is_placeholder(object) || !counted_object(object)) continue;
        s_object *fo = object->frame;
        // An object whose frame is not empty stays in memory.
        if (fo && fo->length > 0) continue;
        object->frame = nullptr;
        try_to_free(object, -1, r->frame, ev);
        // The entry is replaced by a placeholder and not removed, so the name stays known and the
        // next read fetches the object from its file.
        name_enter(name, r->table, pos - 1, reinterpret_cast<long>(db_placeholder()), ev);
    }
    return 0;
}

// ---- switches ----------------------------------------------------------------------------------------

int s_set_read_data_use_asgn_table(int32_t *value) {
    int old = db_st().use_asgn_table;
    // A null pointer only asks for the setting, and a negative value leaves it alone. Otherwise
    // the values are swapped: passing 0 while the switch is 1 turns it off, and both *value and
    // the result give 1.
    if (value) {
        if (*value >= 0) db_st().use_asgn_table = *value;
        *value = old;
    }
    return old;
}

int s_set_fix_bug27527(int32_t *value) {
    int old = db_st().fix_bug27527;
    if (value) {
        if (*value >= 0) db_st().fix_bug27527 = *value;
        *value = old;
    }
    return old;
}

// ---- the removable cache and the unhashed list --------------------------------------------------------

int s_cached_objects_init(void) {
    db_state &st = db_st();
    const char *off = std::getenv("S_NO_REMOVABLE_CACHE");
    // Here a variable that is set but empty leaves the cache on, unlike S_DISABLE_CACHE.
    st.cache_enabled = off && *off ? 0 : 1;
    // Forgets the entries without freeing the objects they name.
    cache().clear();
    if (st.cache_enabled) cache().reserve(256);
    return st.cache_enabled;
}

long s_cached_objects_add(long db, s_object *name, s_object *object) {
    evaluator_record *ev = S_evaluator;
    if (db_st().cache_enabled < 0) s_cached_objects_init();
    // Returns the entry's index, or -1 for an object that is not to be dropped at the task's end.
    // A refused object keeps its table entry and simply stays in memory.
    if (!db_st().cache_enabled || !object || !object->Class || is_function_object(object) || is_placeholder(object))
        return -1;
    db_record *r = db_at(db);
    if (!r || r->purpose == DB_TEMPORARY) return -1;
    if (has_live_part(object, ev) || has_mapped_part(object)) return -1;
    auto &entries = cache();
    // An object listed before gives back its old index, so it never has two entries.
    for (long i = static_cast<long>(entries.size()) - 1; i >= 0; i--)
        if (entries[static_cast<size_t>(i)].object == object) return i;
    if (entries.size() == entries.capacity()) entries.reserve(entries.size() + 256);
    entries.push_back({db, name, object});
    return static_cast<long>(entries.size()) - 1;
}

int s_cached_objects_removeAll(void) {
    evaluator_record *ev = S_evaluator;
    if (db_st().cache_enabled < 1) return 0;
    auto &entries = cache();
    for (long i = static_cast<long>(entries.size()) - 1; i >= 0; i--) {
        // Copied out of the vector, so the entry stays valid even if a call below makes the list
        // grow.
        cache_entry e = entries[static_cast<size_t>(i)];
        db_record *r = db_at(e.db);
        if (!r || r->kind == DB_UNUSED || !r->table || !e.name) continue;
        // The name may have been given another object, or none, since the entry was made, so the
        // table's present content decides.
        auto *current = reinterpret_cast<s_object *>(name_lookup(e.name, r->table, nullptr));
        if (!current || is_placeholder(current) || !counted_object(current)) continue;
        if (get_storage_frame(current, ev) >= 1) continue;
        // A nonzero answer from the client vetoes the drop: the object stays in memory and in the
        // table.
        if (notifications_on(ev) &&
            S_SendClientMessageVargs(NOTIFY_BEFORE_DROP, 2, reinterpret_cast<intptr_t>(e.name->value.Char),
                                     reinterpret_cast<intptr_t>(current)))
            continue;
        const char *file = r->kind == DB_DIRECTORY ? true_file_name(e.name->value.Char, e.db, TFN_LOOKUP, ev) : nullptr;
        current->frame = nullptr;
        try_to_free(current, -1, r->frame, ev);
        r = db_at(e.db);
        // With a file on disk a placeholder is enough. An object held only in the __Objects index
        // must lose its table entry instead, because a placeholder makes search_dbs read a file
        // and pass over the index.
        if (file && path_exists((std::string(r->path) + "/" + file).c_str())) {
            name_enter(e.name, r->table, -1, reinterpret_cast<long>(db_placeholder()), ev);
        } else if (r->objects) {
            name_unhash(e.name, r->table, ev);
        } else if (const char *bug = std::getenv("S_TEST_DB_BUG"); bug && std::strcmp(bug, "yes") == 0) {
            S_newio_fprintf(S_newio_stderr,
                            "Internal glitch: (s_cached_objects_removeAll) cannot find file for the persistent "
                            "object= \"%s\", with true name=%%\"%s\" in db=%%\"%s\"\n",
                            e.name->value.Char, file ? file : "", r->name ? r->name : "");
        }
    }
    // Objects that were kept lose their entries too, so a later pass does not consider them unless
    // they are added again.
    entries.clear();
    return 1;
}

void forget_db_objects(long db, long frame, evaluator_record *ev) {
    // Cache entries are matched by database index, but the dropped objects carry no index and are
    // matched by storage frame. Nothing is freed here. The objects must still exist when this is
    // called, since get_storage_frame is asked about each of them.
    auto &entries = cache();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const cache_entry &e) { return e.db == db; }),
                  entries.end());
    auto &dropped = unhashed();
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(),
                                 [&](s_object *o) { return get_storage_frame(o, ev) == frame; }),
                  dropped.end());
}

int s_unhashed_init(void) {
    unhashed().clear();
    unhashed().reserve(128);
    return 1;
}

long s_unhashed_add(s_object *object) {
    evaluator_record *ev = S_evaluator;
    if (!object || is_placeholder(object) || object == removal_marker()) return -1;
    if (has_live_part(object, ev) || has_mapped_part(object)) return -1;
    auto &entries = unhashed();
    // A repeat must not be listed twice: s_unhashed_removeAll frees by pointer, so a second entry
    // would free the same object again.
    for (long i = static_cast<long>(entries.size()) - 1; i >= 0; i--)
        if (entries[static_cast<size_t>(i)] == object) return i;
    if (entries.size() == entries.capacity()) entries.reserve(entries.size() + 128);
    entries.push_back(object);
    return static_cast<long>(entries.size()) - 1;
}

long s_unhashed_removeAll(void) {
    evaluator_record *ev = S_evaluator;
    auto &entries = unhashed();
    // The result is the index of the last entry before the drop, so three entries give 2 and an
    // empty list gives -1.
    long last = static_cast<long>(entries.size()) - 1;
    while (!entries.empty()) {
        s_object *object = entries.back();
        // Taken off the list before it is freed, so the list never holds a freed object; entries
        // added meanwhile are handled by the same loop.
        entries.pop_back();
        if (counted_object(object) && get_storage_frame(object, ev) < 1) {
            // Read before object->frame is cleared, because try_to_free still needs the frame
            // number.
            long frame = get_storage_frame(object, ev);
            object->frame = nullptr;
            try_to_free(object, -1, frame, ev);
        }
    }
    s_cached_objects_removeAll();
    return last;
}
