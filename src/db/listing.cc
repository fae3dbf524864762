// Listing databases and their contents: S_dictionary and its codes, the
// object names of a database (its __Objects names first, then its name
// table), names masked between search positions, counts and purposes for
// the front end, the object files of a directory, and moving a database to
// another search position.
#include "db/listing.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/attach.h"
#include "db/commit.h"
#include "db/dbread.h"
#include "db/dbtable.h"
#include "db/filenames.h"
#include "db/notify.h"
#include "db/objects_index.h"
#include "db/search.h"
#include "io/io.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace {

// Answers questions about attached databases: their names, types, status, attributes and contents,
// which names hide others, and what a directory holds. S_dictionary dispatches on the internal
// index, turns its first or second argument into a database index and tests it with valid_db
// before using the record. Names come from db_names, which joins the objects index with the name
// table, and S_masked compares such a list with the databases at other positions. Database indices
// and search positions inside the code count from 0, with -1 a further accepted value, while
// callers pass positions from 1, or 0 for the session.
s_object *one_string(const char *text, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, 1, ev);
    v->value.String[0] = c_s_cpy(text ? text : "", ev);
    return v;
}

// Index -1 lies within the range here, but it still needs a record in use. Codes that go on to use
// db_at(db) without a test of their own depend on this check.
bool valid_db(long db) {
    db_record *r = db_at(db);
    return db >= -1 && db < db_slot_count() && r && r->kind != DB_UNUSED;
}

// True for the class itself and for classes that extend it; a null object, a null class or an
// object without a class gives false.
bool inherits(s_object *x, class_record *cl, evaluator_record *ev) {
    return x && cl && x->Class && (x->Class == cl || class_extends(x->Class, cl, ev));
}

// The pointers are stored as they are, without copying, so the texts must live as long as the
// vector. Callers pass text held by name objects or by the index, not by local strings.
s_object *string_vector(const std::vector<const char *> &texts, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(texts.size()), ev);
    for (size_t i = 0; i < texts.size(); i++) v->value.String[i] = const_cast<char *>(texts[i]);
    return v;
}

// attr(x, which), or with a value attr(x, which) <- value, on a database's
// attached object, by storage's rules.  A name, or a new mode, not of mode
// character is coerced as a vector, and the class system does what the
// rules leave to it; the levels of a "string" object, which only the
// string class above reaches, are none for a database.
s_object *attached_attribute(s_object *x, s_object *which, s_object *value, evaluator_record *ev) {
    if (is_absent(x) || is_absent(which)) return blt_in_NULL;
    attribute_need need;
    const char *name = attribute_name(which, nullptr, &need, ev);
    // A null name means that which is not yet usable as text, so it is coerced to a character
    // vector and asked about again.
    if (!name) name = attribute_name(which, coevec(which, S_MODE_CHAR, 0, 1, ev), &need, ev);
    bool setting = !is_absent(value);
    s_object *answer = setting ? set_attribute(x, name, value, &need, ev) : get_attribute(x, name, &need, ev);
    // The rules asked for a character value: the coerced vector is what gets set, but the answer
    // stays the value the caller gave.
    if (need.step == attribute_step::character) {
        set_attribute(x, name, coevec(value, S_MODE_CHAR, 0, 1, ev), &need, ev);
        answer = value;
    }
    if (need.step == attribute_step::string_levels) {
        if (setting) s_error(ev, "The levels of a \"string\" object can't be set as an attribute of a database");
        return blt_in_NULL;
    }
    return finish_attribute(x, answer, need, ev);
}

// An attribute of the database's attached object, or its object names.
s_object *attribute_of(long db, const char *which, evaluator_record *ev) {
    if (!valid_db(db)) return blt_in_NULL;
    // Answered from the database's contents before the attached object is looked at, so names work
    // for a database that has none attached.
    if (std::strcmp(which, "names") == 0) return db_names(db, ev);
    s_object *attached = db_at(db)->attached;
    if (!attached || !inherits(attached, s_structure_class(), ev)) return blt_in_NULL;
    return attached_attribute(attached, one_string(which, ev), nullptr, ev);
}

// Tells an attribute that was found from the several ways of saying nothing, so that a search over
// positions can go on to the next one.
bool real_answer(s_object *x) {
    return x && x != blt_in_NULL && x != S_void && x->mode != TOK_MISSING && x->mode != S_MODE_NULL;
}

