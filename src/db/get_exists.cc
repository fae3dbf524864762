// get, exists and synchronisation: S_get in its search, database and frame
// forms, the classes of stored objects read from their headers, S_sync,
// and the checks of database indices.
#include "db/get_exists.h"
#include "db/db_state.h"

#include <cstring>
#include <string>

#include "classes/classes.h"
#include "core/core.h"
#include "db/attach.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/frame_names.h"
#include "db/search.h"
#include "db/store_format.h"
#include "storage/storage.h"

namespace {


// Fetches or tests a stored object by name, reads the classes of stored objects, and brings
// databases up to date with what is on disk. S_get decodes its form from the internal index, looks
// in frames, the session's database and the search list through one local search function, and
// lets mode_matches reject what has the wrong mode. The evaluator's current frame is shared state:
// lookup_in_frame may change it and puts it back. Database positions count from 1 while database
// indices count from 0, with -1 also accepted as an index, hence the subtractions of 1.
bool mode_matches(s_object *object, long mode, evaluator_record *ev) {
    if (mode == S_MODE_ANY || object->mode == mode) return true;
    long data = object->mode == S_MODE_STRUCTURE ? Data_mode(object, ev) : object->mode;
    if (data == mode) return true;
    // Two atomic modes match even when they differ, so asking for one atomic mode accepts data of
    // another; non-atomic modes must be equal.
    return mode_is_atomic(mode) && mode_is_atomic(data);
}

// The frame the routine's caller runs in.
long calling_frame(evaluator_record *ev) {
    // Below frame 1 there is no caller to ask for, so the number is handed back unchanged and
    // S_get then skips its frame lookups.
    if (ev->cur_frame < 1) return ev->cur_frame;
    return caller_frame(ev);
}

// With evaluate set, the frame number is passed on directly. Otherwise the local lookup takes no
// frame argument, so the wanted frame is made current for the length of the call. A frame below 1
// finds nothing.
s_object *lookup_in_frame(s_object *name, long frame, bool evaluate, evaluator_record *ev) {
    if (frame < 1) return nullptr;
    if (evaluate) return upcalls().find_in_frame(name, frame, ev);
    // The current frame comes back however the lookup ends.
    struct current_frame_restore {
        evaluator_record *ev;
        // Members are initialised in order of declaration, so ev must stand first: the two saved
        // values are read through it. The struct must also be built before the assignments below
        // it, or it would save the new frame.
        long frame = ev->cur_frame;
        s_object *frame_obj = ev->cur_frame_obj;
        ~current_frame_restore() {
            ev->cur_frame = frame;
            ev->cur_frame_obj = frame_obj;
        }
    } restore{ev};
    ev->cur_frame = frame;
    ev->cur_frame_obj = get_frame_pointer(frame, ev);
    int kind = 0;
    return upcalls().find_local(name, &kind, ev);
}

// Reads a directory's names again; its record's new name table is noted
// for storage.
void synchronize_directory(long db, evaluator_record *ev) {
    noted_db_record noted{db};
    dir_synchronize(db, ev);
}

}  // namespace

