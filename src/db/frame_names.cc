// Name lookup and assignment in frames.  A frame is a frame object (a list
// of slot headers) and a name table from each interned name to its 1-based
// slot.  Assignment copies the value's header into the frame's own slot
// header and keeps the reference counts of the values; the reserved names,
// .Random.seed and .Options are handled on the way.
#include "db/frame_names.h"

#include <cstring>

#include "storage/storage.h"
#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "db/dbread.h"
#include "db/db_state.h"
#include "db/dbtable.h"
#include "db/get_exists.h"
#include "db/listing.h"
#include "db/namelists.h"
#include "language/language.h"
#include "storage/storage_types.h"

// The frame markers belong to the evaluator's start-up; frame_unset_marker
// makes the unset marker on first use when start-up has not.
s_object *Random_seed_name = nullptr;
random_seed_hook s_random_seed_hook = nullptr;

namespace {

// The special names handled in compiled code, by index.
struct special_name {
    const char *text;
    int temporary_ok;  // may be assigned temporarily inside a function frame
};
constexpr special_name C_specials[] = {{".Random.seed", 1}, {".Options", 1}};
constexpr int n_specials = sizeof C_specials / sizeof C_specials[0];

constexpr long OBJ_HEADER_BYTES = 40;  // the header as obj_size counts it
constexpr long MAX_SPECIALS = 2;       // special names per frame

// A slot of a frame object, or null when the frame has none there.
s_object *slot_of(s_object *fo, long position) {
    return position >= 1 && position <= fo->length ? fo->value.tree[position - 1] : nullptr;
}


bool same_values(const s_object *old, const s_object *value) {
    return old->value.Ptr == value->value.Ptr && old->length >= 1 && old->mode != TOK_NAME;
}

// Number of leading slots of a frame that are its matched arguments.
long argument_slots(long frame, evaluator_record *ev) {
    s_object *slots = ev->arg_slots;
    if (!slots || slots->mode != S_MODE_INT || frame < 1 || frame > slots->length) return 0;
    return slots->value.Long[frame - 1];
}

}  // namespace

void lengthen_frame(long frame, s_object *fo, long n, evaluator_record *ev) {
    long old = fo->length;
    if (n <= old) return;
    // Within the block's room a list whose block is its own (counted once
    // or not at all) is lengthened in place, as append_data would; so is
    // the permanent block of an open evaluation frame, the one pooled for
    // its number, the frame's alone.  Anything else goes to append_data,
    // which grows the room by more than one slot at a time.
    bool in_place = false;
    if (n <= fo->nalloc && fo->mode == S_MODE_LIST && fo->value.Ptr) {
        S_arena *a = storage_arena_of(fo->value.Ptr);
        long count = a && a->Type == ARENA_TYPE ? a->refCount : 0;
        bool pooled = count == -1 && frame >= 2 && frame <= frames_in_use(ev) && fo == frame_object_of(frame, ev);
        in_place = count == 0 || count == 1 || pooled;
    }
    if (in_place)
        fo->length = static_cast<int32_t>(n);
    else
        append_data(fo, old, n - old, nullptr, ev);
    s_object *marker = unset_variable() ? unset_variable() : frame_unset_marker();
    for (long i = old; i < n; i++) fo->value.tree[i] = marker;
}

// ---- markers and reserved names --------------------------------------------------

s_object *frame_unset_marker() {
    evaluator_record *ev = S_evaluator;
    if (!unset_variable() && ev && storage_initialised()) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        unset_marker(ev);
    }
    return unset_variable();
}

int is_reserved_name(const char *text) {
    if (!text || static_cast<unsigned char>(text[0]) > 'Z') return 0;
    static const char *const reserved[] = {"T", "TRUE", "F", "FALSE", "NA", "NULL", "NaN", "Inf"};
    for (const char *r : reserved)
        if (std::strcmp(text, r) == 0) return 1;
    return 0;
}

// ---- lookup ----------------------------------------------------------------------------

