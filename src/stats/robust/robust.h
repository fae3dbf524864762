// The robust and multivariate statistics routines: what the rest of the
// engine sees of src/stats/robust/. S reaches the routines by their
// exported names (.C, .Fortran, .Call); the session drops the folder's
// record with the engine's.
#pragma once

struct engine_record;

// ---- State: the folder's record of one engine (robust_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_robust_state(engine_record &engine);