// In the database's name table with an object, or on disk, or in its index.
bool holds_name(long db, s_object *name, evaluator_record *ev) {
    db_record *r = db_at(db);
    if (!r) return false;
    long value = r->table ? name_lookup(name, r->table, nullptr) : 0;
    // The table holds either a pointer to the object or a placeholder. A pointer settles the
    // matter without touching the disk.
    if (value && !is_placeholder(reinterpret_cast<void *>(value))) return true;
    // A placeholder only says that the name was known, so the object's file is asked by reading
    // its header. If that fails the answer is false, and the index is not consulted.
    if (value) {
        s_object *header = New_vector(ev);
        header->frame = nullptr;
        return read_object_file(name->value.Char, header, db, 0, ev) != 0;
    }
    return r->objects && object_lookup(name->value.Char, name->nalloc, r->objects, nullptr) != 0;
}

}  // namespace

// ---- names -----------------------------------------------------------------------------

s_object *db_names(long db, evaluator_record *ev) {
    db_record *r = db_at(db);
    // An unused slot gives an empty character vector, not NULL, so callers can loop over the
    // result at once.
    if (!r || r->kind == DB_UNUSED) return alcvec(S_MODE_CHAR, 0, ev);
    std::vector<const char *> names;
    // The two sources are joined without removing duplicates, so a name held in both the index and
    // the table appears twice.
    if (r->objects) {
        s_object *mapped = objects_map_names(r, ev);
        for (long i = 0; i < mapped->length; i++) names.push_back(mapped->value.String[i]);
    }
    if (r->table) {
        // The walk keeps its place in pos, and -1 starts it at the beginning.
        int32_t pos = -1;
        s_object *name = nullptr;
        long value = 0;
        while (name_table_walk(r->table, &pos, &name, &value, ev)) names.push_back(name->value.Char);
    }
    return string_vector(names, ev);
}

s_object *S_db_names(long db) { return db_names(db, S_evaluator); }

s_object *db_objects(s_object *, s_object *args, evaluator_record *ev) {
    // The hundreds of the internal index carry the purpose: 100 gives 1, and anything below 100
    // gives 0.
    long purpose = ev->internal_index / 100;
    s_object *where = args && args->length > 0 ? args->value.tree[0] : blt_in_NULL;
    long db = database_position(where, 0, static_cast<int>(purpose), ev) - 1;
    return db_names(db, ev);
}

// 8 is the answer for an index without a record, and also for negative indices, which are not
// looked up here.
long S_db_purpose(long db) {
    db_record *r = db >= 0 && db < db_slot_count() ? db_at(db) : nullptr;
    return r ? r->purpose : 8;
}

// Purposes 0, 3 and 6 count the regular database of the position and purpose 1 its meta database.
// Anything unknown, out of range or without a name table counts as 0 instead of raising an error.
long S_db_count(long position, long purpose) {
    evaluator_record *ev = S_evaluator;
    // 0 is the session's database, 1 .. n_search the search positions.
    if (position < 0 || position > ev->n_search) return 0;
    long db;
    if (purpose == 0 || purpose == 3 || purpose == 6)
        db = position == 0 ? ev->session_db : search_regular_db(position - 1, ev);
    else if (purpose == 1)
        db = position == 0 ? ev->session_meta_db : search_meta_db(position - 1, ev);
    else
        return 0;
    db_record *r = db_at(db);
    if (!r || !r->table) return 0;
    long count = r->table->count;
    // Names in the objects index are counted only while it is mapped, since the count is read
    // through a pointer.
    if (r->objects && r->objects->map) count += *r->objects->count;
    return count;
}

s_object *s_c_dirnames(const char *directory, int fs_type, evaluator_record *ev) {
    // Trailing separators are stripped but the last character is kept: "data//" becomes "data",
    // while "/" stays the root.
    std::string dir = directory ? directory : "";
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    qv_dir *d = QvOpenDir(dir.c_str());
    if (!d) s_error(ev, "Can't open directory \"%s\"", dir.c_str());
    // Closes the directory when the function is left, so the return below needs no call of its
    // own. It is built only after the open succeeded.
    struct closer {
        qv_dir *d;
        ~closer() { QvCloseDir(d); }
    } close_dir{d};
    if (fs_type == FS_UNKNOWN) fs_type = file_system_type(dir.c_str(), nullptr, ev);
    // Entries are gathered first because the vector needs its length when it is allocated, and are
    // then copied into evaluator storage, since the strings here end with the function.
    std::vector<std::string> names;
    while (const char *entry = QvReadDir(d))
        if (!bad_name(entry, static_cast<long>(std::strlen(entry)), fs_type, ev)) names.emplace_back(entry);
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(names.size()), ev);
    for (size_t i = 0; i < names.size(); i++) v->value.String[i] = c_s_cpy(names[i].c_str(), ev);
    return v;
}

