// Attaching and detaching databases: S_database with its codes, records
// made from S values (chapters, lists, "database" objects, tables), the
// meta-data database of a chapter, objects of class "attached", databases
// attached on the fly for one frame, and the upkeep of method tables and
// caches around attach and detach.
//
// A chapter attached for its functions opens the compiled library "S.so"
// beside its .Data (through the compiled-code layer) and closes it when
// detached; one attached only to read data from it (on the fly, a where=
// path, a temporary) never opens it.
#include "db/attach.h"
#include "db/db_state.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/chapter_libraries.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/durable.h"
#include "db/fcache.h"
#include "db/filenames.h"
#include "db/frame_names.h"
#include "db/listing.h"
#include "db/notify.h"
#include "db/objects_index.h"
#include "db/search.h"
#include "db/store_format.h"
#include "db/userdb.h"
#include "io/io.h"
#include "language/language.h"
#include "platform/platform.h"
#include "storage/storage.h"

// While this is null, write_frame_audit writes nothing; setting a stream turns on a line for each
// named database whose storage frame is opened or cleared.
S_newio_stream *storage_trace = nullptr;

namespace {

// Databases attached on the fly, detached at the exit of their frame.
std::vector<long> &temp_dbs() { return db_st().temp_dbs; }



s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text ? text : "", ev);
    return v;
}

// Element names of a recursive value as a character vector.
s_object *element_names(s_object *what, evaluator_record *ev) {
    long n = mode_is_recursive(what->mode) && what->value.tree ? what->length : 0;
    s_object *names = alcvec(S_MODE_CHAR, n, ev);
    for (long i = 0; i < n; i++) {
        const char *nm = what->value.tree[i] ? what->value.tree[i]->name : nullptr;
        names->value.String[i] = nm ? const_cast<char *>(nm) : Empty_name->value.Char;
    }
    return names;
}

void write_frame_audit(long frame, int opened, const char *name) {
    S_newio_stream *stream = storage_trace;
    if (stream && name) S_newio_fprintf(stream, "#~frame %ld %d %s\n", frame, opened, name);
}

// The client receives an "attached" object built from the live record, so this has to run while
// the record still has its name and identity.
void notify(int32_t code, long db, evaluator_record *ev) {
    if (!notifications_on(ev)) return;
    s_object *attached = make_attached_object(db, ev);
    S_SendClientMessageVargs(code, 1, reinterpret_cast<intptr_t>(attached));
}

void clear_old_method_cache(evaluator_record *ev) {
    if (ev->method_table) name_table_clear(ev->method_table);
}

// Relies on s_error not returning. The class of the value is reported just when there is a name
// but no reason; without a name the reason stands alone.
[[noreturn]] void cannot_interpret(const char *name, const char *reason, s_object *what,
                                   evaluator_record *ev) {
    if (name && *name && reason) s_error(ev, "Can't interpret \"%s\" as a database: %s", name, reason);
    if (name && *name)
        s_error(ev, "Can't interpret \"%s\", of class \"%s\", as a database", name, class_name_of(what));
    s_error(ev, "Can't interpret as a database: %s", reason ? reason : "(unknown reason)");
}

// The attached-object's slots: name, class, identifier.
s_object *attached_slot(s_object *object, long i) {
    if (!object || !mode_is_recursive(object->mode) || !object->value.tree || object->length <= i)
        return nullptr;
    return object->value.tree[i];
}

}  // namespace

// ---- attaching ------------------------------------------------------------------------

s_object *make_attached_object(long db, evaluator_record *ev) {
    db_record *r = db_at(db);
    s_object *object = alcvec(S_MODE_LIST, 3, ev);
    object->Class = s_attached_class() ? s_attached_class() : make_s_class("attached", 1, ev);
    s_object *name = one_string(r && r->name ? r->name : "", ev);
    s_object *cl = one_string(r && r->attached ? class_name_of(r->attached) : "", ev);
    s_object *id = alcvec(S_MODE_INT, 3, ev);
    id->value.Long[0] = r ? r->identity[0] : 0;
    id->value.Long[1] = r ? r->identity[1] : 0;
    // This is the bare table index, which may be -1; attached_db_position gives back the index
    // plus one.
    id->value.Long[2] = static_cast<int32_t>(db);
    name->name = make_name("name", ev)->value.Char;
    cl->name = make_name("class", ev)->value.Char;
    id->name = make_name("id", ev)->value.Char;
    object->value.tree[0] = name;
    object->value.tree[1] = cl;
    object->value.tree[2] = id;
    return object;
}

// Treats the stored index as a hint and the identity words as the proof. The result is the index
// plus one, so index -1 gives 0, which is why quiet failure is reported as -2.
long attached_db_position(s_object *object, int quiet, evaluator_record *ev) {
    s_object *id = attached_slot(object, 2);
    if (!id || id->mode != S_MODE_INT || id->length < 3) {
        if (quiet) return -2;
        s_error(ev, "The attach object has an invalid position tag");
    }
    long index = id->value.Long[2];
    int32_t w1 = id->value.Long[0], w2 = id->value.Long[1];
    if (index < -1 || index >= db_slot_count()) {
        if (quiet) return -2;
        s_error(ev, "The attach object has an invalid position tag");
    }
    auto matches = [&](long i) {
        db_record *r = db_at(i);
        // A released slot keeps its identity words, so the kind must be tested too or an old
        // object would still match it.
        return r && r->kind != DB_UNUSED && r->identity[0] == w1 && r->identity[1] == w2;
    };
    if (matches(index)) return index + 1;
    db_list_lock lock(ev);
    // The search moves outward from the hint: with index 4 of 7 slots it tries 5 and 6, then 3
    // down to -1.
    for (long i = index + 1; i < db_slot_count(); i++)
        if (matches(i)) return i + 1;
    for (long i = index - 1; i >= -1; i--)
        if (matches(i)) return i + 1;
    if (quiet) return -2;
    s_error(ev, "The attach object's identifier does not match any attached database");
}

