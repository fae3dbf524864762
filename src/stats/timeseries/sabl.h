// SABL, the resistant seasonal adjustment: the routines shared by its
// stages.  Every routine is single precision, takes its arguments by
// reference and reports through the status word and the message table
// (ewrt_); work space comes from the storage stack and is given back on
// every exit, an error's included (sabl_stack_mark).
#pragma once
#ifndef KELB_IN_STATS_TIMESERIES
#error "stats/timeseries/sabl.h is private to src/stats/timeseries/: include stats/timeseries/timeseries.h"
#endif

#include <S.h>

#include <cstdint>

// The status word every SABL routine reads and sets: 0 nothing to report,
// 1 a warning that changes nothing later, 2 an error was reported, 3 a
// warning after which a stage was skipped or changed.
int32_t &sabl_status();

// Sets the status word to status and reports the message of code (an
// error code never returns).
void sabl_report(int32_t code, int32_t status);

// The days of a month of the Gregorian calendar.
int32_t sabl_month_days(int32_t year, int32_t month);

// The storage stack's level at construction; the destructor releases every
// record taken since, on a normal return and on an error's unwinding alike.
class sabl_stack_mark {
public:
    sabl_stack_mark();
    ~sabl_stack_mark();
    sabl_stack_mark(const sabl_stack_mark &) = delete;
    sabl_stack_mark &operator=(const sabl_stack_mark &) = delete;
    float *reals(long n);      // n reals (at least one) from the stack
    int32_t *integers(long n); // n integers (at least one) from the stack

private:
    int32_t level_;
};

// 2^-122: a weight at or below it counts as absent.
constexpr float zero_level = 0x1p-122f;

// Bisquare weight at distance d from the centre for scale c.
inline float bisquare(long d, long c) {
    const float u = static_cast<float>(d) / static_cast<float>(c);
    return (1 - u * u) * (1 - u * u);
}

// The number of values from period m1 of year y1 to m2 of y2, np a cycle,
// after a first period outside 1..np becomes 1 and a last one np.
long sabl_span(int32_t &m1, int32_t y1, int32_t &m2, int32_t y2, int32_t np);
// The number of revised values of a span starting in year ry and ending
// with period m2 of year y2.
long sabl_revision_count(int32_t ry, int32_t m2, int32_t y2, int32_t np);

extern "C" {
// Messages and status.
S_EXPORT void ewrt_(const int32_t *code);
S_EXPORT void twrt_(const int32_t *code);

// Sorting and vector utilities.
S_EXPORT void bsorti_(float *x, const int32_t *n, int32_t *ind);
S_EXPORT void sortx_(float *x, const int32_t *n, const int32_t *ranks, const int32_t *nr);
S_EXPORT void sort0_(float *x, const int32_t *n);
S_EXPORT float xmed_(const float *x, const int32_t *n);
S_EXPORT void rangc_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT float zrol_(float *z);
S_EXPORT float bpnorm_(const float *x);
S_EXPORT float bqnorm_(const float *p);
S_EXPORT void absv_(const float *x, const int32_t *n, float *y);
S_EXPORT void add_(const float *x, const float *y, const int32_t *n, float *z);
S_EXPORT void subt_(const float *x, const float *y, const int32_t *n, float *z);
S_EXPORT void vexalpslmult_(const float *x, const float *y, const int32_t *n, float *z);
S_EXPORT void div_(const float *x, const float *y, const int32_t *n, float *z);
S_EXPORT void radd_(const float *c, const float *x, const int32_t *n, float *z);
S_EXPORT void rmult_(const float *c, const float *x, const int32_t *n, float *z);
S_EXPORT void rdiv_(const float *c, const float *x, const int32_t *n, float *z);
S_EXPORT void rmovf_(const float *x, const int32_t *n, float *y);
S_EXPORT void brput_(const float *c, float *x, const int32_t *n);
S_EXPORT void ivec_(const int32_t *n, int32_t *iv);
S_EXPORT void rvec_(const float *a, const float *b, const float *h, float *x);
S_EXPORT float sumx_(const float *x, const int32_t *n);
S_EXPORT float sxy_(const float *x, const float *y, const int32_t *n);

// Running medians and resistant lines.
S_EXPORT void biswt_(const int32_t *l, float *w);
S_EXPORT float athaf_(const float *x, const float *w, const int32_t *ord, const float *half, const int32_t *k);
S_EXPORT void dma_(const float *x, const int32_t *n, const int32_t *k, float *y);
S_EXPORT void dmm_(const float *x, const int32_t *n, const int32_t *k, float *y);
S_EXPORT void dwmm_(const float *x, const int32_t *n, const int32_t *k, const float *w, const int32_t *endline,
                    float *y);
S_EXPORT float segl_(const float *x, const int32_t *n, const int32_t *l, const float *w, const int32_t *t);
S_EXPORT void seaot_(const float *x, const int32_t *n, const int32_t *j, const int32_t *np, float *v, int32_t *m);
S_EXPORT void seain_(const float *v, const int32_t *m, const int32_t *j, const int32_t *np, float *x);

// Local weighted lines and robustness weights.
S_EXPORT void dwls_(const float *y, const int32_t *n, const int32_t *k, const float *w, const int32_t *lo,
                    const int32_t *hi, const int32_t *robust, const float *rm, const float *rc,
                    const int32_t *line, float *out);
S_EXPORT void linew_(const float *x, const float *v, const int32_t *n, const int32_t *t, float *u);
S_EXPORT void drwt_(const float *r, const int32_t *n, const int32_t *k, const float *w, float *rw);

// The power transformation and its choice.
S_EXPORT void ptr_(const float *x, const int32_t *n, float *p, float *y);
S_EXPORT void ptri_(const float *x, const int32_t *n, const float *p, float *y);
S_EXPORT void pfit_(const float *x, const int32_t *n, const int32_t *np, const float *powers, const int32_t *npow,
                    float *crit, float *powout);
S_EXPORT void mmidn_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                     const int32_t *np, int32_t *cnt, float *mm);
S_EXPORT float trmn_(const float *x, const int32_t *n, const float *g);
S_EXPORT void prreg_(float *x, float *y, const int32_t *n, float *t);
S_EXPORT void line9_(const float *x, const float *y, const int32_t *n, float *yfit);
S_EXPORT void line_(const float *x, const float *y, const int32_t *n, float *a, float *b, float *r);
S_EXPORT void rangv_(const float *x, const int32_t *n, float *lo, float *hi);

