// The process-wide record named in core/process_wide.h, defined here and
// nowhere else.
#include "core/process_wide.h"

constinit process_record S_process;