s_object *get_data(s_object *name, evaluator_record *ev) { return find_data(name, 1, 1, ev); }

s_object *find_data(s_object *name, long what, int search_local, evaluator_record *ev) {
    if (!name) return nullptr;
    if (search_local) {
        s_object *local = nullptr;
        if (ev->cur_frame >= 1 && ev->cur_frame <= frames_in_use(ev))
            local = upcalls().find_local(name, nullptr, ev);
        if (local) return local;
    }
    if (ev->running) {
        s_object *top = frame_active(1, ev) ? upcalls().find_in_frame(name, 1, ev) : nullptr;
        if (top) return top;
        if (s_object *session = db_table_lookup(name, ev->session_db, ev)) return session;
    }
    long frame = ev->cur_frame < 1 ? 1 : ev->cur_frame;
    // The search along the list starts at the session database; an idle
    // evaluator has none to search.
    struct hidden_session {
        evaluator_record *ev;
        long saved;
        ~hidden_session() { ev->session_db = saved; }
    } hide{ev, ev->session_db};
    if (!ev->running) ev->session_db = DB_NONE;
    return read_data(name->value.Char, 1, what, frame, -2, 0, nullptr, ev, 1);
}

s_object *find_in_search_db(const char *name, long position, evaluator_record *ev) {
    long db_index;
    if (position == -1)
        db_index = ev->session_db;
    else if (position >= 0 && position < ev->n_search && ev->db_index)
        db_index = ev->db_index[position];
    else
        return nullptr;
    return read_data(name, 0, 1, ev->alloc_frame, db_index, 0, nullptr, ev, 0);
}

// ---- assignment -------------------------------------------------------------------------

s_object *bind_slot(s_object *fo, long position, s_object *value, s_object *old,
                    evaluator_record *ev) {
    // A value held in its header's own slot (a list's small element) is
    // bound as a value of its own: the slot header gets a block of the
    // frame holding the value, counted by the binding, so that what is
    // written through the name (compiled code under COPY=F, say) stays the
    // name's, and the element keeps the counts it had.
    const bool own_copy = has_slot_value(value);
    if (!own_copy) count_binding(fo, value, ev);
    s_object *slot;
    if (!old) {
        slot = header_to_overwrite(ev);  // *slot = *value below
        fo->value.tree[position - 1] = slot;
    } else {
        if (mode_has_block(old->mode)) decr_in_frame(old, mode_is_recursive(old->mode) ? 1 : 0, fo, ev);
        slot = old;
    }
    copy_header(slot, value);
    if (own_copy) {
        slot_count(slot) = 0;
        slot_mark(slot) = 0;
        slot->frame = nullptr;
        give_values_block(slot, ev);
        count_binding(fo, slot, ev);
    }
    return mark_slot(slot, fo);
}