// Collects the object names of a directory database and fills in its record: write access, file
// system type, storage frame, special files and the mapped "__Objects" file. The record's path
// must already be set.
s_object *read_directory_db(const char *name, db_record *record, s_object *names, long *,
                            evaluator_record *ev) {
    if (!record->path || !*record->path)
        s_error(ev, "internal error: directory database without path defined: \"%s\"", name ? name : "");
    // A directory without write permission is still attached, but marked read-only, which later
    // bars it from being the working database.
    if (QvAccess(record->path, 2) != 0) record->status = DB_READ;
    record->fs_type = file_system_type(nullptr, record, ev);
    std::string objects_path = std::string(record->path) + "/__Objects";
    bool has_objects = path_exists(objects_path.c_str());
    // A negative frame number is the database's own storage. One is reserved when an "__Objects"
    // file is present or the current allocation frame is 1 or more, unless the record already has
    // a frame.
    if ((ev->alloc_frame >= 1 || has_objects) && record->frame == 0) record->frame = next_db_frame(ev);
    scoped_alloc_frame in_db(record->frame < 0 ? record->frame : ev->alloc_frame, ev);
    // The names are read from a whole commit: one another process left half
    // done is carried out first, and one that passed its commit point while
    // they were read is waited for and the names read again.
    s_object *listed = nullptr, *specials = nullptr;
    // Two passes at most, so a directory that is being committed again and again can't hold the
    // attach up forever.
    for (int pass = 0; pass < 2 && (pass == 0 || commit_journal_waiting(record->path)); pass++) {
        settle_commit_journal(record->path);
        listed = names ? coevec(names, S_MODE_CHAR, 0, 0, ev) : s_c_dirnames(record->path, record->fs_type, ev);
        specials = get_non_files(record->path, record->fs_type, ev);
    }
    record->non_files = specials;
    long n_special = specials ? specials->length / 2 : 0;
    // The specials come as pairs with the name first, so a vector of 6 strings adds 3 names, taken
    // from places 0, 2 and 4. They are added even when the caller supplied the list of names.
    s_object *all = alcvec(S_MODE_CHAR, listed->length + n_special, ev);
    for (long i = 0; i < listed->length; i++) all->value.String[i] = listed->value.String[i];
    for (long i = 0; i < n_special; i++) all->value.String[listed->length + i] = specials->value.String[2 * i];
    if (has_objects) {
        if (QvAccess(objects_path.c_str(), 4) == 0)
            db_objects_map(record, objects_path.c_str(), ev);
        else
            s_warning(ev, "ignoring \"__Objects\" file without read permission");
    }
    return all;
}

// Interprets a value as a database, enters it in the table and fills its table of names. Returns
// the table index plus one, or 0 when the value can't be interpreted and quiet is set; other
// failures are raised as errors. Placing it on the search list is left to the callers.
long attach_db(s_object *what, const char *name, int quiet, long hint, s_object *names,
               long *index_out, long purpose, evaluator_record *ev) {
    db_record *record = new_d_b(1, ev);
    record->name = name && *name ? const_cast<char *>(name) : Empty_name->value.Char;
    record->attached = NO_NAME(what, ev);
    record->purpose = static_cast<int32_t>(purpose);
    const char *reason = nullptr;
    record->kind = static_cast<int32_t>(database_type(what, names, record, &reason, ev));
    s_object *list_names = nullptr;
    switch (record->kind) {
    case DB_DIRECTORY:
        what = coevec(what, S_MODE_CHAR, 0, 0, ev);
        {
            // A storage frame reserved for the database goes with a failed attach.
            struct frame_of_failed_attach {
                db_record *record;
                evaluator_record *ev;
                bool attached = false;
                ~frame_of_failed_attach() {
                    // Frames from CONSTANT_FRAME upward aren't the database's own, and clearing
                    // one would destroy storage others use.
                    if (attached || record->frame >= CONSTANT_FRAME) return;
                    // This runs while the first error is unwinding the stack; an exception leaving
                    // the destructor then would end the process.
                    try {
                        clear_alloc(record->frame, ev);
                        close_released_streams(ev);
                    } catch (...) {
                        // The error that failed the attach stays the one reported.
                    }
                }
            } failure{record, ev};
            list_names = read_directory_db(name, record, names, index_out, ev);
            // From here the frame belongs to the database, and it is release_db_slot that clears
            // it.
            failure.attached = true;
        }
        break;
    case DB_OBJECT:
        list_names = names ? names : element_names(what, ev);
        break;
    case DB_USER:
        if (!what->frame) what->frame = ev->cur_frame_obj;
        list_names = names;
        // Without a given list, a user-defined database is asked for its own object names; a NULL
        // answer leaves its name table empty.
        if (!list_names) {
            s_object *result = eval_db_call(DB_CALL_OBJECTS, what, nullptr, 0, nullptr, ev);
            if (result && result->mode != S_MODE_NULL) list_names = result;
        }
        break;
    case DB_TABLE:
        break;
    default:
        // The record goes first because cannot_interpret doesn't come back.
        delete_d_b(record, ev);
        if (quiet) return 0;
        cannot_interpret(name, reason, what, ev);
    }
    if (list_names) list_names = coevec(list_names, S_MODE_CHAR, 0, 0, ev);
    long n = list_names ? list_names->length : 0;
    long db = set_new_db(record->kind == DB_DIRECTORY ? what : record->attached, name, purpose, hint,
                         record, n, ev);
    db_record *r = db_at(db);
    write_frame_audit(r->frame, 1, name && *name ? r->name : nullptr);
    {
        // Names are entered under the database's frame, so that these entries share its lifetime
        // rather than that of the attaching call.
        scoped_alloc_frame in_db(r->frame, ev);
        s_object *elements = r->kind == DB_OBJECT ? coevec(r->attached, S_MODE_LIST, 0, 0, ev) : nullptr;
        for (long i = 0; i < n; i++) {
            const char *text = list_names->value.String[i];
            if (!text || !*text) continue;
            // For kinds other than DB_OBJECT the entry records just that the name exists. An
            // object database has its values in memory, so there the entry is the address of the
            // element itself.
            long value = reinterpret_cast<long>(db_placeholder());
            if (r->kind == DB_OBJECT) {
                // Names are paired with elements by position: three names given for a list of two
                // enter two objects, and the third is ignored.
                if (!elements || i >= elements->length) continue;
                value = reinterpret_cast<long>(elements->value.tree[i]);
            }
            name_enter(make_name(text, ev), r->table, -1, value, ev);
        }
    }
    if (index_out) *index_out = db;
    return db + 1;
}

