// The smoothing and nonparametric regression routines: what the rest of the
// engine sees of src/stats/smooth/. S reaches the routines by their
// exported names (.C, .Fortran, .Call); the session drops the folder's
// record with the engine's.
#pragma once

struct engine_record;

// ---- State: the folder's record of one engine (smooth_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_smooth_state(engine_record &engine);
