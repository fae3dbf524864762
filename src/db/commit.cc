// Assignment into databases, removal, and the end-of-task commit: storing
// one object by the database's kind, removing one, committing the task's
// pending top-level assignments and removals to the working database under
// the lock of its directory, the .Internal remover, the end-of-task upkeep
// of databases, re-reading a directory and saving modified databases.
//
// A top-level removal only marks the pending table; the file goes at the
// commit, so a task that fails leaves the working database as it was.
#include "db/commit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db_state.h"
#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "db/attach.h"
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
#include "platform/platform.h"

namespace {


int set_switch(int *sw, int32_t *value) {
    int old = *sw;
    if (value) {
        if (*value >= 0) *sw = *value;
        *value = old;
    }
    return old;
}

bool is_function_object(s_object *object, evaluator_record *ev) {
    if (!object) return false;
    if (object->mode == TOK_FUNCTION) return true;
    return object->Class && s_function_class() &&
           (object->Class == s_function_class() || class_extends(object->Class, s_function_class(), ev));
}

bool audit_on(evaluator_record *ev) { return audit_stream && ev->options && ev->options->audit > 0; }

void write_audit(const char *kind, const char *path, const char *name, long time, evaluator_record *ev) {
    if (!audit_on(ev)) return;
    S_newio_fprintf(audit_stream, "#~%s \"%s/%s\" %ld ...\n", kind, path, name, time);
    S_newio_fflush(audit_stream);
}

void store_in_object_db(const char *name, long db, s_object *object, evaluator_record *ev) {
    db_record *r = db_at(db);
    r->status = DB_MODIFIED;
    s_object *interned = make_name(name, ev);
    auto *old = reinterpret_cast<s_object *>(name_lookup(interned, r->table, nullptr));
    if (old == object) return;
    scoped_alloc_frame in_db(r->frame, ev);
    s_object *value;
    if (object->frame == r->frame_object) {
        value = New_vector(ev);
        copy_header(value, object);
    } else {
        value = copy_data(object, nullptr, ev);
    }
    if (!r->attached || r->attached->mode == S_MODE_NULL) r->attached = alcvec(S_MODE_LIST, 0, ev);
    incr_ref_count(value, 1, r->frame_object, ev);
    if (old && !is_placeholder(old) && has_counted_values(old)) decr_in_frame(old, 1, r->frame_object, ev);
    name_enter(interned, r->table, -1, reinterpret_cast<long>(value), ev);
    if (mode_is_recursive(r->attached->mode)) s_set_comp(r->attached, name, value, ev);
}

// The object files of the removal: backed up, then unlinked.
bool remove_file(const char *name, long db, int quiet, evaluator_record *ev) {
    db_record *r = db_at(db);
    std::string directory = r->path;
    dir_lock lock(directory);
    // The special-names file loses the pair after the file is gone.
    special_names_batch names(db, ev);
    const char *file = true_file_name(name, db, TFN_REMOVE, ev);
    if (!file) {
        if (!quiet) s_warning(ev, "\"%s\" for removal doesn't exist in database \"%s\"", name, r->name);
        return false;
    }
    std::string path = directory + "/" + file;
    bool removed = false;
    if (path_exists(path.c_str()) && QvAccess(path.c_str(), 2) == 0) {
        S_backup_datafile("remove", name, r, directory.c_str(), path.c_str(), ev);
        if (!durable_remove(path)) {
            int err = errno;
            const char *text = std::strerror(err);
            s_warning(ev, "Could not unlink file \"%s\" (storing object \"%s\", errno=%d: %s)", path.c_str(), name,
                      err, text ? text : "<Unrecognized errno>");
        } else {
            removed = true;
            durable_sync_dir(directory);
        }
    } else if (path_exists(path.c_str())) {
        s_warning(ev, "File \"%s\" (storing object \"%s\") exists but doesn't have write permission", path.c_str(),
                  name);
    } else if (!quiet) {
        s_warning(ev, "Object \"%s\" not found on database %s", name, r->name);
    }
    names.flush();
    if (removed) write_audit("remove", directory.c_str(), name, 0, ev);
    return removed;
}

// After a store failed, the names the commit will not reach are named once.
void report_dropped(const std::vector<std::pair<s_object *, long>> &entries, s_object *failed,
                    evaluator_record *ev) {
    std::string names;
    bool after = false;
    for (const auto &entry : entries) {
        if (entry.first == failed) after = true;
        if (!after) continue;
        if (!names.empty()) names += ", ";
        names += entry.first->value.Char;
    }
    try {
        s_warning(ev, "Assignments not committed after an error: %s", names.c_str());
    } catch (...) {
        // A warning turned into an error must not hide the store's own error.
    }
}

}  // namespace

bool commit_before_detaching_working_db() { return db_st().commit_before_detach != 0; }