s_object *S_get(s_object *call, s_object *args, evaluator_record *ev) {
    long index = ev->internal_index;
    // The last digit chooses where to look (0 search, 1 a given database, 2 a given frame) and the
    // tens tell exists from get. Index 11 is exists in a database, index 2 is get in a frame.
    long form = index % 10;
    bool exists = index / 10 == 1;
    long nargs = args ? args->length : 0;
    s_object **a = nargs ? args->value.tree : nullptr;
    if (form > 2) s_error(ev, "unknown index in S_get, %ld", index);
    const char *text = nargs >= 1 ? string_value(a[0], ev) : "";
    s_object *name = make_name(text ? text : "", ev);
    const char *mode_text = nargs >= 2 ? string_value(a[1], ev) : "any";
    long mode = mode_lookup(mode_text, ev);
    int keep = mode == TOK_FUNCTION ? 1 : 0;
    long meta = nargs >= 4 && a[3]->length > 0 ? long_value(a[3], call, ev) : 0;
    const char *routine = exists ? "exists" : "get";
    long frame = calling_frame(ev);
    ensure_db_table(ev);
    // Cleared so that a message read after the search belongs to this lookup and not to an earlier
    // one.
    db_header_error() = nullptr;

    if (form == 0 && mode == TOK_FUNCTION)
        s_warning(ev, "%s(...., mode = \"function\") is obsolete: %sFunction() is safer and more general", routine,
                  routine);
    // The object as the form finds it; with what 0 only its header is read.
    auto search = [&](long what) -> s_object * {
        s_object *found = nullptr;
        if (form == 0) {
            if (is_reserved_name(text)) {
                found = cons_object(text, ev);
            } else {
                // Frames are asked only for ordinary data, meta code 0; other codes go straight to
                // the databases.
                if (meta == 0 && frame >= 1) {
                    bool inherits = nargs >= 3 && a[2]->length > 0 && logical_value(a[2], call, ev);
                    found = lookup_in_frame(name, frame, !exists, ev);
                    // With inherits, the parents are tried in turn, stopping short of frame 1,
                    // which has its own lookup afterwards. From frame 5 with parent 3, whose
                    // parent is 1, the order is 5, 3, 1, and frame 1 is asked once.
                    for (long f = frame; !found && inherits && f > 1;) {
                        f = frame_parent(f, ev);
                        if (f <= 1) break;
                        found = lookup_in_frame(name, f, !exists, ev);
                    }
                    if (!found && frame != 1) found = lookup_in_frame(name, 1, !exists, ev);
                }
                // The session's database comes after the frames and before the search list, so it
                // hides equal names there. Only codes 0 and 1 have a session database.
                if (!found && (meta == 0 || meta == 1)) {
                    long db = meta ? ev->session_meta_db : ev->session_db;
                    found = read_data_ex(text, 0, what, 1, db, static_cast<int>(meta), nullptr, ev, 0, 0);
                }
                if (!found)
                    found = read_data(text, keep, what, frame > 0 ? frame : 1, DB_SEARCH_LIST, static_cast<int>(meta),
                                      nullptr, ev, 1);
            }
        } else if (form == 1) {
            if (nargs < 3) s_error(ev, "Missing the \"where\" argument to .Internal");
            db_list_lock lock(ev);
            long db = database_position(a[2], exists ? 2 : 0, static_cast<int>(meta), ev) - 1;
            if (db >= -1) {
                found = read_data_ex(text, keep, what, frame > 0 ? frame : 1, db, static_cast<int>(meta), nullptr, ev, 0, 1);
                db_record *r = db_at(db);
                // What comes from a temporary database is answered as a copy instead of the
                // database's own object. The void object and missing values are passed through
                // uncopied.
                if (found && r && (r->purpose == DB_TEMPORARY || r->temporary) && found != S_void &&
                    found->mode != TOK_MISSING)
                    found = copy_data(found, nullptr, ev);
            } else if (!exists && meta == 0) {
                s_error(ev, "the database is not in the search list");
            }
        } else {
            if (nargs < 3) s_error(ev, "Missing the \"frame\" argument to .Internal");
            long f = long_value(a[2], call, ev);
            if (f > frames_in_use(ev)) s_error(ev, "Invalid frame number, %ld", f);
            if (f > 0) {
                // This form looks up with evaluate set even for exists, unlike the search form,
                // which passes !exists.
                found = lookup_in_frame(name, f, true, ev);
            } else if (f < 0) {
                // A negative number stands for a database's storage frame; one that maps to no
                // database leaves found null, which ends as FALSE or as the not-found error.
                long db = db_index_of_storage_frame(f);
                if (db != DB_NONE) found = read_data_ex(text, 0, what, 1, db, 0, nullptr, ev, 0, 0);
            } else {
                if (meta != 0 && meta != 1) s_error(ev, "Invalid code for frame 0's meta-data: %d", static_cast<int>(meta));
                long db = meta ? ev->session_meta_db : ev->session_db;
                found = read_data_ex(text, 0, what, 1, db, static_cast<int>(meta), nullptr, ev, 0, 0);
            }
        }
        return found;
    };
    // exists needs no value, so the header is enough; get reads the object itself.
    s_object *found = search(exists ? 0 : 1);
    // A structure's mode is that of its data part, which a header alone
    // does not hold: it is read whole to be asked.
    if (found && mode != S_MODE_ANY && found->mode == S_MODE_STRUCTURE && (found->length < 1 || !found->value.Ptr))
        found = search(1);
    if (found && !mode_matches(found, mode, ev)) found = nullptr;
    // exists answers before the header message is looked at, so a noted message is neither warned
    // about nor raised.
    if (exists) return found ? blt_in_TRUE : blt_in_FALSE;
    const char *message = db_header_error();
    if (found) {
        if (message) s_warning(ev, "Object \"%s\" : %s", text, message);
        return found;
    }
    // The most specific explanation is tried first: the noted header message, then the mode, then
    // the bare name. The function has no return after this, so it relies on s_error not coming
    // back.
    if (message) s_error(ev, "Object \"%s\": %s", text, message);
    if (mode != S_MODE_ANY) s_error(ev, "Object \"%s\" of mode %s not found", text, mode_text);
    s_error(ev, "Object \"%s\" not found", text);
}

