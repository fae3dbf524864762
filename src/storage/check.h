// Consistency checks of the storage layer: plausibility of one header, deep
// checks of objects and of the objects bound in a frame, the built-in
// constants, the arena and bucket chains, and the frame census of an object.
//
// Findings are texts (static or in the current storage frame); the raising
// forms and the callers decide whether they become errors.
#pragma once

#include <S.h>

struct evaluator_record;

// Null when the header looks sound.  With a label a finding is raised as
// "Invalid internal object %s: %s"; without, its text is returned.
const char *Sanity(s_object *obj, const char *label, evaluator_record *ev);
// The three parts of Sanity.
bool bad_header(s_object *obj, const char *label, evaluator_record *ev);
const char *bad_value(s_object *obj, evaluator_record *ev);
const char *bad_ref_count(s_object *obj, const char *label, evaluator_record *ev);

// Null or the first problem found in the structure of the object or its
// elements.  Validity methods are the class system's (check_object).
const char *check_obj(s_object *obj, evaluator_record *ev);
// check_obj after the header: for a caller that has just passed obj
// through Sanity itself.
const char *check_obj_elements(s_object *obj, evaluator_record *ev);
// check_obj, raising "Invalid object (%s): %s" on a finding.
void do_check_obj(s_object *obj, const char *label, evaluator_record *ev);

// Checks every object bound in the evaluation frame.
void check_frame(long frame, const char *label, evaluator_record *ev);
// Ends the session when a built-in constant was overwritten (after start-up),
// showing the object as it became: its header words, then the lines
// deparse_lines gives for it (the deparser is above storage: the evaluator
// hands it down; null shows the header alone).
using object_lines = s_object *(*)(s_object *object, evaluator_record *ev);
void check_globals(object_lines deparse_lines, evaluator_record *ev);
// Checking hook where objects become bound; never changes storage.
void set_precious(s_object *obj, s_object *frame_object, evaluator_record *ev);
// Arena and bucket chains of one storage frame, and of all frames.
void check_this_arena(const char *label, long frame, evaluator_record *ev);
void check_all_arenas(const char *label, evaluator_record *ev);
// Warns when the object occurs in more frame objects than its count says.
void frame_census(s_object *obj, evaluator_record *ev);

extern "C" {
// .Call: an empty character vector for a sound object, else the finding.
S_EXPORT s_object *s_check_obj(s_object *obj);
}
