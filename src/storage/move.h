// Moving values between frames: the move of a call's result out of the
// frame being popped (move_value, cleanup_value), of single arenas, into a
// database's storage (db_move_value), and the pair for frames made from lists.
//
// While a move is in progress a visited block is marked by lowering its
// arena's (or map's) frame by the move offset; cleanup restores it.
#pragma once

#include <S.h>

#include "storage/object.h"

struct evaluator_record;

// Prepares `obj` (the result of frame `leaving`) to survive that frame;
// returns the header to use.  The target is the allocation frame.
s_object *move_value(s_object *obj, long leaving, evaluator_record *ev);
// The same for a list, also telling in *plain_elements whether the list's
// block is the leaving frame's and every one of its elements is a shared
// empty, a constant, a permanent block or a vector of fixed-size atoms
// whose block is the leaving frame's: the cleanup (with release) then
// leaves every one of those blocks at count 0, whatever counts they had.
s_object *move_value(s_object *obj, long leaving, bool *plain_elements, evaluator_record *ev);
// Completes the move after the leaving frame was dereferenced.
s_object *cleanup_value(s_object *obj, long leaving, s_object *leaving_object, int release,
                        evaluator_record *ev);
// move_value then cleanup_value (release off): brings a value into the
// current frame.
s_object *move_data(s_object *obj, long frame, evaluator_record *ev);
// Moves the arena of one values block to the allocation frame when it
// belongs to a newer frame.
void s_move_block(void *values, evaluator_record *ev);
// Relinks one arena into the allocation frame.
void move_arena(S_arena *arena, evaluator_record *ev);
// move_arena's common case for an arena already known to be live (the
// owner lookup of its data found it); false, with nothing done, for the
// cases move_arena handles itself.
bool move_live_arena(S_arena *arena, evaluator_record *ev);
// Brings an object and all it reaches into the allocation frame for a
// permanent assignment; returns the header to store.
s_object *db_move_value(s_object *obj, s_object *frame_object, evaluator_record *ev);
// The pair used when a frame is made from a list.
s_object *move_value2(s_object *obj, long from, long to, evaluator_record *ev);
s_object *cleanup_value2(s_object *obj, evaluator_record *ev);

// The move offset: 2 x (negative capacity + n_storage_frames) + 400004.
long move_offset(evaluator_record *ev);

extern "C" {
// The header-fix setting (default on; off when S_NO_HEADER_FIX is nonempty).
S_EXPORT void S_set_env_header_fix(int *value);
S_EXPORT void S_c_is_env_header_fix(int *value);
S_EXPORT int S_is_env_header_fix(void);
}