s_object *set_in_frame(long frame, s_object *value, s_object *name, evaluator_record *ev) {
    const char *text = name->value.Char;
    if (missing_arg() && value == missing_arg())
        s_error(ev, "argument \"%s\" is missing with no default", text);
    // The common binding on the call road: a slot still unset (an argument
    // or default being forced, a first assignment) of the current function
    // frame, which allocates in itself, for a name no special handling
    // concerns.  What the general road below does in that case.
    if (frame >= 2 && frame == ev->cur_frame && frame == ev->alloc_frame && text[0] != '.' &&
        unset_variable() && !check_option_on(ev)) {
        s_object *fo = ev->cur_frame_obj;
        name_table *table = frame_names(frame, ev);
        if (table && fo == frame_object_of(frame, ev)) {
            int32_t probe = -1;
            long position = name_lookup(name, table, &probe);
            if (binds_in_place(frame, fo, position, ev)) return bind_slot(fo, position, value, nullptr, ev);
            // A first assignment of a local: entered once, at the slot the
            // look-up found, and bound in a slot of its own.
            if (position <= 0 && probe >= 0 && !is_reserved_name(text)) {
                position = table->count + 1;
                name_enter(make_name(text, ev), table, probe, position, ev);
                lengthen_frame(frame, fo, position, ev);
                return bind_slot(fo, position, value, nullptr, ev);
            }
        }
    }
    scoped_alloc_frame in_frame(frame, ev);
    // An evaluation frame in use is read straight from the frame lists (the
    // storage layer's answers for it are the same); other frames ask it.
    bool in_use = frame >= 1 && frame <= frames_in_use(ev);
    s_object *fo = in_use ? frame_object_of(frame, ev) : get_frame_pointer(frame, ev);
    if (!fo || fo == blt_in_NULL)
        s_error(ev, "internal error: no frame object for assignment in frame %ld", frame);
    name_table *table = in_use ? frame_names(frame, ev) : frame_table(frame, ev);
    if (!table) table = make_frame_table(frame, ev);
    if (frame < 2) note_shared_names_change();  // cached function look-ups see frame 1

    int32_t probe = -1;
    long position = name_lookup(name, table, &probe);
    s_object *old = nullptr;
    if (position <= 0) {
        if (is_reserved_name(text))
            s_error(ev, "The name \"%s\" is reserved -- assignments to it are not allowed", text);
        name = make_name(text, ev);
        position = table->count + 1;
        name_enter(name, table, probe, position, ev);
        lengthen_frame(frame, fo, position, ev);
    } else if (position > fo->length) {
        lengthen_frame(frame, fo, position, ev);
    } else {
        old = fo->value.tree[position - 1];
        if (fo->Class == s_replace_class() && position == 1 && old != value &&
            !same_values(old, value)) {
            // The object being replaced is rebound: the frame stops being a
            // replacement frame.
            *old = *S_void;
            fo->Class = s_list_class();
        }
        if (old == (unset_variable() ? unset_variable() : frame_unset_marker())) old = nullptr;
    }

    if (old == value) {
        if (get_ref_count(old, ev) == 0) incr_ref_count(old, 1, fo, ev);
        old->frame = fo;
    } else if (old && same_values(old, value)) {
        s_object *own = old->frame;
        copy_header(old, value);
        old->Type = S_TYPE_REFERENCE;
        if (own != value->frame) old->frame = own;
    } else {
        if (s_check_on(ev) && frame >= 2 && value->frame && value->frame != ev->cur_frame_obj) {
            long from = which_frame(value->frame, 0, ev);
            bool allowed =
                ok_frame(value, frame, ev) || from == frame;
            if (!allowed)
                s_warning(ev, "unsafe foreign object from frame %ld assigned to \"%s\" in frame %ld",
                          from, text, frame);
        }
        old = bind_slot(fo, position, value, old, ev);
        if (text[0] == '.') check_assign(frame, name, old, ev);
    }
    if (s_check_on(ev)) {
        if (frame >= 1) check_frame(frame, "after assignment in set_in_frame", ev);
        check_all_db(ev);
    }
    return old;
}

int S_remove_from_frame(long frame, s_object *name, evaluator_record *ev) {
    const char *text = name->value.Char;
    if (frame < 1) s_error(ev, "f must be positive in remove_from_frame(%ld,%s)\n", frame, text);
    scoped_alloc_frame in_frame(frame, ev);
    name_table *table = frame_table(frame, ev);
    long position = table ? name_lookup(name, table, nullptr) : 0;
    if (position <= 0) {
        s_warning(ev, "Object \"%s\" not found on frame for removal", text);
        return 0;
    }
    if (position <= argument_slots(frame, ev))
        s_error(ev, "can't remove an argument (%s) from the frame of a function", text);
    s_object *fo = get_frame_pointer(frame, ev);
    s_object *old = slot_of(fo, position);
    // A name removed before has nothing left to release.
    if (!old || old == frame_unset_marker()) return 0;
    fo->value.tree[position - 1] = frame_unset_marker();
    if (frame < 2) note_shared_names_change();
    decr_ref_count(old, 1, fo, ev);
    return 1;
}

