// Model-based hierarchical clustering in single precision: the record one
// driver call shares with its model routines, and the .Fortran entries
// (agglomeration, merge tree, classifications).
#pragma once

#include <cstdint>

#include <S.h>

// One driver call's shared state; set afresh by each call before any
// routine reads it.  Workspace positions are 64-bit (n(n-1) overflows 32).
struct mclust_common {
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
// 3 arguments refused (a model number outside 1 to 11, a data box of no
// volume under noise, n below 3 (2 for model 6),
// EPS or BIG not positive).  The seed read on entry is written back on
// every return after it.
S_EXPORT void mclust_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
                      float *scale, float *shape, const int32_t *model, int32_t *noise, float *w,
                      const int32_t *lw, int32_t *ierr, int32_t *nksize, int32_t *merge, float *crit,
                      const float *omega, const float *eps, const float *big, const int32_t *divisor);
// Relocation of the classification CLASS under models 1 to 6, plain or
// noise form; CRIT gets the criterion at the start and at the end and the
// number of proposals plus one (0 when nothing was relocated).  IERR as
// for mclust_, and 4 when model 2's noise form met a volume estimate not
// above the resolution: CLASS holds the moves made until then.
S_EXPORT void mreloc_(float *x, const int32_t *ldx, const int32_t *n, const int32_t *p, const int32_t *digits,
                      float *scale, float *shape, const int32_t *model, const int32_t *noise, int32_t *cls,
                      const int32_t *maxit, float *w, const int32_t *lw, int32_t *ierr, const float *omega,
                      const float *eps, const float *big, const int32_t *divisor, float *crit);
S_EXPORT void mtree_(const int32_t *n, int32_t *merge, int32_t *order, int32_t *work);
S_EXPORT void mclass_(const int32_t *n, const int32_t *ncl, int32_t *nclcur, const int32_t *merge,
                      int32_t *stage, int32_t *label);
}
