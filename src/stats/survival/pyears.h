// Person-years tables, reached through .C: follow-up time, pieces and
// events split over the cells of a table whose continuous dimensions
// advance with time (S_pyears2), and the expected events or expected
// person-years from a rate table walked alongside (S_pyears1), and the
// expected survival of groups of subjects over given times (S_pyears3).
// S_pystep locates a subject's cell and the time it stays there.
#pragma once
#ifndef KELB_IN_STATS_SURVIVAL
#error "stats/survival/pyears.h is private to src/stats/survival/: include stats/survival/survival.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
S_EXPORT void S_pyears1(const int32_t *n, const int32_t *ny, const int32_t *doevent, double *y, const double *wt,
                        const int32_t *edim, const int32_t *efac, const int32_t *edims, const double *ecut,
                        const double *rates, double *edata, const int32_t *odim, const int32_t *ofac,
                        const int32_t *odims, const double *ocut, const int32_t *method, double *odata,
                        double *pyears, double *pn, double *pcount, double *pexpect, double *offtable);
S_EXPORT void S_pyears2(const int32_t *n, const int32_t *ny, const int32_t *doevent, double *y, const double *wt,
                        const int32_t *odim, const int32_t *ofac, const int32_t *odims, const double *ocut,
                        double *odata, double *pyears, double *pn, double *pcount, double *offtable);
S_EXPORT void S_pyears3(const int32_t *method, const int32_t *n, const int32_t *edim, const int32_t *efac,
                        const int32_t *edims, const double *ecut, const double *rates, double *x, const double *y,
                        const int32_t *ntime, const int32_t *ngrp, const double *times, double *esurv,
                        int32_t *nsurv);
}

// The time, at most step, that a subject with the values data stays in its
// cell (or, off an output table, until it reaches or leaves it for good,
// with index -1); index2 and wt give the interpolation of a rate table.
double S_pystep(int32_t d, int32_t *index, int32_t *index2, double *wt, const double *data, const int32_t *fac,
                const int32_t *dims, const double *const *cuts, double step, int32_t edge);