s_object *set_data(s_object *frame_object, s_object *value, const char *name) {
    evaluator_record *ev = S_evaluator;
    if (!name && value) name = value->name;
    long frame = which_frame(frame_object, 0, ev);
    if (s_check_on(ev)) {
        Sanity(frame_object, "frame for assignment", ev);
        if (Data_mode(frame_object, ev) != S_MODE_LIST)
            s_error(ev, "%s",
                    encs1("System error: assignment frame for \"%s\" not a list", name ? name : "",
                          ev));
        bool known = frame != NO_FRAME_OBJECT && frame != UNKNOWN_FRAME_OBJECT;
        if (name_table *table = known ? frame_table(frame, ev) : nullptr)
            check_name_table(table, ev);
    }
    if (!name || !*name) s_error(ev, "Illegal to assign to null name");
    return set_in_frame(frame, value, make_name(name, ev), ev);
}

// ---- special names -----------------------------------------------------------------------

void init_C_specials(evaluator_record *ev) {
    Random_seed_name = make_name(C_specials[0].text, ev);
    db_st().options_name = make_name(C_specials[1].text, ev);
}

int find_sp_index(s_object *name) {
    if (!name) return -1;
    const char *text = name->value.Char;
    for (int i = 0; i < n_specials; i++) {
        s_object *interned = i == 0 ? Random_seed_name : db_st().options_name;
        if (name == interned || (text && std::strcmp(text, C_specials[i].text) == 0)) return i;
    }
    return -1;
}

int temp_C_assign(s_object *name) {
    int i = find_sp_index(name);
    return i >= 0 ? C_specials[i].temporary_ok : 0;
}

int check_assign(long frame, s_object *name, s_object *value, evaluator_record *ev) {
    int i = find_sp_index(name);
    if (i < 0) return 0;
    if (frame >= 2 && !C_specials[i].temporary_ok) {
        s_warning(ev, "temporary assignments of \"%s\" not meaningful", C_specials[i].text);
        return 0;
    }
    if (i == 0 && value && !is_null_value(value)) {
        s_object *seed = coevec(value, S_MODE_INT, 1, 1, ev);
        if (s_random_seed_hook) s_random_seed_hook(seed->value.Long, seed->length, ev);
        note_special_assign(frame, C_specials[0].text, ev);
    }
    return 0;
}

void note_special_assign(long frame, const char *name_text, evaluator_record *ev) {
    if (frame < 1) frame = 1;
    s_object *lists = ev->special_names;
    // Without evaluation frames there is no frame whose end restores it.
    if (!lists || !is_recursive(lists) || frame > lists->length) return;
    s_object *list = lists->value.tree[frame - 1];
    if (!list || list->mode != S_MODE_CHAR) {
        scoped_alloc_frame in_constants(CONSTANT_FRAME, ev);
        list = alcvec(S_MODE_CHAR, MAX_SPECIALS, ev);
        list->length = 0;
        lists->value.tree[frame - 1] = list;
    }
    for (long i = 0; i < list->length; i++)
        if (std::strcmp(list->value.String[i], name_text) == 0) return;
    if (list->length >= MAX_SPECIALS) s_error(ev, "Internal error: too many special names");
    if (S_is_env_removable_char()) S_set_arena_why(list, WHY_ATOMIC, ev);
    list->value.String[list->length] = make_name(name_text, ev)->value.Char;
    list->length++;
}

// ---- sizes -------------------------------------------------------------------------------