// Attaches and then brings the caches up to date. It neither lists the database nor raises its
// reference count; callers do that, as attach_code shows with insert_search_index and search_refs.
int attach_database(s_object *what, const char *name, long hint, int quiet, const char *regular_name,
                    const char *initialiser, long purpose, s_object *names, long *index_out,
                    evaluator_record *ev) {
    long db = DB_NONE;
    if (!attach_db(what, name, quiet, hint, names, &db, purpose, ev)) return 0;
    db_record *r = db_at(db);
    // Set before after_attach, so the record is complete when the method and cache updates run.
    r->regular_name = regular_name && *regular_name ? make_name(regular_name, ev)->value.Char : nullptr;
    after_attach(r, db, initialiser, ev);
    if (index_out) *index_out = db;
    return 1;
}

// Attaches a chapter and then its "__Meta" directory. pair_out receives the regular index and the
// meta index, and whichever wasn't attached stays DB_NONE.
void attach_with_meta(s_object *what, const char *name, long hint, const char *initialiser, int quiet,
                      s_object *names, long *pair_out, evaluator_record *ev) {
    pair_out[0] = pair_out[1] = DB_NONE;
    if (hint == 0) {
        // For the working position the value is first interpreted on a scratch record, so a
        // chapter without "__Meta" is refused before it takes a slot in the table.
        db_record probe{};
        probe.path = Empty_name->value.Char;
        const char *reason = nullptr;
        if (database_type(what, names, &probe, &reason, ev) == DB_DIRECTORY) {
            std::string meta = std::string(probe.path) + "/__Meta";
            if (!is_directory_path(meta.c_str()))
                s_error(ev,
                        "Cannot attach SV3 database %s in position 1 (no __Meta subdirectory)\nUse "
                        "'File|Migrate files...' or convertOldLibrary to convert databases",
                        name && *name ? name : probe.path);
        }
    }
    long db = DB_NONE;
    if (!attach_database(what, name, hint, quiet, nullptr, initialiser, DB_REGULAR, names, &db, ev))
        return;
    pair_out[0] = db;
    db_record *r = db_at(db);
    if (r->kind != DB_DIRECTORY) return;
    std::string meta_path = std::string(r->path) + "/__Meta";
    // Away from the working position a missing "__Meta" is accepted, and the second index stays
    // DB_NONE.
    if (!is_directory_path(meta_path.c_str())) return;
    std::string regular = r->name;
    long meta = DB_NONE;
    // The meta database is attached quietly: if it can't be interpreted, the regular one stays
    // attached without it.
    if (attach_database(one_string(meta_path.c_str(), ev), meta_path.c_str(), db, 1, regular.c_str(),
                        initialiser, DB_META, nullptr, &meta, ev))
        pair_out[1] = meta;
}

// Shared by a first attach and by reattach_data_frames. A meta database updates the method tables,
// a regular or search one the method and function caches; other purposes change neither.
void after_attach(db_record *record, long db, const char *initialiser, evaluator_record *ev) {
    // A chapter attached for its functions opens the compiled library beside
    // its .Data; one attached only to read data from it never does.
    if (record->kind == DB_DIRECTORY && !record->library &&
        (record->purpose == DB_REGULAR || record->purpose == DB_SEARCH) &&
        !(initialiser && std::strcmp(initialiser, NO_LIBRARY_INITIALISER) == 0)) {
        opened_library *library = dl_open_S_library(record->path, initialiser, ev);
        // Opening a library can run code that works on the database table, so the record is looked
        // up again before the library is stored in it.
        record = db_at(db);
        if (record) record->library = library;
    }
    if (!record) return;
    if (record->purpose == DB_META) {
        db_adjust_methods(db, 1, ev);
    } else if (record->purpose == DB_REGULAR || record->purpose == DB_SEARCH) {
        clear_old_method_cache(ev);
        adjust_function_cache(db, 1, ev);
    }
}

// ---- detaching --------------------------------------------------------------------------------

void db_detach_actions(db_record *record, long db, evaluator_record *ev) {
    if (record->purpose == DB_REGULAR) {
        clear_old_method_cache(ev);
        adjust_function_cache(db, 0, ev);
    } else if (record->purpose == DB_META) {
        db_adjust_methods(db, 0, ev);
    }
    unregister_db_names(db_at(db), db, ev);
}

