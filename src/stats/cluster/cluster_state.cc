// Dropping the clustering routines' state.
#include "stats/cluster/cluster_state.h"

void drop_cluster_state(engine_record &engine) {
    delete engine.cluster;
    engine.cluster = nullptr;
}
