// The process's resource figures the evaluator reads, over the native
// resource-usage call.
#include "platform/platform.h"

#include <sys/resource.h>

void QvProcessSeconds(double *user, double *system) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    *user = static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) / 1e6;
    *system = static_cast<double>(ru.ru_stime.tv_sec) + static_cast<double>(ru.ru_stime.tv_usec) / 1e6;
}
