// Name lookup and assignment in frames: finding the object a name refers to
// (frames, session database, search list), binding values into a frame's
// slots, the reserved names, the special names .Random.seed and .Options,
// removal of names, object sizes, and the hooks of the database layer.
#pragma once

#include <S.h>

#include <cstdint>

#include "core/constants.h"
#include "core/evaluator.h"
#include "storage/headers.h"
#include "storage/names.h"
#include "storage/refcount.h"

struct name_table;

// ---- lookup ----------------------------------------------------------------

// find_data(name, 1, 1): the object an interned name refers to, or null.
s_object *get_data(s_object *name, evaluator_record *ev);
// The current frame (search_local), then while a task runs frame 1 and the
// session database, then the search list.  what: 1 whole object, 0 header
// only, < 0 summary.  Null when not found (never raises).
s_object *find_data(s_object *name, long what, int search_local, evaluator_record *ev);
// The object from one database: 0-based search position, -1 the session database.
s_object *find_in_search_db(const char *name, long position, evaluator_record *ev);

// ---- assignment and removal ------------------------------------------------

// Binds value under the interned name in the frame; returns the slot header.
s_object *set_in_frame(long frame, s_object *value, s_object *name, evaluator_record *ev);
// Lengthens the object fo of frame `frame` to n slots, the new ones unset.
void lengthen_frame(long frame, s_object *fo, long n, evaluator_record *ev);
// The count a binding in frame object fo takes of value.
[[gnu::always_inline]] inline void count_binding(s_object *fo, s_object *value, evaluator_record *ev) {
    if (mode_has_block(value->mode))
        incr_ref_count<true>(value, 1, fo, ev);
    else if (!value->frame)
        value->frame = fo;
}
// The marks of a slot header of fo.
[[gnu::always_inline]] inline s_object *mark_slot(s_object *slot, s_object *fo) {
    slot->name = Empty_name->value.Char;
    slot->Type = S_TYPE_REFERENCE;
    if (!slot->frame) slot->frame = fo;
    return slot;
}
// The last step of set_in_frame: value bound in the slot at the 1-based
// position of frame object fo, reusing the slot header old (null: a new
// header made in the allocation frame); the value's count is kept.
// Returns the slot header.
s_object *bind_slot(s_object *fo, long position, s_object *value, s_object *old,
                    evaluator_record *ev);
// bind_slot of a value whose header is new and held by nothing else (a
// fresh result of the allocation frame, unbound and uncounted): the header
// itself becomes the slot header.
// Inline: it sits on the road of every scalar argument a call binds.
[[gnu::always_inline]] inline s_object *bind_fresh_slot(s_object *fo, long position, s_object *value,
                                                        evaluator_record *ev) {
    count_binding(fo, value, ev);
    fo->value.tree[position - 1] = value;
    return mark_slot(value, fo);
}
// Whether a value for the 1-based slot `position` of frame object fo can be
// bound there with bind_slot, doing what set_in_frame would: fo is the
// current frame's, a function frame allocating in itself, the slot is
// still unset and is not the object of a replacement frame, and no checks
// are on.  (Names beginning with '.' may be special: callers test those.)
inline bool binds_in_place(long frame, const s_object *fo, long position, const evaluator_record *ev) {
    return frame >= 2 && frame == ev->cur_frame && fo == ev->cur_frame_obj && frame == ev->alloc_frame &&
           position >= 1 && position <= fo->length && unset_variable() &&
           fo->value.tree[position - 1] == unset_variable() &&
           !(position == 1 && fo->Class == s_replace_class()) && !check_option_on(ev);
}

extern "C" {
// Unbinds a name in an evaluation frame: 1 when removed, 0 otherwise.
S_EXPORT int S_remove_from_frame(long frame, s_object *name, evaluator_record *ev);
// For compiled code: assigns value into the frame frame_object stands for,
// under name (null: the value's own element name).
S_EXPORT s_object *set_data(s_object *frame_object, s_object *value, const char *name);
// .Internal: obj_size of the first argument as a one-element integer vector.
S_EXPORT s_object *S_obj_size(s_object *call, s_object *args, evaluator_record *ev);
// By name, with the arguments (name, quiet): the object of a system chapter.
S_EXPORT s_object *S_get_system_object(s_object *call, s_object *args);
}

// ---- special names -----------------------------------------------------------

// The interned ".Random.seed" (null before init_C_specials).
extern s_object *Random_seed_name;
// Interns the special names (start-up).
void init_C_specials(evaluator_record *ev);
// Index of a special name in the table, or -1.
int find_sp_index(s_object *name);
// 1 when the special may be assigned temporarily inside a function frame.
int temp_C_assign(s_object *name);
// The assignment hook of the specials; always 0.
int check_assign(long frame, s_object *name, s_object *value, evaluator_record *ev);
// Adds a name to the frame's list of special names (at most 2).
void note_special_assign(long frame, const char *name_text, evaluator_record *ev);

// The generator hook .Random.seed takes effect through: the seed words.
// Null: assignments of .Random.seed are only noted.
using random_seed_hook = void (*)(const int32_t *words, long n, evaluator_record *ev);
extern random_seed_hook s_random_seed_hook;

// ---- sizes and the end of a task ----------------------------------------------

// Bytes taken by an object (header 40, name text, values, elements).
long obj_size(const s_object *object);
// Commits, or with discard nonzero drops, the task's pending assignments.
void flush_data(long discard, evaluator_record *ev);

// The marker held by a slot without value.
s_object *frame_unset_marker();

// ---- frames as tables and objects ----

// Builds and stores the name table of a storage frame from its frame object.
name_table *make_frame_table(long frame, evaluator_record *ev);
// The object bound to a name in a frame, or 0.
s_object *frame_lookup(s_object *name, long frame, evaluator_record *ev);
// 1 when an object owned by another storage frame may be stored in frame f:
// its frame is below 2, or f's parents reach it, or a parent between them
// holds ".Class" (a method's frame).  For f < 0, when the object is permanent.
int ok_frame(s_object *object, long f, evaluator_record *ev);
// The frame's objects as a named list, or (names_only) their names.
s_object *frame_object(long frame, int names_only, evaluator_record *ev);
s_object *s_table_to_object(name_table *table, int names_only, s_object *frame_obj,
                            evaluator_record *ev);
extern "C" {
// .Call: names of a frame (frame 0: code 0 session database, 1 its meta data).
S_EXPORT s_object *s_c_frame_names(s_object *frame, s_object *code);
}
// 1 for the names no assignment may bind anew: T TRUE F FALSE NA NULL NaN Inf.
int is_reserved_name(const char *text);

// ---- hooks of the database layer ------------------------------------------------
// The database layer's entries that the lookups and the end of a task use
// (defined in db/frame_names.cc, db/commit.cc).

// The named object of a database (-2: along the search list), or null.
s_object *read_data(const char *name, int keep, long what, long frame, long db_index,
                    int meta, long *where, evaluator_record *ev, int lock);
// The object of a name in a database kept in memory (the session databases), or 0.
s_object *db_table_lookup(s_object *name, long db_index, evaluator_record *ev);
// Stores an object under a name in a database by the database's kind.
s_object *db_put_data(const char *name, long db_index, s_object *object, evaluator_record *ev);
// Stores the pending top-level assignments (discard: drops them) and empties the table.
void commit_assigns(long discard, evaluator_record *ev);
// Refuses, when it is made, a top-level assignment that the commit could
// not store into the working database.
void check_pending_assign(const char *name, s_object *value, evaluator_record *ev);
