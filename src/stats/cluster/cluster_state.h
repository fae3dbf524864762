// The clustering routines' state: what the folder keeps from one call to the next
// for the engine, reached through cluster_st().  Every field carries its initial
// value; drop_cluster_state gives the record back (the next use makes it anew).
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/cluster_state.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include "stats/cluster/mclust.h"
#include "core/evaluator.h"
#include "stats/cluster/cluster.h"

struct cluster_state {
    mclust_common mclust;  // the model-based drivers' shared record, one call at a time
};

KELB_STATE_ACCESSOR(cluster_state, cluster, cluster_st)
