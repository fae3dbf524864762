// The frame objects of the session storage frame 0 and of the session
// meta-data frame -1, which get_frame_pointer and which_frame report.
// The database layer builds the rest of the session databases on these.
#pragma once

#include <S.h>

struct evaluator_record;

// Makes the two frame objects (empty lists, each in its own storage frame);
// a second call keeps the existing ones.
void session_frames_init(evaluator_record *ev);
void session_frames_initCleanup();

// The frame object of frame 0 or -1; null for any other frame or before init.
s_object *session_frame_object(long frame);
// 0 or -1 when the object is one of the two frame objects, else 1.
long session_frame_number(const s_object *frame_object);