// Drops one reference and detaches when none is left: a count of 2 falls to 1 and the database
// stays, while a temporary one at 0 falls to -1 and goes. The slot and its storage remain until
// release_db_slot.
void detach_db(long db, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r || r->kind == DB_UNUSED) return;
    noted_db_record noted{db};
    // Refused before the count is touched, so a required database is left just as it was.
    if (r->kind == DB_DIRECTORY && r->required) {
        if (std::getenv("DEBUG_DB22") && r->name && r->name[0] == '#' && db_st().db22_debug_sleep) {
            S_newio_fprintf(S_newio_stderr,
                            "!!! weird database \"%s\" can't be detached: S needs it to run properly\n"
                            "will sleep(100000), hit ^C to wake it up\nprocess id=%d\n",
                            r->name, static_cast<int>(QvGetpid()));
            Win32Sleep(100000, 0);
        }
        s_error(ev, "database \"%s\" can't be detached: S needs it to run properly", r->name);
    }
    r->search_refs--;
    if (r->search_refs >= 1) return;
    // Sent before the name is cleared below, because the message carries it; databases off the
    // search list go without notice.
    if (search_pos_lookup(db, ev) != DB_NONE) notify(NOTIFY_DETACHED, db, ev);
    db_detach_actions(r, db, ev);
    // The record is fetched by index again after each of these calls rather than held across code
    // that works on the table.
    r = db_at(db);
    if (r->purpose != DB_TEMPORARY) save_database(db, nullptr, ev);
    r = db_at(db);
    if (opened_library *library = r->library) {
        // Cleared before the close, so nothing that runs during it can reach the library through
        // this record.
        r->library = nullptr;
        dl_close_library(library, ev);
        r = db_at(db);
    }
    r->name = nullptr;
    r->status = DB_DETACHED;
}

// Frees what detach_db leaves behind: the file map, the storage frame and the pointers into them.
// The slot can then be used again.
void release_db_slot(long db, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r) return;
    noted_db_record noted{db};
    unregister_db_frames(r, ev);
    forget_db_objects(db, r->frame, ev);
    // The kind doubles as a guard: on a second call for the same slot the map and frame aren't
    // freed again.
    if (r->kind != DB_UNUSED) {
        r->kind = DB_UNUSED;
        if (r->objects) {
            if (s_mmap *map = r->objects->map) {
                // The map goes with its database whatever its count says, so the count is set to
                // zero before it is given up.
                map->refCount = 0;
                no_longer_need_map(map, ev);
                S_ok_free(map, ev);
                close_released_streams(ev);
            }
            r->objects = nullptr;
        }
        // Just a frame of the database's own is cleared. The audit line comes first, while the
        // name can still be read.
        if (r->frame < CONSTANT_FRAME) {
            write_frame_audit(r->frame, 0, r->name);
            clear_alloc(r->frame, ev);
            close_released_streams(ev);
        }
    }
    r->name = nullptr;
    r->table = nullptr;
    r->search_refs = 0;
    r->temporary = 0;
}

// The list says which databases to look at when the frame exits, and the flag says whether they
// still go. Clearing the flag, as attach_code does, keeps a database that is on the list.
void add_temp_db(long db, evaluator_record *) {
    temp_dbs().push_back(db);
    if (db_record *r = db_at(db)) r->temporary = 1;
}

void detach_temp_dbs(evaluator_record *ev) {
    db_list_lock lock(ev);
    std::vector<long> list;
    // The list is emptied before the walk, so a database attached on the fly during a detach joins
    // a fresh list instead of changing the one being walked.
    list.swap(temp_dbs());
    for (long db : list) {
        if (db < -2 || db >= db_slot_count()) continue;
        db_record *r = db_at(db);
        // Skips a database that has since been attached for good, released already or put on the
        // search list.
        if (!r || !r->temporary || r->kind == DB_UNUSED || r->search_refs > 0) continue;
        detach_db(db, ev);
        release_db_slot(db, ev);
    }
}

int S_is_temp_db(long db, evaluator_record *) {
    for (long d : temp_dbs())
        if (d == db) return 1;
    return 0;
}

// Takes data frames off the search list and, when taken is given, notes what reattach_data_frames
// needs to put them back. The walk starts at 1, so the working database isn't considered.
void detach_data_frame(evaluator_record *ev, std::vector<detached_data_frame> *taken) {
    // Every data-frame database goes: the position just vacated is looked at again.
    long gone = 0;
    for (long p = 1; p < ev->n_search;) {
        long db = search_regular_db(p, ev);
        db_record *r = db_at(db);
        if (r && r->attached && std::strcmp(class_name_of(r->attached), "data.frame") == 0) {
            if (taken) {
                long meta = search_meta_db(p, ev);
                db_record *m = db_at(meta);
                // Noted before the detach, which clears the name, status and count. The position
                // is the original one: data frames at 2 and 3 are both met at p = 2, and adding
                // gone (0, then 1) gives 2 and 3.
                taken->push_back({p + gone, {db, meta}, r->name, r->status,
                                  {r->search_refs, m ? m->search_refs : 0},
                                  r->name && db_index_of_name(r->name, ev) == db,
                                  db_index_of_identity(r->identity[0]) == db});
            }
            detach_db(db, ev);
            delete_search_index(p, ev);
            // Set after the removal, so an error in detach_db leaves it false and the entry isn't
            // inserted a second time.
            if (taken) taken->back().off_list = true;
            gone++;
            continue;
        }
        p++;
    }
}

