// Model-based hierarchical clustering in single precision: the record one
// driver call shares with its model routines, and the .Fortran entries
// (agglomeration, merge tree, classifications).
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/mclust.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <cstdint>

#include <S.h>

// One driver call's shared state; set afresh by each call before any
// routine reads it.  Workspace positions are 64-bit (n(n-1) overflows 32).
struct mclust_common {
    int32_t rlcpriv[5] = {};  // private to the relocation routines (unused)
    float rlogsh = 0;     // relocation: sum of ln shape (models 1, 2)
    float rcsph = 0;      // relocation: p (1 - ln p)
    float cbest = 0;      // cost of the pair chosen by the last search
    float tfrom = 0;      // term of kfrom before the merge
    float tinto = 0;      // term of kinto before the merge
    float tmerged = 0;    // term of the merged cluster
    int64_t kfrom = 0;    // absorbed cluster: larger index of the pair
    int64_t kinto = 0;    // receiving cluster: smaller index
    int64_t nfrom = 0;    // size of kfrom before the merge
    int64_t ninto = 0;    // size of kinto before the merge
    int64_t nmerged = 0;  // nfrom + ninto
    float critprev = 0;   // running criterion before the current merge
    float critaux = 0;    // model 2's volume estimate: mean largest eigenvalue per member
    float critnew = 0;    // noise form: criterion after the chosen merge
    bool noise = false;   // the noise form runs (models 1 to 6)
    float csph = 0;       // p (1 - ln p)
    float logvol = 0;     // noise form: ln of the data's bounding box volume
    int64_t nsingle = 0;  // noise form: singleton clusters (the noise points)
    int64_t nmulti = 0;   // noise form: clusters of two or more members
    int32_t ierr = 0;     // 0, 1 workspace too small, 2 singular values
    float npar2 = 0;      // penalty multiplier of the model
    float sumlogsh = 0;   // sum of ln shape (models 1, 2)
    int64_t maxit = 0;    // relocation: most proposals (the argument, or n when not positive)
    int64_t maxitarg = 0;   // relocation: most accepted moves (the argument)
    int64_t maxitarg2 = 0;  // relocation: most rejections in a row (the argument)
    float hres = 0;       // resolution term
    float loghres = 0;    // ln hres
    int64_t ncur = 0;     // current number of clusters
    int64_t ktop = 0;     // highest live cluster index
    int64_t nobs = 0;     // n
    int64_t nvar = 0;     // p
    int64_t nvarsq = 0;   // p p
    int64_t ntri = 0;     // p (p + 1) / 2, the words of a packed scatter
    int64_t lrec = 0;     // words of one cluster record
    int64_t lscr = 0;     // first word of the scratch area
    int64_t ltop = 0;     // lowest allocated record word (LW + 1 when none)
    int64_t lspare = 0;   // one freed record kept for reuse, 0 if none
    float eps = 0;        // floor of hres
    float big = 0;        // start of every minimum search
    float logeps = 0;     // ln eps
    float logbig = 0;     // ln big
    float omega = 0;      // additive constant of model 2
};

extern "C" {
// IERR: 0 success, 1 workspace too small, 2 singular values not obtained,
// 3 arguments refused (a data box of no volume under noise, n below 3 (2
// for model 6), EPS or BIG not positive).  A model number outside 1 to 11
// runs model 1.  The seed read on entry is written back on
// every return after it.
S_EXPORT void mclust_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
                      float *scale, float *shape, const int32_t *model, int32_t *noise, float *w,
                      const int32_t *lw, int32_t *ierr, int32_t *nksize, int32_t *merge, float *crit,
                      const float *omega, const float *eps, const float *big, const int32_t *divisor);
// Relocation of the classification CLASS under models 1 to 6 (any other
// number relocates with model 1), plain or
// noise form; CRIT gets the criterion at the start and at the end and the
// number of proposals plus one (0 when nothing was relocated).  IERR as
// for mclust_, and 4 when model 2's noise form met a volume estimate not
// above the resolution: CLASS holds the moves made until then.
S_EXPORT void mreloc_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
                      float *scale, float *shape, const int32_t *model, const int32_t *noise, int32_t *cls,
                      const int32_t *maxit, float *w, const int32_t *lw, int32_t *ierr, const float *omega,
                      const float *eps, const float *big, const int32_t *divisor, float *crit);

// The model routines the drivers call, each callable on its own over the
// record the last driver call left (n, p, the floors, the workspace
// bounds); before any driver call they do nothing.  loc, link and cost are the workspace views W(2n+1), W(1) and
// W(4n+1); pooled (model 6) is W(4n+1) and is read through W.
S_EXPORT int32_t ijh_(const int32_t *i, const int32_t *j);
S_EXPORT void inmap_(int32_t *k, const int32_t *cls, int32_t *map);
S_EXPORT void lmp_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *w, int32_t *lfrom,
                   int32_t *linto, int32_t *lmean);
S_EXPORT void nxt_(float *x, const int32_t *ldx, int32_t *loc, float *cost);
S_EXPORT void t1_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, const float *mu,
                  float *v, const int32_t *init);
S_EXPORT void w1_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, float *s,
                  const float *mu, float *v, const int32_t *init);
S_EXPORT void w2_(float *x, const int32_t *ldx, const int32_t *k, int32_t *link, float *t, float *rr,
                  const int32_t *ldr, const float *mu, float *v, const int32_t *init);