int s_set_commit_assignments_before_detaching_working_db(int32_t *value) {
    return set_switch(&db_st().commit_before_detach, value);
}
int s_set_remove_from_frame1_after_commital(int32_t *value) { return set_switch(&db_st().remove_after_commit, value); }

// ---- helpers ---------------------------------------------------------------------------------

int keep_in_memory(const char *name, s_object *object, long db, int, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r) return 0;
    if (r->kind == DB_OBJECT || r->kind == DB_TABLE) return 1;
    if (r->kind == DB_USER && !r->dictionary) return 0;
    if (is_function_object(object, ev)) return 1;
    return name[0] == '.' && find_sp_index(make_name(name, ev)) >= 0;
}

void set_db_status(db_record *record, long status, evaluator_record *ev) {
    if (record->kind == DB_DIRECTORY && status != DB_READ && QvAccess(record->path, 2) != 0)
        s_error(ev, "can't set status of \"%s\": no write permission", record->path);
    record->status = static_cast<int32_t>(status);
}

void log_data_frame(s_object *object, const char *name, const char *action, db_record *record,
                    evaluator_record *ev) {
    if (!object || !object->Class || !object->Class->name) return;
    if (std::strcmp(object->Class->name, "data.frame") != 0 || !std::getenv("S_LOGFILE") ||
        object->mode != S_MODE_STRUCTURE ||
        object->length < 1 || !object->value.tree || !object->value.tree[0] ||
        object->value.tree[0]->mode != S_MODE_LIST)
        return;
    s_object *rows = nullptr;
    for (long i = 0; i < object->length; i++) {
        s_object *c = object->value.tree[i];
        if (c && c->name && std::strcmp(c->name, "row.names") == 0) rows = c;
    }
    if (!rows) return;
    char text[512];
    std::snprintf(text, sizeof text, "%s %ldx%ld data.frame '%s' on database %s\n", action,
                  static_cast<long>(rows->length), static_cast<long>(object->value.tree[0]->length), name,
                  record && record->name ? record->name : "<no name>");
    S_write_log_line("Data", text);
    (void)ev;
}

void check_generic_assign(const char *name, long db, int mode, evaluator_record *ev) {
    if (!ev->generics) return;
    // A function of the working chapter comes before a generic of its name
    // (the function lookup): nothing there is ignored or overridden.
    if (db == working_db(ev)) return;
    s_object *interned = make_name(name, ev);
    if (!name_lookup(interned, ev->generics, nullptr)) return;
    f_def_entry *entry = f_entry_of(interned, ev);
    if (!entry || (ev->options && ev->options->conflicts_ok >= 1)) return;
    if (mode == 2)
        s_warning(ev,
                  "\"%s\" is a generic function; use removeGeneric if you really want to over-ride the generic "
                  "globally, or else use restoreFunctionFromGeneric",
                  name);
    else
        s_warning(ev,
                  "\"%s\" is a generic function; use setDefaultMethod or setGeneric if you want to define the "
                  "default or all methods; the non-generic function will be ignored",
                  name);
    if (mode == 1 || (mode == 2 && entry->db_index == db)) entry->function = nullptr;
}

// ---- storing ---------------------------------------------------------------------------------