long obj_size(const s_object *object) {
    if (!object) return 0;
    long size = OBJ_HEADER_BYTES;
    if (object->name) size += static_cast<long>(std::strlen(object->name)) + 1;
    if (object->length < 1) return size;
    long n = object->length;
    switch (object->mode) {
    case TOK_NAME:
        return size + (object->value.Char ? static_cast<long>(std::strlen(object->value.Char)) : 0) + 1;
    case S_MODE_LGL:
    case S_MODE_INT:
    case S_MODE_REAL:
        return size + 4 * n;
    case S_MODE_DOUBLE:
        return size + 8 * n;
    case S_MODE_COMPLEX:
        return size + 16 * n;
    case S_MODE_CHAR:
        size += 4 * n;
        for (long i = 0; i < n; i++) {
            const char *s = object->value.String[i];
            size += (s ? static_cast<long>(std::strlen(s)) : 0) + 1;
        }
        return size;
    default:
        break;
    }
    size += 4 * n;
    bool recursive = object->mode == S_MODE_LIST || object->mode == S_MODE_STRUCTURE ||
                     (object->mode > TOK_NAME && object->mode <= TOK_LAST &&
                      !is_leaf_language_mode(object->mode));
    if (recursive && object->value.tree)
        for (long i = 0; i < n; i++) size += obj_size(object->value.tree[i]);
    return size;
}

s_object *S_obj_size(s_object *, s_object *args, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_INT, 1, ev);
    long size = args && args->length >= 1 ? obj_size(args->value.tree[0]) : 0;
    v->value.Long[0] = size > 2147483647L ? static_cast<int32_t>(S_NA_WORD)
                                          : static_cast<int32_t>(size);
    return v;
}

// ---- system objects and the end of a task -------------------------------------------------

s_object *S_get_system_object(s_object *call, s_object *args) {
    evaluator_record *ev = S_evaluator;
    s_object *what = args && args->length >= 1 ? args->value.tree[0] : nullptr;
    if (!what || what->length != 1)
        s_error_call(call, ev, "Must be one object name given to S_get_system_object");
    const char *name = string_value(what, ev);
    s_object *found = read_data(name, 0, 1, ev->alloc_frame, -4, 0, nullptr, ev, 0);
    if (found) return found;
    s_object *message = alcvec(S_MODE_CHAR, 1, ev);
    message->value.String[0] = encs1("%s not found", name, ev);
    s_object *quiet = args->length >= 2 ? args->value.tree[1] : nullptr;
    if (quiet && !is_null_value(quiet) && quiet->length > 0 && logical_value(quiet, call, ev))
        return message;
    s_error(ev, "%s", message->value.String[0]);
}

void flush_data(long discard, evaluator_record *ev) { commit_assigns(discard, ev); }

// ---- hooks of the database layer ------------------------------------------------------------
// read_data and db_table_lookup are the database layer's entries into the
// name tables of databases (db/dbread.cc, db/dbtable.h); db_put_data and
// commit_assigns are defined with the other stores in db/commit.cc.

s_object *read_data(const char *name, int keep, long what, long frame, long db_index, int meta,
                    long *where, evaluator_record *ev, int lock) {
    return read_data_ex(name, keep, what, frame, db_index, meta, where, ev, lock, 1);
}

s_object *db_table_lookup(s_object *name, long db_index, evaluator_record *ev) {
    db_record *r = db_at(db_index);
    if (!r || !r->table || !name) return nullptr;
    long value = name_lookup(make_name(name->value.Char, ev), r->table, nullptr);
    if (!value) return nullptr;
    if (is_placeholder(reinterpret_cast<void *>(value)))
        s_error(ev, "internal error: invalid use of db_table_lookup on non-table");
    return reinterpret_cast<s_object *>(value);
}

// ---- frames as tables and objects ------------------------------------------------------

namespace {

// The frame object, ignored when it has no element vector.
s_object *frame_list(long frame, evaluator_record *ev) {
    s_object *fo = get_frame_pointer(frame, ev);
    if (!fo || !mode_is_recursive(fo->mode) || !fo->value.tree) return nullptr;
    return fo;
}

}  // namespace