// Calendar regressors and arithmetic.
S_EXPORT void cday_(const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                    const int32_t *easter, const float *hw, const float *p, float *x, const int32_t *ld);
S_EXPORT void ccom_(const float *coef, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                    const int32_t *easter, const float *hw, const float *p, float *out);
S_EXPORT int32_t mdow_(const int32_t *year, const int32_t *month, const int32_t *day);
S_EXPORT void meast_(const int32_t *year, int32_t *month, int32_t *day);
S_EXPORT int32_t mleap_(const int32_t *year);

// The calendar regression fit.
S_EXPORT void cfit_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                    const int32_t *easter, const float *hw, const int32_t *tw, const int32_t *sw, const float *p,
                    float *coef, float *stat, float *fitted, float *resid);
S_EXPORT void cmp_(float *y, const float *irr, const float *rw, const int32_t *n, const int32_t *tw,
                   const int32_t *sw);
S_EXPORT void crreg_(const float *x, const float *y, const int32_t *m, const int32_t *ld, const int32_t *q,
                     const int32_t *nh, const int32_t *nb, const float *ch, const float *cb, float *coef,
                     float *stat, float *w, float *r);
S_EXPORT void crwls_(const float *x, const float *y, const int32_t *m, const int32_t *ld, const int32_t *q,
                     const float *w, float *coef, float *r);
S_EXPORT void regad_(float *t, const int32_t *q, const int32_t *ld, float *z, float *u, float *v);
S_EXPORT void backu_(const float *t, const int32_t *q, const int32_t *ld, const float *z, float *b);
S_EXPORT void crrs_(float *r, const float *y, const float *w, const int32_t *m, float *stat);

// Revisions.
S_EXPORT void rgo_(const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2, const int32_t *np,
                   int32_t *rm, int32_t *ry);
S_EXPORT void rev_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                   const int32_t *np, const int32_t *tw, const int32_t *sw, const float *p, const int32_t *ry,
                   int32_t *kind, float *rev);

// The entry points.
S_EXPORT void sabl_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                    const int32_t *n, const int32_t *np, int32_t *nrev, const float *powers, const int32_t *npow,
                    const int32_t *cal, const int32_t *tw, const int32_t *sw, int32_t *dorev, float *powout,
                    float *crit, float *xm, float *xt, float *trend, float *calcomp, float *seasonal,
                    float *irregular, float *adjusted, float *weights, float *revisions);
S_EXPORT void sablp_(const float *x, const int32_t *n, const int32_t *np, const int32_t *npow, const float *power,
                     const void *unused, float *powout, float *xt);
S_EXPORT void sablm_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                     float *xm);
S_EXPORT void sablc_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                     const int32_t *tw, const int32_t *sw, const float *power, const void *unused, float *calcomp,
                     float *xc);
S_EXPORT void sabld_(const float *x, const int32_t *n, const int32_t *np, const int32_t *tw, const int32_t *sw,
                     float *trend, float *seasonal, float *irregular, float *adjusted, float *weights);
S_EXPORT void sablr_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
                     const int32_t *np, const int32_t *tw, const int32_t *sw, const float *power, int32_t *kind,
                     float *revisions);

// The decomposition and the projection of the seasonal part.
S_EXPORT void dcom_(const float *x, const int32_t *n, const int32_t *np, const int32_t *tw, const int32_t *sw,
                    const int32_t *niter, float *trend, float *seasonal, float *irregular, float *weights);
S_EXPORT void dpse_(const float *s, const int32_t *n, const int32_t *np, const int32_t *sw, float *p);
}