namespace {

[[noreturn]] void commit_failure(const durable_rename_failure &failed, evaluator_record *ev) {
    const char *text = std::strerror(failed.error);
    // The data could not be flushed, and the temporaries are gone.
    if (failed.removed)
        s_error(ev, "Can't write object %s (%s): %s; nothing the task assigned was kept", failed.label.c_str(),
                "flushing data", text ? text : "<unknown errno>");
    if (failed.from.empty())  // a removal: its file stays
        s_error(ev, "Could not commit the removal of \"%s\" - its file \"%s\" stays (errno=%d, strerror=%s)",
                failed.label.c_str(), failed.to.c_str(), failed.error, text ? text : "<unknown errno>");
    s_error(ev,
            "Could not commit assignment of \"%s\" - Data is on file \"%s\" (rename->%d, "
            "errno=%d, strerror=%s)",
            failed.label.c_str(), failed.from.c_str(), -1, failed.error, text ? text : "<unknown errno>");
}

// ---- meta data of the task -----------------------------------------------------------------

// The meta objects (class and method definitions, their lists) a task
// stores in the working chapter's meta data: held in its table until the
// commit writes them with the task's objects, all or nothing; dropped with
// them when the task fails.

long working_meta_db(evaluator_record *ev) {
    long position = search_pos_lookup(working_db(ev), ev);
    return position == DB_NONE ? DB_NONE : search_meta_db(position, ev);
}

// Whether a store into db waits for the commit: the working chapter's meta
// data on disk, in a task.
bool defers_meta(long db, const db_record *r, evaluator_record *ev) {
    return r->kind == DB_DIRECTORY && r->purpose == DB_META && ev->running == 1 && db == working_meta_db(ev);
}

// A failed task: the meta objects it stored are read from their files
// again (or are gone), and what the class system made of them goes.
void drop_pending_meta(evaluator_record *ev) {
    db_state &st = db_st();
    std::vector<std::string> names;
    names.swap(st.pending_meta);
    db_record *r = db_at(st.pending_meta_db);
    if (!r || !r->table) return;
    for (const std::string &text : names) {
        s_object *name = make_name(text.c_str(), ev);
        name_unhash(name, r->table, ev);
        const char *file = true_file_name(text.c_str(), st.pending_meta_db, TFN_LOOKUP, ev);
        if (file && *file && path_exists((std::string(r->path) + "/" + file).c_str())) {
            scoped_alloc_frame in_db(r->frame, ev);
            name_enter(name, r->table, -1, reinterpret_cast<long>(db_placeholder()), ev);
        }
        if (text.rfind("C#", 0) == 0 || text.rfind("COld#", 0) == 0) {
            if (class_record *cl = get_s_class(text.c_str() + text.find('#') + 1, ev)) unset_class_rep(cl, ev);
        } else if (text.rfind("M#", 0) == 0) {
            s_object *generic = alcvec(S_MODE_CHAR, 1, ev);
            generic->value.String[0] = c_s_cpy(text.c_str() + 2, ev);
            reset_generic(generic, ev);
        }
    }
}

// Makes the renames the commit's open group holds, before a step that must
// follow them on disk.
void apply_pending_renames(evaluator_record *ev) {
    durable_rename_group *open = durable_rename_group::open_here();
    durable_rename_failure failed;
    // A commit made all at once has no step between.
    if (open && !open->all_or_nothing() && !open->flush(&failed)) commit_failure(failed, ev);
}

}  // namespace

bool meta_waits_for_commit(long db, const char *name) {
    if (db != db_st().pending_meta_db) return false;
    const auto &names = db_st().pending_meta;
    return std::find(names.begin(), names.end(), name) != names.end();
}

