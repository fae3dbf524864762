// Gridded kernel densities.  The data are sorted, so the scan for a grid
// point starts where the previous one left the values lying wholly to the
// left of its window, and stops at the first value to its right.
#include "stats/classic/kernel_density.h"

#include <algorithm>
#include <cmath>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

KELB_ARG_SIGNATURES(classic_kernel_density_signatures) = {
    {"fitden8_", "x:dbl[n] n:int kernel:int[1] width:dbl[1] from:dbl[1] to:dbl[1] m:int y:dbl[m]"},
};

void fitden8_(const double *x, const int32_t *n, const int32_t *kernel, const double *width, const double *from,
              const double *to, const int32_t *m, double *y) {
    // An unknown window would give a density of zeros that looks computed.
    if (*kernel < 1 || *kernel > 4) rtl_abort("Error: fitden: window code must be 1 to 4");
    if (!(*width > 0) || *n <= 0 || *m <= 0) return;
    const bool normal = *kernel == 4;
    const double h = normal ? *width / 4 : *width / 2, cut = normal ? 3 : 1;
    const double total = normal ? *n * h * 0.9973999857902527 * 2.5066282746310002 : *n * h;
    const double step = (*to - *from) / std::max(*m - 1, 1);
    constexpr double pi = 3.14159265358979323846;
    long s = 0;
    for (long j = 0; j < *m; j++) {
        const double g = *from + j * step;
        double sum = 0;
        for (long i = s; i < *n; i++) {
            const double u = (x[i] - g) / h;
            if (u > cut) break;
            if (u < -cut) {
                s++;
                continue;
            }
            switch (*kernel) {
                case 1: sum += 0.5; break;
                case 2: sum += 1 - std::fabs(u); break;
                case 3: sum += (1 + std::cos(pi * u)) / 2; break;
                default: sum += std::exp(-u * u / 2); break;
            }
        }
        y[j] = sum / total;
    }
}
