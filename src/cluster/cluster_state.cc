// Dropping the clustering routines' state.
#include "cluster/cluster_state.h"

void drop_cluster_state(engine_record &engine) {
    delete engine.cluster;
    engine.cluster = nullptr;
}