void reattach_data_frames(const std::vector<detached_data_frame> &taken, evaluator_record *ev) {
    // In the order they went, each at its old position: those before it
    // are back by then, and one whose detach stopped is still listed.
    for (const detached_data_frame &t : taken) {
        long db = t.pair[0];
        if (t.off_list) insert_search_index(t.position, t.pair, ev);
        db_record *r = db_at(db);
        r->name = t.name;
        r->status = t.status;
        // The counts are set to their saved values after the insert, not stepped up, so whatever
        // happened to them in between doesn't matter.
        r->search_refs = t.search_refs[0];
        if (db_record *m = db_at(t.pair[1])) m->search_refs = t.search_refs[1];
        // Names are registered again just where the database was the one found by its name or
        // identity before and no longer is. One hidden behind another of the same name isn't
        // brought forward.
        if ((t.named && db_index_of_name(t.name, ev) != db) ||
            (t.identified && db_index_of_identity(r->identity[0]) != db))
            register_db_names(r, db, t.identified ? 0 : 1, ev);
        after_attach(r, db, NO_LIBRARY_INITIALISER, ev);
        if (t.off_list) notify(NOTIFY_ATTACHED, db, ev);
    }
}

// ---- S_database ----------------------------------------------------------------------------------

namespace {

// Expects the value, the position, the name and the purpose. Positions arrive counted from 1 and
// are turned into search-list indexes; the result is the "attached" object for the new or already
// attached database.
s_object *attach_code(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    if (nargs < 4) s_error(ev, ".Internal needs 4 args, got %ld", nargs);
    s_object **a = args->value.tree;
    s_object *what = a[0];
    long pos;
    if (a[1]->mode == S_MODE_CHAR && a[1]->length > 0)
        pos = chapter_name_position(a[1]->value.String[0], ev);
    else
        pos = long_value(a[1], call, ev);
    // A new working database is about to take over, so pending assignments are committed while the
    // old one is still in place.
    if (pos == 1) commit_assigns(0, ev);
    // With 4 databases listed, position 9 becomes index 4, the end of the list, and position 2
    // becomes index 1.
    if (pos > ev->n_search)
        pos = ev->n_search;
    else
        pos = pos - 1;
    const char *name = a[2]->mode == S_MODE_CHAR && a[2]->length > 0 ? a[2]->value.String[0] : nullptr;
    long purpose = long_value(a[3], call, ev);
    // Passing this test isn't enough: accepted codes that have no branch below end in the internal
    // error.
    if (!((purpose >= 0 && purpose <= 4) || purpose == 7))
        s_error(ev, "%d is not one of the known codes for purpose", static_cast<int>(purpose + 1));

    if (what->mode == S_MODE_CHAR && what->length == 1) {
        long known = chapter_name_position(what->value.String[0], ev);
        if (known > 0) {
            db_record *r = db_at(known - 1);
            if (name && *name && r->name && std::strcmp(name, r->name) != 0 && r->kind == DB_DIRECTORY)
                s_warning(ev, "directory \"%s\" already attached as \"%s\"", r->path, r->name);
            // An already attached chapter is handed back instead of attached twice. Clearing the
            // flag keeps one that was attached on the fly from going at the exit of its frame.
            r->temporary = 0;
            return make_attached_object(known - 1, ev);
        }
    }

    long last = DB_NONE;
    if (purpose == DB_REGULAR) {
        // A position below -1 falls back to index 1, just behind the working database.
        if (pos < -1) pos = 1;
        long pair[2];
        attach_with_meta(what, name, pos, "", 0, nullptr, pair, ev);
        // Whether the directory can be written is known once it has been read. The test still
        // comes before insert_search_index, so a refusal leaves the search list unchanged.
        if (pos == 0 && db_at(pair[0]) && db_at(pair[0])->status == DB_READ)
            s_error(ev, "Database \"%s\" has no write permission; can't be the working database",
                    db_at(pair[0])->name);
        insert_search_index(pos, pair, ev);
        if (ev->n_search > 0) notify(NOTIFY_ATTACHED, pair[0], ev);
        last = pair[0];
    } else if (purpose == DB_META) {
        // Index -1 stands for the session's own pair, whose meta database is kept in
        // session_meta_db rather than in meta_db_index.
        if (pos < -1 || pos > ev->n_search - 1)
            s_error(ev, "Need to give a valid search position to attach meta- data");
        long regular = search_regular_db(pos, ev);
        db_record *rr = db_at(regular);
        if (!rr || (rr->purpose != DB_REGULAR && rr->purpose != DB_SEARCH))
            s_error(ev, "Doesn't make sense to specify a \"%s\" database for a \"%s\" database (\"%s\")",
                    db_purpose_name(purpose), db_purpose_name(rr ? rr->purpose : 0),
                    rr && rr->name ? rr->name : "");
        std::string regular_name = rr->name ? rr->name : "";
        long meta = DB_NONE;
        if (attach_database(what, name, ev->n_search, 0, regular_name.c_str(), "", DB_META, nullptr,
                            &meta, ev)) {
            db_at(meta)->search_refs++;
            // The old meta database is noted before its place is overwritten and detached after
            // the new one is in, so the position is not left pointing at a detached one.
            long old = search_meta_db(pos, ev);
            if (pos == -1)
                ev->session_meta_db = meta;
            else
                ev->meta_db_index[pos] = meta;
            if (old != DB_NONE) detach_db(old, ev);
            last = meta;
        }
    } else if (purpose == DB_DATA_ONLY || purpose == 7) {
        // These databases don't go on the search list, so an index inside it is refused; one below
        // 0 or past the end passes.
        if (pos >= 0 && pos < ev->n_search)
            s_error(ev, "not meaningful to give a position argument for a \"%s\" database",
                    purpose == 7 ? "purpose 7" : db_purpose_name(purpose));
        long db = DB_NONE;
        if (attach_database(what, name, db_slot_count(), 0, nullptr, "", purpose, nullptr, &db, ev)) {
            // The reference is taken by hand because insert_search_index isn't called for a
            // database off the list.
            db_at(db)->search_refs++;
            last = db;
        }
    } else {
        s_error(ev, "internal error: bad code for database purpose");
    }
    return make_attached_object(last, ev);
}

// A number that fits nothing is an error, while an unmatched name or a stale "attached" object
// gives a warning and S_void. This lets a script detach by name twice without stopping.
s_object *detach_code(s_object *, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 1) s_error(ev, "no argument to .Internal");
    s_object *what = args->value.tree[0];
    long db = database_position(what, 1, 0, ev) - 1;
    // Index -1 is turned away along with the failures, so the session database can't be detached
    // here.
    if (db <= -1) {
        if (what->mode == S_MODE_DOUBLE || what->mode == S_MODE_INT)
            s_error(ev, "%ld not a valid position to detach", static_cast<long>(long_value(what, nullptr, ev)));
        if (what->mode == S_MODE_CHAR && what->length > 0)
            s_warning(ev, "database \"%s\" doesn't match an attached chapter", what->value.String[0]);
        else if (s_object *slot = attached_slot(what, 0))
            s_warning(ev, "attached database \"%s\" no longer attached",
                      slot->mode == S_MODE_CHAR && slot->length > 0 ? slot->value.String[0] : "");
        return S_void;
    }
    long position = search_pos_lookup(db, ev);
    if (position == 0) {
        // Detaching position 1 makes the next chapter the working one, so that chapter must be
        // writable; this is checked before anything is committed or detached.
        db_record *next = db_at(search_regular_db(1, ev));
        if (next && next->status == DB_READ)
            s_error(ev, "can't detach working data; next chapter (\"%s\") is readonly",
                    next->name ? next->name : "");
        if (commit_before_detaching_working_db()) commit_assigns(0, ev);
    }
    // Looked up while the position still holds the pair, since delete_search_index removes it. The
    // session's meta database is spared below because it outlives the chapters.
    long meta = position >= 0 ? search_meta_db(position, ev) : DB_NONE;
    detach_db(db, ev);
    if (position >= 0) {
        if (meta != DB_NONE && meta != ev->session_meta_db) detach_db(meta, ev);
        delete_search_index(position, ev);
    }
    return blt_in_NULL;
}

}  // namespace