// Only headers are read, so large objects cost no more than small ones. Without a usable where,
// each name is sought in the session's database and then the search list; frames are not searched
// for bindings. A name that is not found, or has no class name, gives "<NA>" in its place, so the
// answer is as long as names.
s_object *s_get_object_class(s_object *names, s_object *where, s_object *meta) {
    evaluator_record *ev = S_evaluator;
    s_object *texts = coevec(names, S_MODE_CHAR, 0, 0, ev);
    long m = meta && meta->length > 0 ? long_value(meta, nullptr, ev) : 0;
    long frame = calling_frame(ev);
    if (frame < 1) frame = 1;
    ensure_db_table(ev);
    s_object *result = alcvec(S_MODE_CHAR, texts->length, ev);
    bool by_search = !where || where->mode == S_MODE_NULL || where->Class == s_NULL_class();
    long db = DB_NONE;
    // The place is resolved once for all names, and the list lock is released at the end of this
    // block, before the headers are read.
    if (!by_search) {
        db_list_lock lock(ev);
        db = database_position(where, 0, static_cast<int>(m), ev) - 1;
    }
    for (long i = 0; i < texts->length; i++) {
        const char *text = texts->value.String[i];
        s_object *header = nullptr;
        if (by_search) {
            if (m == 0 || m == 1)
                header = read_data_ex(text, 0, 0, frame, m ? ev->session_meta_db : ev->session_db, static_cast<int>(m),
                                      nullptr, ev, 0, 0);
            if (!header) header = read_data(text, 0, 0, frame, DB_SEARCH_LIST, static_cast<int>(m), nullptr, ev, 1);
        } else if (db >= -1) {
            header = read_data_ex(text, 0, 0, frame, db, static_cast<int>(m), nullptr, ev, 1, 1);
        }
        const char *cls = header && header->Class && header->Class->name ? header->Class->name : "<NA>";
        result->value.String[i] = c_s_cpy(cls, ev);
    }
    return result;
}