name_table *make_frame_table(long frame, evaluator_record *ev) {
    frame_table(frame, ev);  // raises for an invalid frame number
    name_table **slot = frame_table_slot(frame, ev);
    if (!slot) s_error(ev, "%ld is not a valid allocation frame number", frame);
    scoped_alloc_frame in(frame, ev);
    name_table *table = list_name_table(get_frame_pointer(frame, ev), ev);
    *slot = table;
    return table;
}

int ok_frame(s_object *object, long f, evaluator_record *ev) {
    if (f < 0) return get_ref_count(object, ev) == -1;
    long of = object && object->frame ? which_frame(object->frame, 0, ev) : UNKNOWN_FRAME_OBJECT;
    if (of == NO_FRAME_OBJECT || of == UNKNOWN_FRAME_OBJECT) of = get_storage_frame(object, ev);
    if (of < 2) return 1;
    if (of >= f) return 0;
    s_object *class_name = dot_class_name(ev);
    long g = f;
    for (long steps = 0; steps <= frames_in_use(ev); steps++) {
        if (g == of) return 1;
        if (g < 2) return 0;
        if (frame_lookup(class_name, g, ev)) return 1;
        long p = frame_parent(g, ev);
        if (p >= g || p < 1) return 0;
        g = p;
    }
    return 0;
}

s_object *frame_lookup(s_object *name, long frame, evaluator_record *ev) {
    name_table *table = frame_table(frame, ev);
    if (!table) return nullptr;
    long position = name_lookup(name, table, nullptr);
    s_object *fo = frame_list(frame, ev);
    if (position <= 0 || !fo || position > fo->length) return nullptr;
    s_object *element = fo->value.tree[position - 1];
    if (element == frame_unset_marker()) return nullptr;
    return element;
}

s_object *s_table_to_object(name_table *table, int names_only, s_object *frame_obj,
                            evaluator_record *ev) {
    int32_t count = table ? table->count : 0;
    if (count <= 0) return alcvec(names_only ? S_MODE_CHAR : S_MODE_LIST, 0, ev);
    s_object *result = alcvec(names_only ? S_MODE_CHAR : S_MODE_LIST, count, ev);
    long stored = 0;
    int32_t pos = 0;
    for (long done = 0; done < count; done++) {
        s_object *name = nullptr;
        long value = 0;
        if (!name_table_walk(table, &pos, &name, &value, ev))
            s_error(ev, "internal botch: name_table_walk terminated early (%ld of %ld done)", done,
                    static_cast<long>(count));
        s_object *obj;
        if (frame_obj) {
            if (value < 1 || value > frame_obj->length) continue;
            obj = frame_obj->value.tree[value - 1];
        } else {
            obj = reinterpret_cast<s_object *>(value);
        }
        if (!obj || obj == frame_unset_marker() || std::strcmp(name->value.Char, ".Frame.attrs") == 0)
            continue;
        if (names_only) {
            result->value.String[stored++] = name->value.Char;
        } else {
            s_object *header = s_header_for_object(obj, nullptr, ev);
            header->name = name->value.Char;
            result->value.tree[stored++] = header;
        }
    }
    result->length = static_cast<int32_t>(stored);
    return result;
}

s_object *frame_object(long frame, int names_only, evaluator_record *ev) {
    s_object *fo = frame_list(frame, ev);
    name_table *table = frame_table(frame, ev);
    if (!table) {
        if (!fo || fo->length == 0) return blt_in_NULL;
        table = make_frame_table(frame, ev);
    }
    return s_table_to_object(table, names_only, fo, ev);
}

s_object *s_c_frame_names(s_object *frame, s_object *code) {
    evaluator_record *ev = S_evaluator;
    long f = long_value(frame, nullptr, ev);
    if (f == 0) {
        long c = long_value(code, nullptr, ev);
        if (c == 0) return db_names(ev->session_db, ev);
        if (c == 1) return db_names(ev->session_meta_db, ev);
        if (c == 2) s_error(ev, "No help meta-data in frame 0");
        s_error(ev, "Invalid code for frame 0's meta-data: %ld", c);
    }
    return frame_object(f, 1, ev);
}