// The evaluator's internal_index picks the action: 0 attaches, 1 detaches, 3 lists the search
// path, 4 saves and 5 reads or sets the in-use mark; others are errors. The list lock is held
// throughout.
s_object *S_database(s_object *call, s_object *args, evaluator_record *ev) {
    db_list_lock lock(ev);
    ensure_db_table(ev);
    assert(db_frames_in_step());
    long code = ev->internal_index;
    long nargs = args ? args->length : 0;
    switch (code) {
    case 0:
        return attach_code(call, args, ev);
    case 1:
        return detach_code(call, args, ev);
    case 3: {
        long purpose = nargs >= 1 && args->value.tree[0]->length > 0 ? long_value(args->value.tree[0], call, ev) : 0;
        return remote_thread_searchPath(ev, ev, purpose);
    }
    case 4: {
        if (nargs < 3) s_error(ev, "Need 3 arguments (where, name, force)");
        long db = database_position(args->value.tree[0], 0, 0, ev) - 1;
        int force = logical_value(args->value.tree[2], call, ev);
        db_record *r = db_at(db);
        if (!r) return blt_in_FALSE;
        // Without force an unmodified database isn't written and the answer is FALSE. With force
        // it is marked modified first, so save_database meets it in the same state as a changed
        // one.
        if (!force && r->status != DB_MODIFIED) return blt_in_FALSE;
        set_db_status(r, DB_MODIFIED, ev);
        s_object *nm = args->value.tree[1];
        const char *name = nm->mode == S_MODE_CHAR && nm->length > 0 ? nm->value.String[0] : nullptr;
        save_database(db, name, ev);
        return blt_in_TRUE;
    }
    case 5: {
        if (nargs < 2) s_error(ev, "needs 2 arguments (database, inuse)");
        long db = database_position(args->value.tree[0], 1, 0, ev) - 1;
        db_record *r = db < -1 ? nullptr : db_at(db);
        if (!r) return blt_in_FALSE;
        // The old mark is taken before the new one is stored. An empty second argument therefore
        // just asks, and a caller can restore what it was given.
        s_object *result = r->in_use ? blt_in_TRUE : blt_in_FALSE;
        s_object *inuse = args->value.tree[1];
        if (inuse && inuse->length > 0) r->in_use = logical_value(inuse, call, ev);
        return result;
    }
    default:
        s_error(ev, "Invalid index (%ld) to S_database", code);
    }
}

s_object *S_module(s_object *call, s_object *args, evaluator_record *ev) { return S_database(call, args, ev); }

// ---- method tables ------------------------------------------------------------------------------

void set_groups_list(evaluator_record *ev) {
    // While the library is booted, or in a chapter set without the class
    // tools, the function may not exist yet: the groups are read later.
    s_object *f = find_data(make_name("setGroupsList", ev), 0, 0, ev);
    if (!f || f->mode != TOK_FUNCTION) return;
    // The call is built once, in constant storage and with a permanent reference, so that it
    // survives the frame that first needed it. set_genericsCleanup drops the pointer, after which
    // it is built anew.
    if (!db_st().groups_call) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        db_st().groups_call = alcf("setGroupsList", nullptr, ev);
        set_perm_ref(db_st().groups_call, cons_frame, ev);
    }
    upcalls().eval(db_st().groups_call, ev);
}

