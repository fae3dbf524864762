// The old-S graphics commands: the routines behind `plot`, `lines`, `par`,
// `axis`, `text`, `boxplot`, `barplot`, `hist`, `matplot`, `tsplot`,
// `contour`, `image`, `persp`, `plclust` and the others, each called by
// call_S_Version2 with the entry code (1, 2, or the argument directory) and
// returning 3, 0 or the result directory; and the two routines only par and
// segments use.  The input commands (rdpen, brush, spin, printgraph and the
// device modes) are reached by name as well and are declared beside their
// code.
#pragma once

#include <S.h>

#include <cstddef>
#include <cstdint>

struct engine_record;

extern "C" {
// ---- plots, lines, parameters, axes, text, matrix and series plots ----
S_EXPORT int32_t zplot_(const int32_t *code);
S_EXPORT int32_t zlines_(const int32_t *code);
S_EXPORT int32_t zpolyg_(const int32_t *code);
S_EXPORT int32_t zsegme_(const int32_t *code);
S_EXPORT int32_t zpar_(const int32_t *code);
S_EXPORT int32_t zquery_(const int32_t *code);
S_EXPORT int32_t zaxis_(const int32_t *code);
S_EXPORT int32_t zaxes_(const int32_t *code);
S_EXPORT int32_t ztitle_(const int32_t *code);
S_EXPORT int32_t ztext_(const int32_t *code);
S_EXPORT int32_t zmtext_(const int32_t *code);
S_EXPORT int32_t zmatpl_(const int32_t *code);
S_EXPORT int32_t ztsplo_(const int32_t *code);
S_EXPORT int32_t ztslin_(const int32_t *code);

// ---- symbols, stars, faces, images, contours, legends, box and bar charts ----
S_EXPORT int32_t zsymbo_(const int32_t *code);
// The symbols command's own steps (p: the n by m parameter matrix by
// columns; k: the kind's number of size columns).
S_EXPORT void scaler_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
                      const float *inches, float *xlo, float *xhi, float *ylo, float *yhi, const int32_t *k);
S_EXPORT void scalsy_(const float *v, const int32_t *n, const float *s, const float *inches, const float *pin,
                      float *lo, float *hi, float *f, int32_t *ok);
S_EXPORT void limit_(const float *v, const float *s, const int32_t *n, float *lo, float *hi);
S_EXPORT void transf_(float *x, float *y, float *p, const int32_t *n, const int32_t *m, const float *inches,
                      const int32_t *k);
S_EXPORT void conver_(float *x, float *y, float *p, const int32_t *n, const int32_t *m, float *xlo, float *xhi,
                      float *ylo, float *yhi, const float *inches, const int32_t *k);
S_EXPORT void circs_(const float *x, const float *y, const float *r, const int32_t *n);
S_EXPORT void rects_(const float *x, const float *y, const float *w, const float *h, const int32_t *n);
S_EXPORT void strs_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m);
S_EXPORT void str_(const float *x, const float *y, const float *r, const int32_t *m, const float *c,
                   const float *s);
S_EXPORT void therms_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
                      const float *inches);
S_EXPORT void boxes_(const float *x, const float *y, const float *p, const int32_t *n, const int32_t *m,
                     const float *inches);
S_EXPORT void bxplt_(const float *x, const float *y, const float *hw, const float *hh, const float *top,
                     const float *bottom, const float *f);
S_EXPORT void bx_(const float *x, const float *y, const float *hw, const float *hh);
S_EXPORT void thbx_(const float *x, const float *y, const float *hw, const float *hh);
S_EXPORT void flbx_(const float *x, const float *y, const float *hw, const float *hh, const float *lo,
                    const float *hi);
S_EXPORT int32_t zstars_(const int32_t *code);
S_EXPORT int32_t zxstar_(const int32_t *code);
S_EXPORT int32_t zfaces_(const int32_t *code);
S_EXPORT int32_t zimage_(const int32_t *code);
S_EXPORT int32_t zconto_(const int32_t *code);
S_EXPORT void setpar_(const int32_t *args);
S_EXPORT void query_(const char *name, int32_t *result, int32_t *count, size_t name_len);
S_EXPORT void arrows_(const float *x1, const float *y1, const float *x2, const float *y2, const int32_t *n1,
                      const int32_t *m1, const int32_t *n2, const int32_t *m2, const float *size,
                      const int32_t *open, const int32_t *rel, const float *col, const int32_t *ncol);
