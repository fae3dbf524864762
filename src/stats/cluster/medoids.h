// Partitioning around medoids and clustering of large applications: pam_
// with its build and swap phases, statistics and silhouettes, and clara_
// with its own sample generator.  Every argument by address.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/medoids.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
// Declares the entries for medoid clustering, called in the Fortran manner. pam_ takes or computes
// the dissimilarities, runs the search of medoid_search.h, passes the medoid flags to cstat_ and,
// for 2 to n - 1 clusters, the resulting cluster numbers to dark_. bswap_ and bswap2_ give the
// same search on its own, and black_ computes for a sample the silhouettes dark_ computes for all
// objects. The phases share medflag, whose meaning changes from object flags to cluster sizes in
// cstat_, so their order matters. Unnamed arguments still hold a place in the call.
S_EXPORT void pam_(const int32_t *n, const int32_t *p, const int32_t *k, const double *x, double *diss,
                   int32_t *dissin, const double *misval, const int32_t *misflag, const int32_t *metric,
                   int32_t *nearmed, int32_t *medflag, int32_t *members, double *work1, double *work2,
                   double *avsil, double *sep, double *avsilall, int32_t *medoid, double *obj,
                   int32_t *clu, double *clusinfo, double *silinfo, int32_t *isol);
// s must be no less than the largest dissimilarity, because the search starts its minima at 1.1 s
// + 1. unused and len are not read.
S_EXPORT void bswap_(const int32_t *k, const int32_t *n, int32_t *medflag, double *dnear, double *dsecond,
                     double *unused, const int32_t *len, const double *diss, double *sky, const double *s,
                     double *obj);
// Needs medflag as the search left it, with k objects flagged. With k = 1 it returns before
// setting sep and isol.
S_EXPORT void cstat_(const int32_t *k, const int32_t *n, int32_t *nearmed, int32_t *medflag, double *radus,
                     double *diameter, double *avdiss, double *sep, const double *sky, const double *s,
                     const int32_t *len, const double *diss, int32_t *clu, int32_t *members, int32_t *medoid,
                     int32_t *isol);
// Reads just k, n, clu, diss and s; avsil is overwritten with silhouette averages, so earlier
// contents must be saved first.
S_EXPORT void dark_(const int32_t *k, const int32_t *n, const int32_t *len, const int32_t *clu, int32_t *nearmed,
                    int32_t *members, int32_t *medflag, double *work1, double *work2, double *avsil,
                    double *avsilall, const double *diss, const double *s, double *silinfo);
// Same search as bswap_ without the averages; note that diss and sky come before s and the work
// arrays here.
S_EXPORT void bswap2_(const int32_t *k, const int32_t *m, int32_t *medflag, const double *diss, double *sky,
                      const double *s, double *dnear, double *dsecond, double *unused);
// x must already hold the cluster number of each sampled object as that object's first value, in
// place of the data.
S_EXPORT void black_(const int32_t *k, const int32_t *p, const int32_t *n, const int32_t *m,
                     const int32_t *bestsample, const double *diss, const double *s, const double *x,
                     double *avsil, double *avsilall, double *silinfo, int32_t *, int32_t *, int32_t *,
                     int32_t *, double *, double *);
S_EXPORT void randm_(int32_t *r, double *u);
S_EXPORT void selec_(const int32_t *k, const int32_t *n, const int32_t *p, const int32_t *metric, double *total,
                     const int32_t *m, const int32_t *hasmis, const int32_t *misflag, const double *misval,
                     const int32_t *medflag, const int32_t *sample, const double *diss, const double *x,
                     int32_t *medsamp, int32_t *unassigned, double *avgd, double *radus, double *ratio, int32_t *,
                     int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, double *, double *);
S_EXPORT void resul_(const int32_t *k, const int32_t *n, const int32_t *p, const int32_t *metric,
                     const int32_t *hasmis, const int32_t *misflag, const double *misval, double *x,
                     const int32_t *bestmed, int32_t *size);
S_EXPORT void clara_(const int32_t *n, const int32_t *p, const int32_t *k, double *x, const int32_t *nsamples,
                     const int32_t *m, double *diss, const int32_t *hasmis, const double *misval,
                     const int32_t *misflag, const int32_t *metric, int32_t *medflag, int32_t *sample,
                     int32_t *bestsample, int32_t *medsamp, int32_t *bestmed, double *radus, double *avgd,
                     double *ratio, double *bestavg, double *bestmax, double *bestratio, int32_t *size,
                     double *obj, double *avsil, double *avsilall, double *silinfo, int32_t *stop,
                     double *, double *, double *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *,
                     int32_t *);
}