namespace {

// An empty object counts as absent, so callers need a single null test.
s_object *meta_object(const char *name, long meta_db, evaluator_record *ev) {
    s_object *x = read_data_ex(name, 0, 1, 1, meta_db, 1, nullptr, ev, 0, 0);
    return x && x->length >= 1 ? x : nullptr;
}

s_object *as_names(s_object *x, evaluator_record *ev) {
    if (x->mode == S_MODE_CHAR) return x;
    if (is_string_object(x, ev) || mode_is_atomic(x->mode)) return coevec(x, S_MODE_CHAR, 0, 0, ev);
    return nullptr;
}

// Puts the pending marker in the generic's entry (with enter set also when
// it has none), so its table is built again from the meta databases on its
// next call.
void reset_one_generic(const char *name, evaluator_record *ev, bool enter = false) {
    if (!ev->generics || !name) return;
    s_object *nm = make_name(name, ev);
    int32_t slot = -1;
    // The slot found here is reused by name_enter. Without enter, a generic that has no entry
    // stays without one, which db_adjust_methods relies on when detaching.
    if (!name_lookup(nm, ev->generics, &slot) && !enter) return;
    name_enter(nm, ev->generics, slot, generic_pending_marker(), ev);
    // Cleared whichever generic it holds, so the next call goes through the table and meets the
    // pending marker.
    ev->cached_generic = nullptr;
    ev->cached_generic_name = nullptr;
}

}  // namespace

void reset_generic(s_object *names, evaluator_record *ev) {
    if (!names || names->mode != S_MODE_CHAR) return;
    for (long i = 0; i < names->length; i++) reset_one_generic(names->value.String[i], ev);
}

// For each generic, looks for its "M#" object in the other meta databases. If one has it, the
// generic is marked for rebuilding; if none has, its entry is removed.
void detach_generics(s_object *names, long meta_db, evaluator_record *ev) {
    if (!names || names->mode != S_MODE_CHAR || !ev->generics) return;
    for (long i = 0; i < names->length; i++) {
        const char *name = names->value.String[i];
        std::string meta_name = std::string("M#") + name;
        bool elsewhere = false;
        for (long p = -1; p < ev->n_search && !elsewhere; p++) {
            long m = search_meta_db(p, ev);
            // The database being detached is still on the search list at this point, so it must be
            // skipped or its own methods would keep the generic alive.
            if (m == DB_NONE || m == meta_db) continue;
            if (read_data_ex(meta_name.c_str(), 0, 0, 1, m, 1, nullptr, ev, 0, 0)) elsewhere = true;
        }
        if (elsewhere)
            reset_one_generic(name, ev);
        else
            name_unhash(make_name(name, ev), ev->generics, ev);
    }
}

namespace {

// The lists of a chapter's generics, classes and old-style classes: each
// names the meta objects of one prefix, so a damaged one is made again
// from them.
struct meta_list {
    const char *name;
    const char *prefix;
};
constexpr meta_list META_LISTS[] = {{"Generics", "M#"}, {"Classes", "C#"}, {"oldClasses", "COld#"}};

std::vector<std::string> &repairs() { return db_st().repairs; }

// Gives the warning and keeps its text for meta_list_repairs.
void repair_warning(evaluator_record *ev, const std::string &text) {
    repairs().push_back(text);
    s_warning(ev, "%s", text.c_str());
}

// A list whose file the reader refuses is kept aside (its file name +
// ".damaged"), named in a warning, and written again from the names of the
// meta objects; in a database not to be written it is only left unread.
void repair_meta_lists(long meta_db, evaluator_record *ev) {
    db_record *r = db_at(meta_db);
    // Cleared ahead of the early return, so meta_list_repairs reports on the latest meta database
    // attached and not on earlier ones.
    repairs().clear();
    if (!r || r->kind != DB_DIRECTORY || !r->table || !r->path) return;
    for (const meta_list &list : META_LISTS) {
        s_object *name = make_name(list.name, ev);
        if (!name_lookup(name, r->table, nullptr)) continue;
        const char *file = true_file_name(list.name, meta_db, TFN_LOOKUP, ev);
        if (!file || !*file) continue;
        std::string path = std::string(r->path) + "/" + file;
        std::string problem;
        if (!path_exists(path.c_str()) || db_file_readable(path.c_str(), &problem, ev)) continue;
        bool writable = r->status != DB_READ;
        // Nothing is moved in a read-only database. The empty result then leads to the "ignored"
        // warning, as it also does when the file can't be set aside.
        std::string kept = writable ? durable_set_aside(path) : "";
        // The name leaves the table in both cases, so db_adjust_methods won't try to read the
        // damaged object right after this.
        name_unhash(name, r->table, ev);
        if (kept.empty()) {
            repair_warning(ev, "the \"" + std::string(list.name) + "\" meta-data object \"" + path +
                                   "\" is damaged (" + problem + ") and is ignored");
            continue;
        }
        std::vector<const char *> names;
        {
            size_t n = std::strlen(list.prefix);
            int32_t pos = -1;
            s_object *entry = nullptr;
            long value = 0;
            while (name_table_walk(r->table, &pos, &entry, &value, ev))
                if (std::strncmp(entry->value.Char, list.prefix, n) == 0 && entry->value.Char[n])
                    names.push_back(entry->value.Char + n);
        }
        // Sorting makes the rebuilt list independent of the order in which the name table is
        // walked.
        std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
        s_object *rebuilt = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
        // Copied, because the collected pointers lead into the table's own names and db_put_data
        // is about to work on that database.
        for (size_t i = 0; i < names.size(); i++) rebuilt->value.String[i] = c_s_cpy(names[i], ev);
        db_put_data(list.name, meta_db, rebuilt, ev);
        r = db_at(meta_db);
        repair_warning(ev, "the \"" + std::string(list.name) + "\" meta-data object \"" + path + "\" was damaged (" +
                               problem + "): it is kept as \"" + kept +
                               "\", and the list is made again from the other meta data");
    }
}

}  // namespace

