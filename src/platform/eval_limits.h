// The evaluator's view of the process's resources: the processor time the
// session has used, for the storage trace's time lines.
#pragma once

// User and system processor seconds of this process so far.
void QvProcessSeconds(double *user, double *system);
