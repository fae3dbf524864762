// The interrupt test of the clustering loops, whose Fortran-style entries
// take no evaluator: the session's one is used.  Each loop calls it once
// per outer step, O(n) to O(n k) work apart, so that SIGINT ends a long
// clustering within a fraction of a second.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/interrupts.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include "core/evaluator.h"
#include "core/core.h"

inline void cluster_check_interrupt() { check_signals(S_evaluator); }