// The reference is to the live list, whose contents are replaced when the next meta database is
// attached; copy it to keep the texts longer.
const std::vector<std::string> &meta_list_repairs() { return repairs(); }

// Brings generics, classes and the replacement cache into line with a meta database that is coming
// or going. The lists are read from that database, so it must be readable in both directions, and
// damaged ones are repaired before the first read.
void db_adjust_methods(long meta_db, int attaching, evaluator_record *ev) {
    if (attaching) repair_meta_lists(meta_db, ev);
    if (meta_object("Groups", meta_db, ev) && s_init_state) set_groups_list(ev);
    if (s_object *generics = meta_object("Generics", meta_db, ev)) {
        s_object *names = as_names(generics, ev);
        if (!names) {
            s_warning(ev, "Invalid \"Generics\" from meta-data; ignored");
        } else if (attaching) {
            if (!ev->generics) ev->generics = name_table_alloc(50, 3, CONSTANT_FRAME, ev);
            // Only a marker is entered for each generic, even a new one. The real table is built
            // at the generic's next call, which keeps an attach from building tables that may not
            // be used.
            for (long i = 0; i < names->length; i++) reset_one_generic(names->value.String[i], ev, true);
        } else {
            detach_generics(names, meta_db, ev);
            if (db_record *r = db_at(meta_db); r && r->generics) {
                int32_t pos = -1;
                s_object *name = nullptr;
                long value = 0;
                while (name_table_walk(r->generics, &pos, &name, &value, ev))
                    reset_one_generic(name->value.Char, ev);
            }
        }
    }
    for (const char *what : {"Classes", "oldClasses"}) {
        s_object *classes = meta_object(what, meta_db, ev);
        s_object *names = classes ? as_names(classes, ev) : nullptr;
        if (!names) continue;
        // Class representations are dropped on detach as well as on attach, since either can
        // change which definition of a class is found.
        for (long i = 0; i < names->length; i++)
            if (class_record *cl = get_s_class(names->value.String[i], ev)) unset_class_rep(cl, ev);
    }
    // The evaluator's cache of replacement-function names goes with the
    // methods it was filled from; the evaluator makes a new one when it next
    // looks a replacement up.
    if (ev->replace_functions) name_tableDelete(ev->replace_functions, ev);
    ev->replace_functions = nullptr;
}

// Removes generics as if the given meta database were gone, without detaching it. Returns FALSE
// when the database isn't found; the session database, index -1, is accepted.
s_object *s_unset_generics(s_object *names, s_object *where) {
    evaluator_record *ev = S_evaluator;
    long meta = database_position(where, 0, 1, ev) - 1;
    if (meta < -1) return blt_in_FALSE;
    detach_generics(coevec(names, S_MODE_CHAR, 0, 0, ev), meta, ev);
    return blt_in_TRUE;
}

void set_genericsCleanup() {
    evaluator_record *ev = S_evaluator;
    if (!ev || !ev->generics) return;
    int32_t pos = -1;
    s_object *name = nullptr;
    long value = 0;
    while (name_table_walk(ev->generics, &pos, &name, &value, ev)) reset_one_generic(name->value.Char, ev);
    name_tableDelete(ev->generics, ev);
    ev->generics = nullptr;
    db_st().groups_call = nullptr;
}

// ---- paths and messages ---------------------------------------------------------------------------

const char *name_from_shell(const char *text, evaluator_record *ev) {
    if (!text || !std::strchr(text, '$')) return text;
    std::string out;
    for (const char *p = text; *p;) {
        if (*p != '$') {
            out += *p++;
            continue;
        }
        p++;
        std::string var;
        if (*p == '{') {
            const char *close = std::strchr(p, '}');
            if (!close) {
                // An unclosed brace is copied as it stands, so "${abc" comes out unchanged.
                out += "${";
                p++;
                continue;
            }
            var.assign(p + 1, close);
            p = close + 1;
        } else {
            while (*p == '_' || (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
                var += *p++;
            // A "$" with no name after it is kept: in "$/x" the dollar is copied here and "/x" by
            // the following rounds.
            if (var.empty()) {
                out += '$';
                continue;
            }
        }
        if (const char *value = std::getenv(var.c_str())) out += value;
    }
    return c_s_cpy(out.c_str(), ev);
}

// In a user-interface program the text goes to the client and severity is ignored. Elsewhere
// severity 0 gives a warning, 1 an error, and other values leave the message unreported.
s_object *S_message_box(s_object *text, s_object *title, s_object *type, s_object *severity) {
    evaluator_record *ev = S_evaluator;
    const char *message = string_value(text, ev);
    if (io_is_ui_app("any")) {
        S_SendClientMessageVargs(1000, 3, reinterpret_cast<intptr_t>(message),
                                 reinterpret_cast<intptr_t>(string_value(title, ev)),
                                 static_cast<intptr_t>(long_value(type, nullptr, ev)));
        return S_void;
    }
    long level = long_value(severity, nullptr, ev);
    if (level == 0) s_warning(ev, "%s", message);
    if (level == 1) s_error(ev, "%s", message);
    return S_void;
}
