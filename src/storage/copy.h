// Copying and sharing of objects: deep and shallow copies, the copy-before-
// write rules of replacement, the copying of character data (with the packed
// removable-character storage) and text copies in frame storage.
#pragma once

#include <S.h>

struct S_arena;
struct evaluator_record;

// Copy made in the allocation frame.  Level 0 copies the top object and shares
// its elements; level >= 1 copies all the way down.  A nonnull frame_object
// binds the copy and gives it count 1 (-1 when the allocation frame is below 1).
s_object *copy_lev(s_object *object, int level, s_object *frame_object, evaluator_record *ev);

// Shallow unbound copy whose first count elements get headers of their own in
// the allocation frame (sharing the elements' values).
s_object *copy_with_slots(s_object *object, long count, evaluator_record *ev);

// An object safe to change in place (itself, a private reference, or a copy).
s_object *s_protect_object(s_object *object, evaluator_record *ev);

// Gives a bound object a private values block when its block is shared;
// counted says whether the object's binding is counted.  Changes the header
// in place and returns it.
s_object *s_copy_if_needed(s_object *object, int counted, evaluator_record *ev);
// The same, also giving in *arena the arena of the block when the common
// case (an unshared plain block, nothing switched) found it, else null: the
// caller that changes the block next looks it up only when null.
s_object *s_copy_if_needed(s_object *object, int counted, S_arena **arena, evaluator_record *ev);

// Before replacing inside an object: makes it and its leading components
// private.  Returns the object.
s_object *s_copy_check(s_object *object, evaluator_record *ev);
// The same for a replacement that changes the data alone (an element store
// into atomic data): names shared with another object stay shared, each
// holder seeing them as shared, instead of being copied string by string.
s_object *s_copy_check_data(s_object *object, evaluator_record *ev);

// Prepares value for storing as an element of target; returns the header to store.
s_object *s_copy_for_replace(s_object *target, s_object *value, evaluator_record *ev);

// Copies the strings of one character vector into another of the same length.
void S_copy_strings(s_object *to, s_object *from, evaluator_record *ev);
// Copies count strings into new storage of the allocation frame.
void copy_strings(char **to_values, char **from_values, long count, evaluator_record *ev);
// The same into frame storage, never a packed block: for strings stored
// among others, which stay where they are.
void store_strings(char **to_values, char *const *from_values, long count, evaluator_record *ev);
// Frees a packed strings block in removable-character mode; else does nothing.
void S_remove_strings(s_object *strings, evaluator_record *ev);

// Removable-character mode (decided once, on first use; while both
// S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR are set it stays undecided and
// the default, on, serves).
int S_is_env_removable_char();
int S_is_removable_char(s_object *object, evaluator_record *ev);
int S_get_arena_why(s_object *object, evaluator_record *ev);
void S_set_arena_why(s_object *object, int code, evaluator_record *ev);

// Header-release setting of s_copy_if_needed (default on).
int s_free_new_in_copy_if_needed();

// Resets the process-wide state of this module (the mode decision, switches).
void copy_stateCleanup();

// While it lives, copies are not bounded by options("object.depth"): for
// the engine's own copies of definitions it keeps (methods, classes), which
// the option, a bound on copies of the user's objects, must not stop.
class unbounded_copies {
  public:
    explicit unbounded_copies(evaluator_record *ev);
    ~unbounded_copies();
    unbounded_copies(const unbounded_copies &) = delete;
    unbounded_copies &operator=(const unbounded_copies &) = delete;

  private:
    evaluator_record *ev_;
    int32_t saved_;
};

extern "C" {
// Deep copy (copy_lev at level 1), with the options(check) checks.
S_EXPORT s_object *copy_data(s_object *object, s_object *frame_object, evaluator_record *ev);
// A copy of a text in S_alloc storage of the allocation frame (null gives "").
S_EXPORT char *c_s_cpy(const char *text, evaluator_record *ev);
// .C switches: a nonnegative *value sets, the old value comes back in *value.
S_EXPORT void S_free_new_in_copy_if_needed(int *value);
// The mode in *value; raises "Both S_REMOVABLE_CHAR and S_NO_REMOVABLE_CHAR
// defined" while it is undecided.
S_EXPORT void S_c_is_env_removable_char(int *value);
}