s_object *s_dbobjects_directory(s_object *directory) {
    evaluator_record *ev = S_evaluator;
    // The mode is tested before the length and the first element are used; exactly one directory
    // name is accepted.
    if (!directory || directory->mode != S_MODE_CHAR)
        s_error(ev, "Non-character data passed to db:s_dbobjects_directory() (mode=%s,class=%s)",
                token_name(directory ? directory->mode : 0, ev), class_name_of(directory));
    if (directory->length != 1)
        s_error(ev, "directory argument to db:s_dbobjects_directory() must be of length 1 (not %ld)",
                static_cast<long>(directory->length));
    const char *dir = directory->value.String[0];
    return s_c_dirnames(dir, file_system_type(dir, nullptr, ev), ev);
}

void move_search_position(long from, long to, evaluator_record *ev) {
    // Moving the first database away puts the second in its place as the working database, which
    // must be writable. The test comes before anything is changed, so a refused move leaves the
    // list as it was. With a single position there is nothing to promote.
    if (from == 0 && ev->n_search > 1) {
        db_record *second = db_at(search_regular_db(1, ev));
        if (second && second->status == DB_READ) {
            db_record *moved = db_at(search_regular_db(0, ev));
            s_error(ev,
                    "Cannot move database 1, %s, to position %d since the database in position 2, %s, is read only "
                    "and cannot be the working database.",
                    moved && moved->name ? moved->name : "????", static_cast<int>(to + 1),
                    second->name ? second->name : "");
        }
    }
    // Both databases of the position are noted before the deletion, because afterwards the
    // position no longer leads to them.
    long pair[2] = {search_regular_db(from, ev), search_meta_db(from, ev)};
    // The position's references stay with the databases.
    for (long db : pair)
        if (db_record *r = db_at(db)) r->search_refs--;
    delete_search_index(from, ev);
    // Compared after the deletion, with the count as it then stands; a target equal to the count
    // puts the pair at the end.
    if (to > ev->n_search) to = ev->n_search;
    insert_search_index(to, pair, ev);
}

// ---- S_dictionary ----------------------------------------------------------------------------

