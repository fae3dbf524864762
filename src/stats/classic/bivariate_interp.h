// Interpolation of values given at scattered points in the plane (Akima's
// method): triangulation of the points, neighbours and partial derivatives
// at each, location of the output points among the triangles and the
// regions outside the hull, and the quintic (or linear) piece of each.
// idbvip_ evaluates at scattered points, idsfft_ on a grid.
#pragma once
#ifndef KELB_IN_STATS_CLASSIC
#error "stats/classic/bivariate_interp.h is private to src/stats/classic/: include stats/classic/classic.h"
#endif

#include <S.h>

#include <cstdint>

extern "C" {
S_EXPORT void idtang_(const int32_t *ndp, const float *xd, const float *yd, int32_t *nt, int32_t *ipt, int32_t *nl,
                      int32_t *ipl, int32_t *iwl, int32_t *iwp, float *wk);
S_EXPORT int32_t idxchg_(const float *x, const float *y, const int32_t *i1, const int32_t *i2, const int32_t *i3,
                         const int32_t *i4);
S_EXPORT void idcldp_(const int32_t *ndp, const float *xd, const float *yd, const int32_t *ncp, int32_t *ipc);
S_EXPORT void idpdrv_(const int32_t *ndp, const float *xd, const float *yd, const float *zd, const int32_t *ncp,
                      const int32_t *ipc, float *pd);
S_EXPORT void idlctn_(const int32_t *ndp, const float *xd, const float *yd, const int32_t *nt, const int32_t *ipt,
                      const int32_t *nl, const int32_t *ipl, const float *xii, const float *yii, int32_t *iti,
                      int32_t *iwk, float *wk);
S_EXPORT void idgrid_(const float *xd, const float *yd, const int32_t *nt, const int32_t *ipt, const int32_t *nl,
                      const int32_t *ipl, const int32_t *nxi, const int32_t *nyi, const float *xi, const float *yi,
                      int32_t *ngp, int32_t *igp);
S_EXPORT void idptip_(const float *xd, const float *yd, const float *zd, const int32_t *nt, const int32_t *ipt,
                      const int32_t *nl, const int32_t *ipl, const float *pdd, const int32_t *iti, const float *xii,
                      const float *yii, float *zii, const int32_t *naout);
S_EXPORT void idplin_(const float *xd, const float *yd, const float *zd, const int32_t *nt, const int32_t *ipt,
                      const int32_t *nl, const int32_t *ipl, const int32_t *iti, const float *xii, const float *yii,
                      float *zii);
S_EXPORT void idbvip_(const int32_t *md, const int32_t *ncp, const int32_t *ndp, const float *xd, const float *yd,
                      const float *zd, const int32_t *nip, const float *xi, const float *yi, float *zi, int32_t *iwk,
                      float *wk);
S_EXPORT void idsfft_(const int32_t *md, const int32_t *ncp, const int32_t *ndp, const float *xd, const float *yd,
                      const float *zd, const int32_t *nxi, const int32_t *nyi, const float *xi, const float *yi,
                      float *zi, int32_t *iwk, float *wk, const int32_t *naout);
}