s_object *db_put_data(const char *name, long db, s_object *object, evaluator_record *ev) {
    db_state &st = db_st();
    ensure_db_table(ev);
    db_record *r = db_at(db);
    if (!r || r->kind == DB_UNUSED) s_error(ev, "internal error: database %ld is not available", db);
    if (r->in_use) return object;
    // What a lookup found missing may be here from now on.
    ev->db_stores++;
    unlock_db_list(ev);
    verify_object_or_unclass(object, 2, ev);
    r = db_at(db);
    if (r->status == DB_READ) s_error(ev, "database \"%s\" is read-only", r->name ? r->name : "");
    bool reserved = is_reserved_name(name);
    if (r->purpose == DB_REGULAR && reserved)
        s_error(ev, "The name \"%s\" is reserved -- assignments to it are not allowed", name);
    bool function = is_function_object(object, ev);
    log_data_frame(object, name, "Storing", r, ev);
    if (r->purpose == DB_REGULAR || r->purpose == DB_SEARCH) {
        if (function) {
            // Old-style method tables cached under the name's prefixes go.
            const char *dot = std::strrchr(name, '.');
            if (dot && dot != name && ev->method_table) {
                std::string prefix(name, static_cast<size_t>(dot - name));
                for (;;) {
                    name_unhash(make_name(prefix.c_str(), ev), ev->method_table, ev);
                    size_t earlier = prefix.find_last_of('.');
                    if (earlier == std::string::npos || earlier == 0) break;
                    prefix.erase(earlier);
                }
            }
            check_generic_assign(name, db, 1, ev);
        }
        if (reserved) s_error(ev, "The name \"%s\" is reserved -- assignments to it are not allowed", name);
    }
    s_object *interned = make_name(name, ev);
    r = db_at(db);
    auto *old = r->table ? reinterpret_cast<s_object *>(name_lookup(interned, r->table, nullptr)) : nullptr;
    scoped_alloc_frame in_db(r->frame, ev);
    bool deferred = defers_meta(db, r, ev);
    bool in_memory = r->kind == DB_TABLE || deferred || keep_in_memory(name, object, db, 1, ev);
    s_object *value = db_placeholder();
    if (in_memory && r->kind != DB_OBJECT) {  // an object database copies for itself
        // The value kept in the table owns every block it reaches: the one
        // it replaces is freed whole at the end of the task (the unhashed
        // list), and parts it shared with the new value would go with it.
        value = copy_data(object, nullptr, ev);
        set_perm_ref(value, r->frame_object, ev);
    }
    if (in_memory && notifications_on(ev) && old && !is_placeholder(old)) s_unhashed_add(old);
    if (deferred) {
        auto &names = st.pending_meta;
        if (st.pending_meta_db != db) names.clear();
        st.pending_meta_db = db;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
    switch (r->kind) {
    case DB_DIRECTORY: {
        if (deferred) break;
        std::string path = r->path;
        if (!notifications_on(ev)) {
            put_in_dir(name, path.c_str(), object, db, ev);
        } else {
            s_object *given = object;
            S_SendClientMessageVargs(NOTIFY_BEFORE_STORE, 2, reinterpret_cast<intptr_t>(name),
                                     reinterpret_cast<intptr_t>(&given));
            s_object *copy = copy_data(given, nullptr, ev);
            set_perm_ref(copy, db_at(db)->frame_object, ev);
            put_in_dir(name, path.c_str(), copy, db, ev);
            if (!in_memory) value = db_placeholder();
            s_object *attached = make_attached_object(db, ev);
            S_SendClientMessageVargs(NOTIFY_STORED, 4, reinterpret_cast<intptr_t>(name),
                                     reinterpret_cast<intptr_t>(old), reinterpret_cast<intptr_t>(copy),
                                     reinterpret_cast<intptr_t>(attached));
            if (old && !is_placeholder(old)) s_unhashed_add(old);
        }
        r = db_at(db);
        if (r->objects) {
            int32_t slot = -1;
            if (object_lookup(name, charmash(name), r->objects, &slot)) {
                // The object's own file takes its name before the index stops
                // naming it: a commit that dies in between leaves one of them.
                // A commit's removals from the index wait for all its renames.
                if (!objects_index_batch::open_here()) apply_pending_renames(ev);
                db_rm_from_map(name, r->objects, slot, ev);
            }
        }
        // The audit line tells the file's time: its rename is made first.
        if (audit_on(ev)) {
            apply_pending_renames(ev);
            write_audit("put", path.c_str(), name, file_mod_time(name, db, ev), ev);
        }
        break;
    }
    case DB_OBJECT:
        store_in_object_db(name, db, object, ev);
        value = reinterpret_cast<s_object *>(name_lookup(interned, db_at(db)->table, nullptr));
        break;
    case DB_USER: {
        scoped_alloc_frame in_caller(in_db.previous, ev);
        s_object *copy = New_vector(ev);
        copy_header(copy, object);
        copy->name = Empty_name->value.Char;
        eval_db_call(DB_CALL_WRITE, db_at(db)->attached, name, 0, copy, ev);
        break;
    }
    case DB_TABLE:
        break;
    default:
        s_error(ev, "internal error: database \"%s\" has an unknown type (%ld)", r->name ? r->name : "",
                static_cast<long>(r->kind));
    }
    r = db_at(db);
    if (r->table && value != old) {
        if (old && !is_placeholder(old) && r->kind != DB_OBJECT && !notifications_on(ev)) s_unhashed_add(old);
        name_enter(interned, r->table, -1, reinterpret_cast<long>(value), ev);
    }
    r->status = DB_MODIFIED;
    // A function may shadow one cached from any database; any other object
    // only drops the cached function it replaced here.
    invalidate_f_entry(interned, function ? DB_SEARCH_LIST : db, ev);
    return in_memory ? value : object;
}

// ---- removing ------------------------------------------------------------------------------------

namespace {

// Whether the database holds the name for a removal: in its name table or
// its __Objects index (a database without name table is not asked).
bool removal_finds(db_record *r, s_object *name, const char *text) {
    if (!r->table || name_lookup(name, r->table, nullptr)) return true;
    int32_t slot = -1;
    return r->objects && object_lookup(text, charmash(text), r->objects, &slot) != 0;
}

void warn_not_found_for_removal(const char *text, db_record *r, evaluator_record *ev) {
    s_warning(ev, "object \"%s\" to be removed, but not found in database \"%s\"", text,
              r->name ? r->name : "");
}

}  // namespace

int do_rm(s_object *name, long db, int quiet, evaluator_record *ev) {
    unlock_db_list(ev);
    db_record *r = db_at(db);
    if (!r || r->kind == DB_UNUSED) return 0;
    if (r->status == DB_READ) s_error(ev, "database \"%s\" is read-only", r->name ? r->name : "");
    const char *text = name->value.Char;
    name = make_name(text, ev);
    auto *old = r->table ? reinterpret_cast<s_object *>(name_lookup(name, r->table, nullptr)) : nullptr;
    int32_t slot = -1;
    bool in_map = r->objects && object_lookup(text, charmash(text), r->objects, &slot) != 0;
    if (!old) {
        if (!quiet && !removal_finds(r, name, text)) {
            warn_not_found_for_removal(text, r, ev);
            quiet = 1;
        }
    } else {
        if (notifications_on(ev))
            S_SendClientMessageVargs(NOTIFY_REMOVED, 3, reinterpret_cast<intptr_t>(text),
                                     reinterpret_cast<intptr_t>(old),
                                     reinterpret_cast<intptr_t>(make_attached_object(db, ev)));
        // The copy the table kept goes at the end of the task, as one
        // replaced by an assignment does.
        if (!is_placeholder(old) && r->kind != DB_OBJECT) s_unhashed_add(old);
        name_unhash(name, r->table, ev);
    }
    if (r->purpose == DB_REGULAR) check_generic_assign(text, db, 2, ev);
    invalidate_f_entry(name, db, ev);
    r = db_at(db);
    switch (r->kind) {
    case DB_DIRECTORY:
        if (in_map) {
            db_rm_from_map(text, r->objects, slot, ev);
        } else if (!remove_file(text, db, quiet, ev)) {
            // A file that stays keeps its name in the table.
            r = db_at(db);
            const char *file = old && r->table ? true_file_name(text, db, TFN_LOOKUP, ev) : nullptr;
            if (file && path_exists((std::string(r->path) + "/" + file).c_str())) {
                scoped_alloc_frame in_db(r->frame, ev);
                name_enter(name, r->table, -1, reinterpret_cast<long>(db_placeholder()), ev);
            }
            return 0;
        }
        break;
    case DB_OBJECT:
    case DB_TABLE:
        break;
    case DB_USER:
        if (!quiet) eval_db_call(DB_CALL_REMOVE, r->attached, text, 0, nullptr, ev);
        break;
    default:
        s_error(ev, "invalid internal type in remove code");
    }
    r = db_at(db);
    if (db != ev->session_db) {
        if (r->table) name_unhash(name, r->table, ev);
        r->status = DB_MODIFIED;
    }
    return 1;
}

int db_remove_named(long *db_out, s_object *object, const char *name, evaluator_record *ev) {
    long db = DB_NONE;
    if (!db_find_named(&db, object, name, ev)) return 0;
    do_rm(make_name(name, ev), db, 0, ev);
    if (db_out) *db_out = db;
    return 1;
}

// ---- the commit -----------------------------------------------------------------------------------


void set_unwritable_working_data(const char *path) { db_st().unwritable_working_data = path ? path : ""; }

void check_pending_assign(const char *name, s_object *value, evaluator_record *ev) {
    db_record *w = db_at(working_db(ev));
    if (w && w->kind == DB_DIRECTORY) check_storable_depth(name, value, ev);
}

void commit_assigns(long discard, evaluator_record *ev) {
    db_state &st = db_st();
    name_table *pending = ev->perm_assign_table;
    bool meta = !st.pending_meta.empty();
    if ((!pending || pending->count == 0) && !meta) {
        if (pending) name_table_clear(pending);
        return;
    }
    struct clear_on_exit {
        name_table *t;
        ~clear_on_exit() {
            if (t) name_table_clear(t);
        }
    } clear{pending};
    if (discard) {
        drop_pending_meta(ev);
        return;
    }
    ensure_db_table(ev);
    long work = working_db(ev);
    // Before the search list exists there is no working database: the
    // pending values go to the session database as copies.
    bool no_search_list = work == DB_NONE;
    if (no_search_list) work = ev->session_db;
    db_record *w = db_at(work);
    std::string directory = w && w->kind == DB_DIRECTORY ? w->path : "";
    dir_lock lock(directory);
    const char *skip_last = !ev->interactive && std::getenv("S_NOCOMMIT_LAST") ? ".Last.value" : nullptr;
    bool not_kept = !st.unwritable_working_data.empty() && directory.empty() && !no_search_list;
    std::vector<std::pair<s_object *, long>> entries;
    {
        int32_t pos = -1;
        s_object *name = nullptr;
        long value = 0;
        while (pending && name_table_walk(pending, &pos, &name, &value, ev)) entries.emplace_back(name, value);
    }
    // The special names of the stores get their file names in one write of
    // the special-names file, before any object file; the removals are
    // written once at the end.
    special_names_batch special_names(work, ev);
    // Two phases: every object file (and the special-names file) is written
    // under its temporary name; then all are flushed to the disk and take
    // their names in one commit.  The entries of the __Objects index the
    // stores replace are marked removed in its file once, after the commit
    // (an object's file is read before the index).
    bool grouped = !no_search_list && w && w->kind == DB_DIRECTORY;
    objects_index_batch index_removals;
    // The whole task commits in one step, or not at all (see durable.h).
    durable_rename_group renames(grouped ? directory : std::string(), durable_temp_prefix(), true);
    // A commit that did not happen: the names its removals took out of the
    // table come back, and the special names are read again.
    auto undo = [&] {
        special_names.discard();
        db_record *r = db_at(work);
        if (!grouped || !r || !r->table) return;
        for (auto &[name, value] : entries) {
            if (reinterpret_cast<s_object *>(value) != removal_marker() || name_lookup(name, r->table, nullptr))
                continue;
            const char *file = true_file_name(name->value.Char, work, TFN_LOOKUP, ev);
            if (!file || !path_exists((directory + "/" + file).c_str())) continue;
            scoped_alloc_frame in_db(r->frame, ev);
            name_enter(name, r->table, -1, reinterpret_cast<long>(db_placeholder()), ev);
        }
    };
    try {
        if (grouped) {
            std::vector<const char *> stored;
            for (auto &[name, value] : entries) {
                const char *text = name->value.Char;
                if (reinterpret_cast<s_object *>(value) == removal_marker()) continue;
                if (skip_last && std::strcmp(text, skip_last) == 0) continue;
                if (frame_lookup(name, 1, ev)) stored.push_back(text);
            }
            create_special_names(stored, work, ev);
            // Each store asks whether its file is there.
            renames.will_ask(stored.size());
        }
        for (auto &[name, value] : entries) {
            // An interrupt while the files are written undoes the commit.
            check_signals(ev);
            const char *text = name->value.Char;
            if (skip_last && std::strcmp(text, skip_last) == 0) continue;
            renames.label(text);
            if (reinterpret_cast<s_object *>(value) == removal_marker()) {
                db_list_lock held(ev);
                if (read_data_ex(text, 0, 0, 1, work, 0, nullptr, ev, 0, 0)) do_rm(name, work, 0, ev);
                continue;
            }
            s_object *object = frame_lookup(name, 1, ev);
            if (!object) {
                if (!ev->options || !ev->options->immediate)
                    s_warning(ev,
                              "Object \"%s\" not found in frame 1 for permanent assignment (maybe assigned a `for' "
                              "loop variable?)",
                              text);
                continue;
            }
            try {
                db_list_lock held(ev);
                if (no_search_list) {
                    scoped_alloc_frame in_db(db_at(work)->frame, ev);
                    db_put_data(text, work, copy_data(object, nullptr, ev), ev);
                } else {
                    db_put_data(text, work, object, ev);
                }
            } catch (...) {
                report_dropped(entries, name, ev);
                throw;
            }
            if (not_kept && std::strcmp(text, ".Last.value") != 0)
                s_warning(ev, "\"%s\" is not kept: the working data can't be written", text);
            if (st.remove_after_commit && !no_search_list && frame_table(1, ev)) {
                int no_options = 0;
                scoped_value<int> quiet(ev->options ? ev->options->warn : no_options, -1);
                S_remove_from_frame(1, name, ev);
            }
        }
        // The task's meta data, in the same commit.
        db_record *m = db_at(st.pending_meta_db);
        std::vector<std::string> metas = st.pending_meta;
        for (const std::string &text : metas) {
            if (!grouped || !m || !m->table) break;
            s_object *name = make_name(text.c_str(), ev);
            auto *value = reinterpret_cast<s_object *>(name_lookup(name, m->table, nullptr));
            if (!value || is_placeholder(value)) continue;
            renames.label(text);
            std::string path = m->path;
            put_in_dir(text.c_str(), path.c_str(), value, st.pending_meta_db, ev);
            m = db_at(st.pending_meta_db);
        }
        // The special-names file is replaced with the objects.
        special_names.flush();
    } catch (...) {
        renames.drop();
        undo();
        drop_pending_meta(ev);
        throw;
    }
    check_signals(ev);
    durable_rename_failure failed;
    bool done = renames.flush(&failed);
    // Past the commit point the task is done: at its end (the task closing)
    // an interrupt waits for the close, which drops it.
    if (done && ev->running > 1) S_process.interrupt_deferred = 1;
    if (grouped) forget_special_names(work);
    if (!done && !failed.kept) {
        undo();
        drop_pending_meta(ev);
        commit_failure(failed, ev);
    }
    st.pending_meta.clear();
    // Past the commit point the task is kept: its journal holds what a file
    // could not take (a full disk), and the next lock of the directory
    // writes it, in this session or the next.
    if (!done) {
        const char *text = std::strerror(failed.error);
        s_warning(ev,
                  "\"%s\" could not be written (%s); the task's assignments are kept, and its file is written from "
                  "the commit's journal at the next commit or session",
                  failed.label.c_str(), text ? text : "<unknown errno>");
    }
    index_removals.flush(ev);
}

// ---- S_remove ---------------------------------------------------------------------------------------

s_object *S_remove(s_object *call, s_object *args, evaluator_record *ev) {
    long code = ev->internal_index;
    long nargs = args ? args->length : 0;
    long needed;
    switch (code) {
    case 0: needed = 2; break;
    case 1:
    case 2: needed = 3; break;
    case 3: needed = 1; break;
    default: s_error(ev, "invalid index (%d) to routine \"S_remove\"", static_cast<int>(code));
    }
    if (nargs < needed) s_error(ev, "Need %ld arguments to .Internal, got %ld", needed, nargs);
    s_object **a = args->value.tree;
    s_object *names = coevec(a[0], S_MODE_CHAR, 0, 63, ev);
    long meta = code == 3 ? 0 : long_value(a[needed - 1], call, ev);
    s_object *where = nullptr;
    if (code == 0 && meta > 0) {
        code = 2;
        where = blt_in_1;
    } else if (code == 2) {
        where = a[1];
    }
    ensure_db_table(ev);
    if (code == 0) {
        // Top level: only the pending table changes now; the commit removes.
        db_list_lock held(ev);
        if (!ev->perm_assign_table) ev->perm_assign_table = name_table_alloc(20, 2.5, CONSTANT_FRAME, ev);
        for (long i = 0; i < names->length; i++) {
            s_object *name = make_name(names->value.String[i], ev);
            long value = name_lookup(name, ev->perm_assign_table, nullptr);
            bool pending = value && reinterpret_cast<s_object *>(value) != removal_marker();
            if (pending && frame_lookup(name, 1, ev)) S_remove_from_frame(1, name, ev);
            // A name neither pending nor in the working database is reported now.
            db_record *r = db_at(working_db(ev));
            if (!pending && r && r->kind != DB_UNUSED && !removal_finds(r, name, names->value.String[i]))
                warn_not_found_for_removal(names->value.String[i], r, ev);
            name_enter(name, ev->perm_assign_table, -1, reinterpret_cast<long>(removal_marker()), ev);
        }
        return S_void;
    }
    if (code == 2) {
        db_list_lock held(ev);
        long db = database_position(where, 0, static_cast<int>(meta), ev) - 1;
        if (db < -1) s_error(ev, "No attached database corresponding to where= argument");
        bool working = db == working_db(ev);
        for (long i = 0; i < names->length; i++) {
            s_object *name = make_name(names->value.String[i], ev);
            long value = ev->perm_assign_table ? name_lookup(name, ev->perm_assign_table, nullptr) : 0;
            do_rm(name, db, value != 0, ev);
            if (working && value) {
                name_unhash(name, ev->perm_assign_table, ev);
                if (reinterpret_cast<s_object *>(value) != removal_marker() && frame_lookup(name, 1, ev))
                    S_remove_from_frame(1, name, ev);
            }
        }
        S_newio_fflush(S_newio_stdout);
        return S_void;
    }
    long frame;
    if (code == 1) {
        frame = long_value(a[1], call, ev);
        if (frame > frames_in_use(ev)) s_error(ev, "Invalid frame number: %ld", frame);
    } else {
        frame = caller_frame(ev);
    }
    if (meta != 0 && !(meta == 1 && frame == 0)) s_error(ev, "meta-data code %d not meaningful", static_cast<int>(meta));
    if (frame == 0) {
        db_list_lock held(ev);
        long db = meta == 1 ? ev->session_meta_db : ev->session_db;
        for (long i = 0; i < names->length; i++) do_rm(make_name(names->value.String[i], ev), db, 0, ev);
        return S_void;
    }
    scoped_alloc_frame in_frame(frame, ev);
    for (long i = 0; i < names->length; i++) {
        const char *text = names->value.String[i];
        if (!text || !*text) {
            s_warning(ev, "%ld-th string is empty", i + 1);
            continue;
        }
        s_object *name = make_name(text, ev);
        s_object *value = frame_lookup(name, frame, ev);
        if (!value) {
            s_warning(ev, "Object \"%s\" not found on frame for removal", text);
            continue;
        }
        if (code == 3) {
            // The removal releases the bound value: the answer is a copy,
            // made in that frame's storage first.
            s_object *kept = copy_data(value, nullptr, ev);
            S_remove_from_frame(frame, name, ev);
            return kept;
        }
        S_remove_from_frame(frame, name, ev);
        if (text[0] == '.' && find_sp_index(name) >= 0) {
            if (s_object *visible = find_data(name, 1, 0, ev))
                check_assign(frame_parent(frame, ev), name, visible, ev);
            else
                s_warning(ev, "Can't find version of \"%s\" to restore internal values", text);
        }
    }
    return S_void;
}

// ---- end-of-task upkeep -----------------------------------------------------------------------------

long data_clear(long error_code, evaluator_record *ev) {
    for (long db = 0; db < db_slot_count(); db++) {
        db_record *r = db_at(db);
        if (!r || r->kind == DB_UNUSED) continue;
        if (r->purpose == DB_TEMPORARY || r->status == DB_DETACHED) {
            release_db_slot(db, ev);
            continue;
        }
        if (!r->synchronize) continue;
        r->synchronize = 0;
        if (error_code != 0 || error_nesting() > 0) continue;
        std::string name = r->name ? r->name : "";
        std::string regular = r->regular_name ? r->regular_name : "";
        long purpose = r->purpose;
        long position = search_pos_lookup(db, ev);
        s_object *copy;
        {
            scoped_alloc_frame in_frame1(1, ev);
            copy = copy_data(r->attached, nullptr, ev);
        }
        int refs = r->search_refs;
        r->search_refs = 1;
        detach_db(db, ev);
        release_db_slot(db, ev);
        long again = DB_NONE;
        attach_database(copy, name.c_str(), db, 1, regular.empty() ? nullptr : regular.c_str(), "", purpose, nullptr,
                        &again, ev);
        if (again != db) {
            s_warning(ev,
                      "internal error (serious!): synchronize failed to get back the same database position for "
                      "\"%s\":  will attempt to detach the database, but expect trouble!",
                      name.c_str());
            if (again != DB_NONE) detach_db(again, ev);
            if (position >= 0) delete_search_index(position, ev);
            continue;
        }
        db_at(db)->search_refs = refs;
        if (notifications_on(ev) && position != DB_NONE) {
            s_object *attached = make_attached_object(db, ev);
            S_SendClientMessageVargs(NOTIFY_ATTACHED, 1, reinterpret_cast<intptr_t>(attached));
        }
    }
    return 0;
}

void dir_synchronize(long db, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r || r->kind != DB_DIRECTORY) s_error(ev, "attempt to synchronize data on non-directory DB");
    if (r->objects) s_error(ev, "cannot synchronizeData a mapped __Objects object");
    // What another session committed is read whole (see read_directory_db).
    settle_commit_journal(r->path);
    scoped_alloc_frame in_db(r->frame, ev);
    s_object *files = s_c_dirnames(r->path, r->fs_type, ev);
    s_object *specials = get_non_files(r->path, r->fs_type, ev);
    long n_special = specials ? specials->length / 2 : 0;
    long n = files->length + n_special;
    name_table *old = r->table;
    name_table *fresh = name_table_alloc(n, 2.5, r->frame, ev);
    auto enter = [&](const char *text) {
        s_object *name = make_name(text, ev);
        long value = old ? name_lookup(name, old, nullptr) : 0;
        if (value) name_unhash(name, old, ev);
        name_enter(name, fresh, -1, value ? value : reinterpret_cast<long>(db_placeholder()), ev);
    };
    for (long i = 0; i < files->length; i++) enter(files->value.String[i]);
    for (long i = 0; i < n_special; i++) enter(specials->value.String[2 * i]);
    if (old) {
        int32_t pos = -1;
        s_object *name = nullptr;
        long value = 0;
        while (name_table_walk(old, &pos, &name, &value, ev))
            if (!is_placeholder(reinterpret_cast<void *>(value))) name_enter(name, fresh, -1, value, ev);
    }
    r->table = fresh;
    if (frame_table_slot(r->frame, ev)) *frame_table_slot(r->frame, ev) = fresh;
    if (!r->non_files || !specials || s_identical_objects(r->non_files, specials) != blt_in_TRUE)
        r->non_files = specials;
}