s_object *S_dictionary(s_object *call, s_object *args, evaluator_record *ev) {
    // Held for the whole call, so the list does not change between finding a database and using
    // its record.
    db_list_lock lock(ev);
    ensure_db_table(ev);
    long code = ev->internal_index;
    long nargs = args ? args->length : 0;
    s_object **a = nargs ? args->value.tree : nullptr;
    // needed is the least number of arguments; purpose_at is the place of the purpose among them,
    // counted from 1, with 0 for none.
    long needed, purpose_at;
    switch (code) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 7: case 10: needed = 2; purpose_at = 2; break;
    case 2: needed = 3; purpose_at = 3; break;
    case 8: needed = 2; purpose_at = 0; break;
    case 9: needed = 1; purpose_at = 2; break;
    // The value is the last argument, so a purpose can stand third only when there are four:
    // (which, where, value) or (which, where, purpose, value). Code 20 works alike, with its
    // status last.
    case 18: needed = 3; purpose_at = nargs >= 4 ? 3 : 0; break;
    case 20: needed = 2; purpose_at = nargs >= 3 ? 2 : 0; break;
    default: s_error(ev, "internal code %ld invalid for S_dictionary", code);
    }
    if (nargs < needed) s_error(ev, "Got %ld args, needed at least %ld", nargs, needed);
    long purpose = 0;
    // A purpose that is left out or empty counts as 0, the regular database.
    if (purpose_at > 0 && purpose_at <= nargs && a[purpose_at - 1]->length > 0)
        purpose = long_value(a[purpose_at - 1], call, ev);
    if (purpose == 2) s_error(ev, "Invalid database purpose %ld. Help-type databases are not supported in VEXAL.", purpose);
    if (purpose > 8) s_error(ev, "Invalid database purpose %ld", purpose);
    int p = static_cast<int>(purpose);
    // Turns the first argument into a database index; database_position counts from 1. The quiet
    // flag is 1 for codes that deal with a failed lookup themselves and 0 for the others.
    auto lookup = [&](int quiet) { return database_position(a[0], quiet, p, ev) - 1; };
    auto invalid = [&]() { s_error(ev, "can't interpret argument as an attached database"); };

    switch (code) {
    case 0: {
        long db = lookup(1);
        if (!valid_db(db) || !db_at(db)->attached) return blt_in_NULL;
        return db_at(db)->attached;
    }
    case 1: {
        long db = lookup(1);
        if (!valid_db(db)) invalid();
        return one_string(db_type_names[db_at(db)->kind], ev);
    }
    case 2: {
        const char *which = string_value(a[0], ev);
        s_object *where = a[1];
        if (inherits(where, s_integer_class(), ev) || where->mode == S_MODE_INT) {
            // Several positions are tried in the order given and the first real answer wins: with
            // 1 and 3, position 3 is asked only if position 1 has no such attribute. Positions
            // outside 0 to n_search are skipped without an error.
            for (long i = 0; i < where->length; i++) {
                long position = where->value.Long[i];
                if (position < 0 || position > ev->n_search) continue;
                long db = position == 0 ? ev->session_db : search_regular_db(position - 1, ev);
                s_object *answer = attribute_of(db, which, ev);
                if (real_answer(answer)) return answer;
            }
            return blt_in_NULL;
        }
        return attribute_of(database_position(where, 1, p, ev) - 1, which, ev);
    }
    case 3: {
        long db = lookup(0);
        if (!valid_db(db)) invalid();
        long status = db_at(db)->status;
        // Tested before status is used as an index into the table of status names.
        if (status != DB_READ && status != DB_READWRITE && status != DB_MODIFIED)
            s_error(ev, "Status of database %ld is undefined (==%ld)", db + 1, status);
        return one_string(db_status_names[status], ev);
    }
    case 4: {
        long db = lookup(1);
        if (!valid_db(db)) invalid();
        return one_string(db_at(db)->name, ev);
    }
    case 5: {
        // Any purpose other than 1 is looked up as 0. The lookup for meta data is quiet, the
        // regular one is not.
        long db = purpose == 1 ? database_position(a[0], 1, 1, ev) - 1 : database_position(a[0], 0, 0, ev) - 1;
        if (!valid_db(db)) return blt_in_NULL;
        return db_names(db, ev);
    }
    case 6: {
        long position = search_position(a[0], 0, ev);
        s_object *v = alcvec(S_MODE_INT, 1, ev);
        // A database that is not on the search list gives NA, so the answer has length 1 either
        // way.
        v->value.Long[0] = position == DB_NONE ? static_cast<int32_t>(S_NA_WORD) : static_cast<int32_t>(position);
        return v;
    }
    case 7: {
        long db = lookup(1);
        if (!valid_db(db)) return blt_in_NULL;
        return make_attached_object(db, ev);
    }
    case 8: {
        long to = long_value(a[1], call, ev);
        if (to < 1) s_error(ev, "new position in search list must be >= 1: got %ld", to);
        // From here on the target counts from 0 and is held to the last position. With 4
        // positions, a request for 9 becomes 8 and then 3.
        to -= 1;
        if (to >= ev->n_search) to = ev->n_search - 1;
        long from = search_position(a[0], 0, ev);
        // Not on the list yet: the argument may still name an attached database, which is then
        // inserted as a new position with no meta database beside it.
        if (from == DB_NONE || from < 1) {
            long db = database_position(a[0], 0, 0, ev) - 1;
            if (!valid_db(db)) s_error(ev, "this is not a valid database to insert in the search list");
            long pair[2] = {db, DB_NONE};
            insert_search_index(to < 0 ? 0 : to, pair, ev);
        } else if (from - 1 != to) {
            move_search_position(from - 1, to, ev);
            if (notifications_on(ev) && inherits(a[0], s_attached_class(), ev))
                S_SendClientMessageVargs(NOTIFY_ATTACHED, 1, reinterpret_cast<intptr_t>(a[0]));
        }
        return a[0];
    }
    case 9: {
        // Registered before the lookup, so that temporary databases the lookup leaves behind are
        // detached when the current frame ends.
        add_exit(detach_temp_dbs, ev->cur_frame, ev);
        long db = lookup(0);
        db_record *r = db_at(db);
        return valid_db(db) && r->kind == DB_DIRECTORY && r->required ? blt_in_TRUE : blt_in_FALSE;
    }
    case 10: {
        long db = lookup(1);
        if (!valid_db(db) || db_at(db)->kind != DB_DIRECTORY) return blt_in_NULL;
        return one_string(db_at(db)->path, ev);
    }
    case 18: {
        s_object *which = a[0];
        s_object *where = a[1];
        s_object *value = a[nargs - 1];
        long db = database_position(where, 0, p, ev) - 1;
        if (!valid_db(db)) invalid();
        db_record *r = db_at(db);
        // Until the end of this case, allocations go to the database's own frame, so the copies of
        // the name and value belong to it and do not depend on the caller's frame.
        scoped_alloc_frame in_db(r->frame, ev);
        s_object *w = copy_data(which, nullptr, ev);
        s_object *v = copy_data(value, nullptr, ev);
        if (!r->attached) return r->attached;
        // Storage changes nothing bound in a database's frame in place: the
        // attribute is set on a copy, which becomes the database's attached
        // object (the answer, not the value stored).
        s_object *changed = copy_data(r->attached, nullptr, ev);
        attached_attribute(changed, w, v, ev);
        // The copy is made under the database's frame object, and replaces the attached object
        // only once the attribute has been set, so an error on the way leaves the old one in
        // place.
        r->attached = copy_data(changed, r->frame_object, ev);
        return r->attached;
    }
    case 20: {
        s_object *status = coevec(a[nargs - 1], S_MODE_CHAR, 0, 63, ev);
        long db = database_position(a[0], 0, p, ev) - 1;
        if (db < 0 || !valid_db(db) || !db_at(db)->attached) s_error(ev, "invalid database for attribute");
        db_record *r = db_at(db);
        // An empty status is a query: the present status comes back and nothing changes.
        if (status->length == 0 || !status->value.String[0] || !*status->value.String[0])
            return one_string(db_status_names[r->status], ev);
        char *names[1] = {status->value.String[0]};
        int32_t counts[2] = {1, 5};
        // p_match writes the 1-based place of the match, and a value below 1 means there was none.
        // Taking 1 off gives the status code, since the names are stored in the order of the
        // codes: the third name is code 2.
        int32_t result[1] = {0};
        p_match(names, const_cast<char **>(db_status_names), counts, result);
        if (result[0] < 1) s_error(ev, "Invalid status, \"%s\"", status->value.String[0]);
        long code_status = result[0] - 1;
        // Unmodified is a request, not a status to store: it turns a modified database back to
        // read-write and leaves one with any other status as it is.
        if (code_status == DB_UNMODIFIED) {
            if (r->status == DB_MODIFIED) set_db_status(r, DB_READWRITE, ev);
        } else {
            set_db_status(r, code_status, ev);
        }
        return status;
    }
    default:
        s_error(ev, "internal code %ld invalid for S_dictionary", code);
    }
}

