// Local scoring through S: the compiled fitting loops hand the additive
// predictor to an S call after each fit and read back the new working
// weights and response (init_call, vexalnscall_), and the parametric loop
// of weighted least-squares fits (wlsfit_, glmfit_).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/local_scoring.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// While a compiled loop runs with its callback: refuses a nested fit, and
// forgets the recorded frame and call when the loop ends, normally or by
// an error, so that no later call can evaluate in an ended frame.
class callback_scope {
public:
    explicit callback_scope(bool on);
    ~callback_scope();
    callback_scope(const callback_scope &) = delete;
    callback_scope &operator=(const callback_scope &) = delete;

private:
    bool on_;
};

// The weighted QR of x (n by p, rows times the root weights) with limited
// pivoting at tolerance 1e-7: root and unroot receive the root weights and
// their reciprocals (0 where w <= 0); work holds 2p doubles.  Raises an S
// error when every weighted column is 0.
void weighted_qr(const double *x, long n, long p, const double *w, double *root, double *unroot, double *qr,
                 double *qraux, int32_t *pivot, int32_t *rank, double *work);

extern "C" {
// Records the frame, from *frame up through the callers (frame 1 never
// searched), that holds c.list, and the S call (the first element of
// call) to evaluate there.
S_EXPORT void init_call(const int32_t *frame, s_object **call);
// Writes fit (n) into c.list$fit, evaluates the recorded call in its frame
// and reads back one.more into *flag, c.list$wz into wz and c.list$z into
// z; each component must have exactly n values.
S_EXPORT void vexalnscall_(const int32_t *n, int32_t *flag, double *wz, double *z, const double *fit);
// One weighted least-squares fit of z on x: rank 0 asks for a new QR (z is
// then multiplied by the root weights in place), else the stored QR is
// reused on z as given.  Fitted values where w <= 0 come from x beta.
S_EXPORT void wlsfit_(const double *x, const int32_t *n, const int32_t *p, double *z, const double *w,
                      double *beta, double *fitted, double *effects, double *qr, double *qraux, int32_t *rank,
                      int32_t *pivot, double *root, double *unroot, double *work);
// Weighted fits repeated through the callback while S says go on; work is
// 2n + 2p doubles.
S_EXPORT void glmfit_(const double *x, const int32_t *n, const int32_t *p, const int32_t *callback, double *z,
                      double *w, double *beta, double *fitted, double *effects, double *qr, double *qraux,
                      int32_t *rank, int32_t *pivot, double *work);
}