void save_database(long db, const char *name, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r || r->in_use || r->status != DB_MODIFIED) return;
    r->status = DB_READ;
    std::string save_name;
    bool generated = !name || !*name;
    if (generated) {
        char text[300];
        if (r->name && *r->name)
            std::snprintf(text, sizeof text, ".Save.%s.%ld", r->name, db);
        else
            std::snprintf(text, sizeof text, ".Save.%ld", db);
        save_name = text;
    } else {
        save_name = name;
    }
    if (r->kind == DB_DIRECTORY || r->kind == DB_TABLE) return;
    if (r->kind == DB_OBJECT) {
        if (!r->attached) return;
        if (s_check_on(ev)) Sanity(r->attached, "database object to be saved", ev);
        if (db == working_db(ev)) {
            s_warning(ev, "Modified object in working data not saved");
            return;
        }
    } else if (r->kind != DB_USER) {
        s_error(ev, "invalid internal database type (%ld)", static_cast<long>(r->kind));
    }
    long position = search_pos_lookup(db, ev);
    eval_db_call(DB_CALL_DETACH, r->attached, nullptr, position == DB_NONE ? -2 : position + 1, nullptr, ev);
    r = db_at(db);
    if (r->kind != DB_OBJECT) return;
    {
        scoped_alloc_frame in_frame1(1, ev);
        upcalls().assign(make_name(save_name.c_str(), ev), copy_data(r->attached, nullptr, ev), nullptr, 1, ev);
    }
    if (generated) {
        S_newio_fprintf(S_newio_stdout, "Database %ld saved as \"%s\"\n\n", db + 1, save_name.c_str());
        S_newio_fflush(S_newio_stdout);
    }
}

void data_wrap(evaluator_record *ev) {
    long work = working_db(ev);
    for (long db = 0; db < db_slot_count(); db++) {
        db_record *r = db_at(db);
        if (!r || r->kind == DB_UNUSED || db == work) continue;
        if (r->status == DB_MODIFIED) save_database(db, nullptr, ev);
    }
}