// ---- masked names --------------------------------------------------------------------------------

s_object *S_masked(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    if (nargs != 2 && nargs != 3) s_error(ev, ".Internal to S_masked needs 2 or 3 args, got %ld", nargs);
    s_object **a = args->value.tree;
    // Chooses the direction: the databases before this one when true, those after it otherwise.
    bool above = nargs == 3 && a[2]->length > 0 && logical_value(a[2], call, ev);
    long purpose = a[1]->length > 0 ? long_value(a[1], call, ev) : 0;
    s_object *where = a[0];
    long p;
    if (where->mode == S_MODE_DOUBLE || where->mode == S_MODE_INT) {
        // The caller's 0 becomes -1, the session's place, and 1 becomes 0, the first search
        // position.
        p = long_value(where, call, ev) - 1;
        if (p < -1 || p > ev->n_search - 1)
            s_error(ev, "Need a number between -1 and %ld; got %ld", ev->n_search, p);
    } else if (where->mode == S_MODE_CHAR && where->length > 0) {
        p = DB_NONE;
        // The session's place is tried first, then the list from the front, and the first database
        // of that name is taken.
        for (long q = -1; q < ev->n_search && p == DB_NONE; q++) {
            db_record *r = db_at(search_regular_db(q, ev));
            if (r && r->name && std::strcmp(r->name, where->value.String[0]) == 0) p = q;
        }
        if (p == DB_NONE) s_error(ev, "'%s' is not the name of an attached database", where->value.String[0]);
    } else {
        s_error(ev, "first argument should be mode numeric or character, got mode %s", token_name(where->mode, ev));
    }
    if (purpose != 0 && purpose != 1) s_error(ev, "internal errror: bad purpose (%ld)", purpose);
    long db = purpose == 0 ? search_regular_db(p, ev) : search_meta_db(p, ev);
    db_record *r = db_at(db);
    if (!r) s_error(ev, purpose == 0 ? "No such database" : "this database has no __Meta subdirectory");
    s_object *names = db_names(db, ev);
    if (!r->dictionary) {
        if (r->kind == DB_USER)
            s_error(ev, "masked() not implemented for user-defined databases without dictionaries. (Database name: '%s')",
                    r->name);
        s_error(ev, "Only user-defined databases can live without a dictionary. (Database name: '%s')", r->name);
    }
    if (!names || names->mode != S_MODE_CHAR) s_error(ev, "Could not retrieve object names for database '%s'", r->name);
    // With 4 positions and the caller's 2, p is 1: the default compares 2 to 3, and above compares
    // -1 to 0. If nothing lies on that side the range is empty and so is the answer.
    long from = above ? -1 : p + 1;
    long to = above ? p - 1 : ev->n_search - 1;
    // The databases are settled before the names are gone through, so a warning about one without
    // a dictionary comes once and not once per name.
    std::vector<long> compared;
    for (long q = from; q <= to; q++) {
        long d = purpose == 0 ? search_regular_db(q, ev) : search_meta_db(q, ev);
        db_record *x = db_at(d);
        // A position may lack a database of this purpose, such as a regular one with no meta part,
        // and is then skipped.
        if (!x) continue;
        if (!x->dictionary) {
            if (x->kind == DB_USER) {
                s_warning(ev, "Not searching user-defined database '%s': has no dictionary", x->name);
                continue;
            }
            s_error(ev, "Only user-defined databases can live without a dictionary. (Database name: '%s')", x->name);
        }
        compared.push_back(d);
    }
    std::vector<const char *> masked;
    for (long i = 0; i < names->length; i++) {
        s_object *name = make_name(names->value.String[i], ev);
        for (long d : compared) {
            if (holds_name(d, name, ev)) {
                // The list from db_names can hold a name twice, so it is added only if not there
                // yet. One holder is enough, hence the break whichever way this test goes.
                if (std::find_if(masked.begin(), masked.end(),
                                 [&](const char *m) { return std::strcmp(m, name->value.Char) == 0; }) == masked.end())
                    masked.push_back(name->value.Char);
                break;
            }
        }
    }
    // strcoll orders by the current locale, so the order can differ from plain byte order and
    // between sessions.
    if (masked.size() >= 2)
        std::sort(masked.begin(), masked.end(), [](const char *x, const char *y) { return std::strcoll(x, y) < 0; });
    return string_vector(masked, ev);
}