S_EXPORT int32_t zlegen_(const int32_t *code);
S_EXPORT int32_t zboxpl_(const int32_t *code);
S_EXPORT int32_t zbxp_(const int32_t *code);
S_EXPORT int32_t zbarpl_(const int32_t *code);
S_EXPORT int32_t zmulba_(const int32_t *code);
S_EXPORT int32_t zpie_(const int32_t *code);
S_EXPORT void bxstat_(float *x, const int32_t *n, int32_t *nout, int32_t *iout, float *stats, float *conf,
                      const float *reach);
S_EXPORT void vstat_(const float *x, const int32_t *n, float *stats, float *conf, const float *reach,
                     int32_t *nlo, int32_t *ihi);
S_EXPORT void bxfors_(const float *stats, const float *conf, const int32_t *k, const int32_t *n,
                      const float *width, const int32_t *axes, const float *boxwex, const float *fill,
                      const int32_t *medline, const int32_t *medchar, const float *medlwd, const float *medcol,
                      const float *medpch, const int32_t *confint, const float *confcol, const float *confangle,
                      const float *confdensity, const int32_t *confnotch, const float *whisklty,
                      const float *staplelty, const float *staplewex, const float *staplehex);
S_EXPORT void barset_(float *h, const int32_t *nrow, const int32_t *nbars, const int32_t *group,
                      const float *space, const int32_t *nspace, const float *width, const int32_t *nwidth,
                      float *sp, float *w, float *vlo, float *vhi, float *plo, float *phi, float *m,
                      const float *start, float *center, const int32_t *blocks);
S_EXPORT void bardrw_(const float *h, const int32_t *nrow, const int32_t *nbars, const float *sp, const float *w,
                      const float *plo, const float *phi, const float *m, const int32_t *inside,
                      const int32_t *horiz);
S_EXPORT void mulbar_(const float *W, const float *H, const int32_t *nrow, const int32_t *ncol, float *rowbase,
                      float *colcentre, const float *gap);
S_EXPORT void rect_(const float *x, const float *y, const float *w, const float *h);

// ---- cluster trees, plot of a fit, the map, path order, slides ----
S_EXPORT int32_t zplclu_(const int32_t *code);
S_EXPORT int32_t zlabcl_(const int32_t *code);
S_EXPORT int32_t zclord_(const int32_t *code);
S_EXPORT int32_t zplotf_(const int32_t *code);
S_EXPORT int32_t zusa_(const int32_t *code);
S_EXPORT int32_t zxysor_(const int32_t *code);
S_EXPORT int32_t zvu_(const int32_t *code);
S_EXPORT void treeco_(const int32_t *m1, const int32_t *m2, float *height, const int32_t *order, const int32_t *N,
                      const int32_t *n, const int32_t *unit, const int32_t *level, const float *hmin,
                      const float *hang, float *x, float *y, float *xn, float *yn);
// Not exported: it indexes x by the leaf numbers of the merges, which only
// plclust has checked.
void treepl_(const int32_t *m1, const int32_t *m2, const int32_t *N, const float *x, const float *y, const float *xn,
             const float *yn, const int32_t *square);
S_EXPORT void pltfit_(const float *row, const int32_t *nr, const float *col, const int32_t *nc, const float *grand,
                      const float *w, const float *resid, const int32_t *ldr, const float *c, float *table,
                      const int32_t *L, int32_t *t, int32_t *g);
S_EXPORT void xysort_(float *x, int32_t *nx, float *y, int32_t *ny, int32_t *o, int32_t *no);
}

// ---- State: the name of the last regular call, for the clean-up calls ----

// Frees the engine's record of this folder (null leaves it alone).
void drop_commands_state(engine_record &engine);
