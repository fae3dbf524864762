// The frame objects of the session storage frame 0 and of the session
// meta-data frame -1, which get_frame_pointer and which_frame report
// (storage/frames.h holds them).  The database layer builds the rest of the
// session databases on these.
#pragma once

#include <S.h>

struct evaluator_record;

// Makes the two frame objects (empty lists, each in its own storage frame);
// a second call keeps the existing ones.
void session_frames_init(evaluator_record *ev);
void session_frames_initCleanup();
