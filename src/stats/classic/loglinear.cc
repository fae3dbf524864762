// Iterative proportional fitting.  Tables are stored with the first
// variable varying fastest; a marginal table with its configuration's first
// variable fastest.  The walk over the full table (shared by the collapse
// and the adjustment) carries the coordinates of every variable and adds up
// the marginal offset of each cell.
#include "stats/classic/loglinear.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// The table lengths are products of the extents, which a signature cannot
// state: loglin's S function checks them; here the counts and the margin
// list's bound are checked before anything is written.
KELB_ARG_SIGNATURES(classic_loglinear_signatures) = {
    // The margin list is read up to its bound of 500 for its double 0.
    {"loglin8_", "table:dbl[prod(dim)] nvar:int dim:int[nvar] margin:int[500] fit:dbl[prod(dim)] maxdev:dbl[1] "
                 "maxit:int[1] lastdev:dbl[1] nlast:int[1]"},
    {"logli18_", "nvar:int dim:int[nvar] ncon:int config:int[nvar*ncon] ntab:int table:dbl[ntab] fit:dbl[ntab] "
                 "locmar:int[ncon] nmar:int marg:dbl[nmar] nu:int u:dbl[nu] maxdev:dbl[1] maxit:int "
                 "dev:dbl[maxit] nlast:int[1]"},
    // The tables' extents are checked by the routines against nx, ny, nz.
    {"collap8_", "nvar:int x:dbl[nx] y:dbl[ny] locx:int[1]{1:nx} locy:int[1]{1:ny} nx:int ny:int dim:int[nvar] "
                 "config:int[nvar]{0:nvar} zerofl:lgl[1]"},
    {"adjust8_", "nvar:int x:dbl[nx] y:dbl[ny] z:dbl[nz] locx:int[1]{1:nx} locy:int[1]{1:ny} locz:int[1]{1:nz} "
                 "nx:int ny:int nz:int dim:int[nvar] config:int[nvar]{0:nvar} d:dbl[1]"},
};

namespace {

constexpr int32_t max_variables = 15;
constexpr long margin_list_bound = 500;

// The entries of a configuration before its first 0 (at most nvar).
int config_entries(int32_t nvar, const int32_t *config) {
    int r = 0;
    while (r < nvar && config[r] != 0) r++;
    return r;
}

// Calls cell(position in the full table from 0, marginal offset) for every
// cell of the full table, in storage order.
template <class F>
void walk_table(int32_t nvar, const int32_t *dim, const int32_t *config, F cell) {
    const int r = config_entries(nvar, config);
    long size[max_variables + 1];
    size[0] = 1;
    for (int k = 0; k < r; k++) size[k + 1] = size[k] * dim[config[k] - 1];
    int32_t coord[max_variables] = {};
    for (long pos = 0;; pos++) {
        long j = 0;
        for (int k = 0; k < r; k++) j += coord[config[k] - 1] * size[k];
        cell(pos, j);
        int v = 0;
        while (v < nvar && ++coord[v] == dim[v]) coord[v++] = 0;
        if (v == nvar) return;
    }
}

long marginal_size(int32_t nvar, const int32_t *dim, const int32_t *config) {
    long s = 1;
    for (int k = 0, r = config_entries(nvar, config); k < r; k++) s *= dim[config[k] - 1];
    return s;
}

// The sizes of the full table and of the marginal one of a configuration,
// refused unless both fit in their vectors from their offsets.
long checked_sizes(const char *routine, int32_t nvar, const int32_t *dim, const int32_t *config, long full_room,
                   long marginal_room) {
    if (nvar < 1 || nvar > max_variables) rtl_abort((std::string("Error: ") + routine + ": Bad nvar").c_str());
    long full = 1;
    for (int32_t j = 0; j < nvar; j++) {
        if (dim[j] < 1) rtl_abort((std::string("Error: ") + routine + ": Non-positive dimension").c_str());
        full *= dim[j];
    }
    if (full > full_room || marginal_size(nvar, dim, config) > marginal_room)
        rtl_abort((std::string("Error: ") + routine + ": Table too small").c_str());
    return full;
}

double *double_work(int32_t n) {
    const int32_t mode = 4;
    return double_address(jstkgt_(&n, &mode));
}

}  // namespace

void collap8_(const int32_t *nvar, double *x, double *y, const int32_t *locx, const int32_t *locy,
              const int32_t *nx, const int32_t *ny, const int32_t *dim, const int32_t *config,
              const int32_t *zerofl) {
    checked_sizes("collap", *nvar, dim, config, *nx - (*locx - 1), *ny - (*locy - 1));
    double *xs = x + (*locx - 1), *ys = y + (*locy - 1);
    if (*zerofl & 1) {
        std::fill(ys, ys + marginal_size(*nvar, dim, config), 0.0);
        walk_table(*nvar, dim, config, [&](long pos, long j) { ys[j] += xs[pos]; });
    } else {
        walk_table(*nvar, dim, config, [&](long pos, long j) { xs[pos] -= ys[j]; });
    }
}

void adjust8_(const int32_t *nvar, double *x, const double *y, const double *z, const int32_t *locx,
              const int32_t *locy, const int32_t *locz, const int32_t *nx, const int32_t *ny,
              const int32_t *nz, const int32_t *dim, const int32_t *config, double *d) {
    checked_sizes("adjust", *nvar, dim, config, *nx - (*locx - 1),
                  std::min(*ny - (*locy - 1), *nz - (*locz - 1)));
    double *xs = x + (*locx - 1);
    const double *ys = y + (*locy - 1), *zs = z + (*locz - 1);
    const long size = marginal_size(*nvar, dim, config);
    for (long i = 0; i < size; i++) *d = std::max(*d, std::fabs(zs[i] - ys[i]));
    walk_table(*nvar, dim, config, [&](long pos, long j) { xs[pos] = ys[j] > 0 ? xs[pos] * zs[j] / ys[j] : 0; });
}

