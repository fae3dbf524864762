// The objects the frames hold for what is not a value: the unset variable,
// the missing argument and the empty argument list.  Made
// once per process, permanent, in the allocation frame current at the call
// (the session frame); the evaluator's frame start-up makes them first.
#pragma once

struct evaluator_record;

struct s_object;

// Makes the markers that are not made yet.
void make_frame_markers(evaluator_record *ev);

// The unset-variable marker, made now if it is not made yet.
s_object *unset_marker(evaluator_record *ev);
