// Trimmed polishing of a two-way table.  Missing cells are skipped
// throughout; a row or column without any cell gets an NA effect and takes
// no part in the sweeps or the grand effect.
#include "stats/classic/two_way_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/classic/classic.h"

KELB_ARG_SIGNATURES(classic_two_way_signatures) = {
    {"twoway8_", "z:dbl[nr*nc] nr:int nc:int row:dbl[nr] col:dbl[nc] grand:dbl[1] trim:dbl[1] eps:dbl[1] "
                 "maxit:int[1] iter:int[1] delta:dbl[1] work:dbl[nr+nc]"},
};

namespace {

// Sweeps the trimmed mean out of n cells of z at stride inc into *effect;
// returns the size of the adjustment (0 for a line without cells).
double sweep_line(double *z, int32_t inc, int32_t n, double *effect, double *work, const double *trim) {
    int32_t m = 0;
    nacopy8_(z, &inc, &n, work, &m);
    if (m == 0) {
        const int32_t double_mode = 4;
        setna2_(effect, &double_mode);
        return 0;
    }
    const double t = trmnu8_(work, &m, trim);
    *effect += t;
    naadj8_(z, &inc, &n, &t);
    return std::fabs(t);
}

// Centres the non-NA effects on their trimmed mean and returns it (0 when
// every effect is NA).
double centre_effects(double *effect, int32_t n, double *work, const double *trim) {
    const int32_t one = 1;
    int32_t m = 0;
    nacopy8_(effect, &one, &n, work, &m);
    if (m == 0) return 0;
    const double g = trmnu8_(work, &m, trim);
    naadj8_(effect, &one, &n, &g);
    return g;
}

}  // namespace

void twoway8_(double *z, const int32_t *nr, const int32_t *nc, double *row, double *col, double *grand,
              const double *trim, const double *eps, const int32_t *maxit, int32_t *iter, double *delta,
              double *work) {
    const int32_t r = *nr, c = *nc, cells = r * c;
    double lo, hi;
    narang8_(z, &cells, &lo, &hi);
    const double big = std::max(std::fabs(lo), std::fabs(hi));
    const double tol = std::max(big * double(1.2e-7f), *eps);
    std::fill(row, row + r, 0.0);
    std::fill(col, col + c, 0.0);
    *iter = 1;
    *delta = 0;
    if (*maxit >= 1) {
        while (true) {
            *delta = 0;
            for (int32_t i = 0; i < r; i++)
                *delta = std::max(*delta, sweep_line(z + i, r, c, row + i, work, trim));
            for (int32_t j = 0; j < c; j++)
                *delta = std::max(*delta, sweep_line(z + long(j) * r, 1, r, col + j, work, trim));
            if (*delta <= tol) break;
            ++*iter;
            if (*iter > *maxit) break;
        }
    }
    *grand = centre_effects(row, r, work, trim);
    *grand += centre_effects(col, c, work, trim);
}