// Pending data is flushed first, even when no database is named. Internal index 0 only marks
// records for a later synchronization, while any other index reads the names again at once.
s_object *S_sync(s_object *call, s_object *args, evaluator_record *ev) {
    flush_data(0, ev);
    if (db_st().sync_unhashed) s_unhashed_removeAll();
    long nargs = args ? args->length : 0;
    if (nargs < 1 || args->value.tree[0]->length == 0) return blt_in_NULL;
    s_object *which = args->value.tree[0];
    long n = which->length;
    s_object *codes = nargs >= 2 ? coevec(args->value.tree[1], S_MODE_INT, 0, 63, ev) : nullptr;
    // Codes count only when there is one per database; a vector of another length is ignored as a
    // whole, not recycled.
    if (codes && codes->length != n) codes = nullptr;
    long index = ev->internal_index;
    for (long i = 0; i < n; i++) {
        long code = 0;
        if (codes) {
            code = codes->value.Long[i];
            // Tested before the list of allowed codes so that a missing value gets its own
            // message.
            if (code == static_cast<int32_t>(S_NA_WORD)) s_error(ev, "missing value where meta-data code expected");
            if (code != 0 && code != 1 && code != 3 && code != 4) s_error(ev, "bad code (%ld) for meta-data type", code);
        }
        if (index == 1 && code != 0 && code != 3 && code != 4)
            s_error(ev, "Cannot synchronizeData a non-regular database");
        // search_position takes an object, so each element is wrapped in a vector of length 1,
        // keeping text as text and coercing the rest to integer.
        s_object *element;
        if (which->mode == S_MODE_CHAR) {
            element = alcvec(S_MODE_CHAR, 1, ev);
            element->value.String[0] = which->value.String[i];
        } else {
            element = alcvec(S_MODE_INT, 1, ev);
            s_object *as_int = coevec(which, S_MODE_INT, 0, 63, ev);
            element->value.Long[0] = as_int->value.Long[i];
        }
        long position = search_position(element, 0, ev);
        if (position == DB_NONE) s_error(ev, "No such database on search list");
        if (position < 1 || position > ev->n_search)
            s_error(ev, "Invalid argument (%ld) must be between 1 and %ld", position, ev->n_search);
        long regular = search_regular_db(position - 1, ev);
        long meta_db = search_meta_db(position - 1, ev);
        if (codes) {
            // Code 1 picks the position's meta database; codes 0, 3 and 4 share the regular one. A
            // position lacking the chosen database is passed over without an error.
            long db = code == 1 ? meta_db : regular;
            db_record *r = db_at(db);
            if (!r) continue;
            if (index == 0)
                r->synchronize = 1;
            else
                synchronize_directory(db, ev);
        } else if (index == 0) {
            // Without codes, marking covers both databases of the position, whereas the immediate
            // form below reads only the regular one.
            if (db_record *r = db_at(regular)) r->synchronize = 1;
            if (db_record *r = db_at(meta_db)) r->synchronize = 1;
        } else {
            synchronize_directory(regular, ev);
        }
    }
    (void)call;
    return blt_in_NULL;
}

// The argument carries the new setting in and the old one out; a negative value only queries. With
// the setting at 1, passing 0 stores 0, leaves 1 in the argument and returns 1. A null pointer
// also only queries.
int s_set_sync_call_s_unhashed_removeAll(int32_t *value) {
    int old = db_st().sync_unhashed;
    if (value) {
        if (*value >= 0) db_st().sync_unhashed = *value;
        *value = old;
    }
    return old;
}

// Valid indices run from -1 to one less than the slot count. The message adds 1, so these appear
// as 0 up to the slot count. A database without a record or a name table passes unchecked.
void db_check(long db_index, evaluator_record *ev) {
    if (db_index < -1 || db_index >= db_slot_count())
        s_error(ev, "invalid index for database checking (%d); should be be between 0 and %ld",
                static_cast<int>(db_index + 1), db_slot_count());
    if (db_record *r = db_at(db_index); r && r->table) check_name_table(r->table, ev);
}

void check_all_db(evaluator_record *ev) {
    for (long db = 0; db < db_slot_count(); db++) db_check(db, ev);
}