S_EXPORT void w12_(float *t, float *rr, const int32_t *ldr, const float *s, const int32_t *init);
S_EXPORT void sngval_(float *rr, const int32_t *ldr, const int32_t *p, float *sv, float *e, float *work,
                      int32_t *info);
S_EXPORT void fst1_(float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link, float *cost,
                    float *w, const int32_t *noise);
S_EXPORT void fst2_(float *x, const int32_t *ldx, const float *shape, int32_t *loc, int32_t *link, float *cost,
                    float *w, const int32_t *noise);
S_EXPORT void fst3_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w,
                    const int32_t *noise);
S_EXPORT void fst4_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w,
                    const int32_t *noise);
S_EXPORT void fst5_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w,
                    const int32_t *noise);
S_EXPORT void fst6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *w, const int32_t *noise);
S_EXPORT void fst7_(float *x, const int32_t *ldx, int32_t *loc, float *cost, float *w);
// Models 1 to 5 in both forms: lmpK_, lmpKn_, updK_, updKn_ and nxtKn_;
// models 1 and 2 (with = 1) take the shape after LDX.  The list of models
// and the shape argument serve the definitions too.
#define KELB_MCLUST_MODELS(X) X(1, 1) X(2, 1) X(3, 0) X(4, 0) X(5, 0)
#define KELB_SHAPE_ARG_1 const float *shape,
#define KELB_SHAPE_ARG_0
#define KELB_MCLUST_ROUTINES(k, with)                                                                         \
    S_EXPORT void lmp##k##_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link,  \
                            float *w, int32_t *nksize, int32_t *merge, float *crit);                          \
    S_EXPORT void lmp##k##n_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link, \
                             float *w, int32_t *nksize, int32_t *merge, float *crit);                         \
    S_EXPORT void upd##k##_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link,  \
                            float *cost, float *w);                                                           \
    S_EXPORT void upd##k##n_(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with int32_t *loc, int32_t *link, \
                             float *cost, float *w);                                                          \
    S_EXPORT void nxt##k##n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *cost, float *w);
KELB_MCLUST_MODELS(KELB_MCLUST_ROUTINES)
#undef KELB_MCLUST_ROUTINES
S_EXPORT void lmp6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *pooled, float *w,
                    int32_t *nksize, int32_t *merge, float *crit);
S_EXPORT void lmp6n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *pooled, float *w,
                     int32_t *nksize, int32_t *merge, float *crit);
S_EXPORT void lmp7_(float *x, const int32_t *ldx, int32_t *loc, float *w, int32_t *nksize, int32_t *merge);
// Model 6's updates also choose the next pair.
S_EXPORT void upd6_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *pooled, float *w);
S_EXPORT void upd6n_(float *x, const int32_t *ldx, int32_t *loc, int32_t *link, float *pooled, float *w);
S_EXPORT void upd7_(float *x, const int32_t *ldx, int32_t *loc, float *cost, float *w, const int32_t *model);
// The relocations: CRIT0 and CRIT1 the criterion at the start and the end,
// NITER the proposals plus one (0 when nothing was relocated).
#define KELB_MCLUST_RELOCATE(name, with)                                                                   \
    S_EXPORT void name(float *x, const int32_t *ldx, KELB_SHAPE_ARG_##with const int32_t *k, int32_t *cls, \
                       int32_t *lab, int32_t *nk, int32_t *head, int32_t *next, float *crit0, float *crit1, \
                       int32_t *niter, float *sums, const int32_t *lds, float *term, float *w);
KELB_MCLUST_RELOCATE(rlc1_, 1)
KELB_MCLUST_RELOCATE(rlc1n_, 1)
KELB_MCLUST_RELOCATE(rlc2_, 1)
KELB_MCLUST_RELOCATE(rlc3_, 0)
KELB_MCLUST_RELOCATE(rlc3n_, 0)
KELB_MCLUST_RELOCATE(rlc4_, 0)
KELB_MCLUST_RELOCATE(rlc4n_, 0)
KELB_MCLUST_RELOCATE(rlc5_, 0)
KELB_MCLUST_RELOCATE(rlc5n_, 0)
#undef KELB_MCLUST_RELOCATE
// Model 2's noise form keeps each group's largest scatter eigenvalue over
// its size in LMAX.
S_EXPORT void rlc2n_(float *x, const int32_t *ldx, const float *shape, const int32_t *k, int32_t *cls,
                     int32_t *lab, int32_t *nk, int32_t *head, int32_t *next, float *crit0, float *crit1,
                     int32_t *niter, float *sums, const int32_t *lds, float *term, float *lmax, float *w);
// Model 6: SCAT holds one packed scatter matrix of LDSC = p(p+1)/2 words per group.
S_EXPORT void rlc6_(float *x, const int32_t *ldx, const int32_t *k, int32_t *cls, int32_t *lab, int32_t *nk,
                    int32_t *head, int32_t *next, float *crit0, float *crit1, int32_t *niter, float *sums,
                    const int32_t *lds, float *scat, const int32_t *ldsc, float *w);
S_EXPORT void rlc6n_(float *x, const int32_t *ldx, const int32_t *k, int32_t *cls, int32_t *lab, int32_t *nk,
                     int32_t *head, int32_t *next, float *crit0, float *crit1, int32_t *niter, float *sums,
                     const int32_t *lds, float *scat, const int32_t *ldsc, float *w);

S_EXPORT void mtree_(const int32_t *n, int32_t *merge, int32_t *order, int32_t *work);
S_EXPORT void mclass_(const int32_t *n, const int32_t *ncl, int32_t *nclcur, const int32_t *merge,
                      int32_t *stage, int32_t *label);
}