void logli18_(const int32_t *nvar, const int32_t *dim, const int32_t *ncon, const int32_t *config,
              const int32_t *ntab, const double *table, double *fit, int32_t *locmar, const int32_t *nmar,
              double *marg, const int32_t *nu, double *u, const double *maxdev, const int32_t *maxit,
              double *dev, int32_t *nlast) {
    const int32_t nv = *nvar;
    if (nv < 1 || nv > max_variables || *maxit < 1) rtl_abort("Error: logli1: Bad nvar or maxit");
    long size = 1;
    for (int32_t j = 0; j < nv; j++) {
        if (dim[j] < 1) rtl_abort("Error: logli1: Non-positive dimension");
        size *= dim[j];
        if (size > *ntab) rtl_abort("Error: logli1: Table size too small");
    }
    double xsum = 0, ysum = 0;
    for (long i = 0; i < size; i++) {
        if (table[i] < 0 || fit[i] < 0) rtl_abort("Error: logli1: Table or Fit negative");
        xsum += table[i];
        ysum += fit[i];
    }
    if (ysum == 0) rtl_abort("Error: logli1: All fit values zero");
    const double scale = xsum / ysum;
    for (long i = 0; i < size; i++) fit[i] *= scale;

    long point = 1;
    int32_t used = 0;  // configurations before the first empty one
    for (; used < *ncon; used++) {
        const int32_t *c = config + long(used) * nv;
        if (c[0] == 0) break;
        const int r = config_entries(nv, c);
        for (int k = 0; k < r; k++) {
            if (c[k] < 1 || c[k] > nv) rtl_abort("Error: logli1: Margin specification bad");
            for (int e = 0; e < k; e++)
                if (c[e] == c[k]) rtl_abort("Error: logli1: Margin contains duplicates");
        }
        const long msize = marginal_size(nv, dim, c);
        if (msize > *nu) rtl_abort("Error: logli1: Table U too small");
        locmar[used] = int32_t(point);
        point += msize;
    }
    if (point - 1 > *nmar) rtl_abort("Error: logli1: Too little space for marginal tables");

    const int32_t one = 1, set = -1;
    double *obs = const_cast<double *>(table);  // read only: the collapse with zerofl set
    for (int32_t c = 0; c < used; c++)
        collap8_(nvar, obs, marg, &one, &locmar[c], ntab, nmar, dim, config + long(c) * nv, &set);
    for (int32_t k = 1; k <= *maxit; k++) {
        double xmax = 0;
        for (int32_t c = 0; c < used; c++) {
            const int32_t *cc = config + long(c) * nv;
            collap8_(nvar, fit, u, &one, &one, ntab, nu, dim, cc, &set);
            adjust8_(nvar, fit, u, marg, &one, &one, &locmar[c], ntab, nu, nmar, dim, cc, &xmax);
        }
        dev[k - 1] = xmax;
        if (xmax < *maxdev) {
            *nlast = k;
            return;
        }
    }
    *nlast = *maxit + 1;
}

void loglin8_(const double *table, const int32_t *nvar, const int32_t *dim, const int32_t *margin, double *fit,
              const double *maxdev, const int32_t *maxit, double *lastdev, int32_t *nlast) {
    const int32_t nv = *nvar;
    if (nv < 1 || nv > max_variables || *maxit < 1) rtl_abort("Error: logli1: Bad nvar or maxit");
    // The margins: each ended by a 0, the list by a second 0, within the bound.
    long end = 0, count = 0;
    for (;; end++) {
        if (end >= margin_list_bound) rtl_abort("Error: logli1: Margin specification bad");
        if (margin[end] != 0) continue;
        count++;
        if (end > 0 && margin[end - 1] == 0) break;
        if (end == 0) break;
    }
    std::vector<int32_t> config(size_t(nv) * std::max(count, 1L), 0);
    int32_t ncon = 0, row = 0;
    for (long i = 0; i <= end; i++) {
        if (margin[i] == 0) {
            if (row == 0) break;
            ncon++;
            row = 0;
            continue;
        }
        if (margin[i] < 1 || margin[i] > nv || row == nv) rtl_abort("Error: logli1: Margin specification bad");
        config[size_t(ncon) * nv + row++] = margin[i];
    }
    if (ncon == 0) rtl_abort("Error: logli1: Margin specification bad");
    long nmar = 0, nu = 0;
    for (int32_t c = 0; c < ncon; c++) {
        const long s = marginal_size(nv, dim, &config[size_t(c) * nv]);
        nmar += s;
        nu = std::max(nu, s);
    }
    long size = 1;
    for (int32_t j = 0; j < nv; j++) {
        if (dim[j] < 1) rtl_abort("Error: logli1: Non-positive dimension");
        size *= dim[j];
        if (size > INT32_MAX) rtl_abort("Error: logli1: Table size too small");
    }
    if (fit[0] < 0) std::fill(fit, fit + std::max(size, 0L), 1.0);
    const int32_t ntab = int32_t(std::max(size, 0L)), nm = int32_t(nmar), nuu = int32_t(nu);
    double *dev = double_work(*maxit);
    std::vector<int32_t> locmar(ncon);
    double *marg = double_work(nm), *u = double_work(nuu);
    logli18_(nvar, dim, &ncon, config.data(), &ntab, table, fit, locmar.data(), &nm, marg, &nuu, u, maxdev, maxit,
             dev, nlast);
    *lastdev = dev[std::min(*nlast, *maxit) - 1];
    const int32_t three = 3;
    jstkrl_(&three);
}
