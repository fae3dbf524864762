// The clustering routines: what the rest of the engine sees of
// src/stats/cluster/. S reaches the routines by their exported names (.C,
// .Fortran, .Call); the session drops the folder's record with the
// engine's.
#pragma once

#include <S.h>

#include <cstdint>

struct engine_record;

// ---- State: the folder's record of one engine (cluster_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_cluster_state(engine_record &engine);

// ---- Hierarchical clustering: what the dendrogram commands read of a tree
extern "C" {
// The leaf order of the merge matrix of n leaves, walked from the last merge.
S_EXPORT void treelv_(const int32_t *left, const int32_t *right, const int32_t *n, int32_t *order,
                      int32_t *work);
}