s_object *S_names_in_dir(s_object *call, s_object *args, evaluator_record *ev) {
    long nargs = args ? args->length : 0;
    const char *dir = nargs >= 1 ? string_value(args->value.tree[0], ev) : "";
    const char *folding = nargs >= 2 ? string_value(args->value.tree[1], ev) : "";
    (void)call;
    // A missing or empty directory argument means the current directory.
    std::string path = dir && *dir ? dir : ".";
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    qv_dir *d = QvOpenDir(path.c_str());
    if (!d) s_error(ev, "Can't open directory \"%s\"", path.c_str());
    // Only as many characters as were given are compared, so a shortened word will do: "upper"
    // compares 5 characters and selects upper case. Case does not matter.
    size_t n = std::strlen(folding ? folding : "");
    int mode = 0;  // 0 keep, 1 lower, 2 upper
    if (S_strnicmp(folding, "lowercase", n) == 0)
        mode = 1;
    else if (S_strnicmp(folding, "uppercase", n) == 0)
        mode = 2;
    std::vector<std::string> entries;
    while (const char *e = QvReadDir(d)) {
        // The entries for the directory itself and its parent are dropped; other entries are kept,
        // without the name test that s_c_dirnames applies.
        if (!std::strcmp(e, ".") || !std::strcmp(e, "..")) continue;
        std::string s = e;
        for (char &c : s) {
            // The cast to unsigned char is needed because tolower and toupper are undefined for
            // negative values, which plain char can give for bytes above 127.
            if (mode == 1) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (mode == 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        entries.push_back(s);
    }
    QvCloseDir(d);
    // Allocated once the number of entries is known; the texts are copied because the local
    // strings end with the function.
    s_object *v = alcvec(S_MODE_CHAR, static_cast<long>(entries.size()), ev);
    for (size_t i = 0; i < entries.size(); i++) v->value.String[i] = c_s_cpy(entries[i].c_str(), ev);
    return v;
}
