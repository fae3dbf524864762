// The clustering routines' state: what the folder keeps from one call to the next
// for the engine, reached through cluster_st().  Every field carries its initial
// value; drop_cluster_state gives the record back (the next use makes it anew).
#pragma once

#include "stats/cluster/mclust.h"
#include "core/engine.h"

struct cluster_state {
    mclust_common mclust;  // the model-based drivers' shared record, one call at a time
};

KELB_STATE_ACCESSOR(cluster_state, cluster, cluster_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_cluster_state(engine_record &engine);
