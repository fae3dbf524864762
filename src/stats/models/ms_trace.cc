// ms() tracing: mstrac_ hands the progress of an iteration to the S
// tracer; the loop copies of the PORT drivers call it at the start of
// every iteration.  Also the Hessian fill, the minimiser-error report and
// two empty summary entries.
#include <cstdio>
#include <string>

#include "core/core.h"
#include "core/evaluator.h"
#include "numerical/optimisation/optimisation.h"
#include "numerical/optimisation/port/positions.h"
#include "stats/models/models_state.h"
#include "stats/models/ms.h"
#include "stats/models/ms_state.h"
#include "stats/models/nonlinear_frame.h"
#include "storage/storage.h"

using namespace port;
using namespace port::positions;

// Hands out the engine's one trace record, which setup_min and driver_start fill and mstrac_
// reads. The msrmn wrappers and the msmn driver loops pass mstrac_ as the hook to the shared PORT
// routines, so progress flows from the minimiser through mstrac_ to the S function. The record
// must be filled before a traced run, because the lengths given to the S call for iv and v come
// from it. The same record keeps mneri1_ silent until the first setup_min.
ms_trace_state &ms_trace() { return models_st().ms_trace; }

extern "C" {

void mstrac_(const double *d, const double *g, const int32_t *iv_, const int32_t *,
             const int32_t *, const int32_t *n, const double *v_, const double *x) {
    const ms_trace_state &trace = ms_trace();
    // PORT uses status 1 and 2 to ask for another evaluation; higher ones mean it has stopped or
    // was given special instructions, and those are not traced.
    if (!trace.flag || !trace.tracer || iv_[IV_STATUS - 1] > 2) return;
    civec iv{iv_};
    cdvec v{v_};
    const int32_t p = *n;
    // The second number leaves out the evaluations PORT spent on a covariance: 12 calls with 2 of
    // them for that show as 10. The array has to stay at nine entries to agree with lengths[0].
    double summary[9] = {double(iv(IV_NITER)), double(iv(IV_NFCALL) - iv(IV_NFCOV)), v(V_F), double(trace.flag),
                         v(V_FDIF),          v(V_PREDUC),                   v(V_RELDX), v(V_STPPAR),
                         v(V_DSTNRM)};
    const long level = nl_level();
    // For p = 3 the length is 0, 3 or 3 + 6 = 9 at levels 0, 1 and 2. At level 2 the packed
    // Hessian is read on from the end of the gradient, so the two must be adjacent behind g.
    int32_t glen = level == 0 ? 0 : level == 1 ? p : p + p * (p + 1) / 2;
    // Gives the zero-length gradient argument a valid address when the model has no derivatives.
    double empty = 0.0;
    void *args[6] = {summary, const_cast<double *>(x), glen ? const_cast<double *>(g) : &empty,
                     const_cast<double *>(d), const_cast<int32_t *>(iv_), const_cast<double *>(v_)};
    // Writable arrays rather than literals, because modes holds plain char pointers.
    char dbl[] = "double", integer[] = "integer";
    char *modes[6] = {dbl, dbl, dbl, dbl, integer, dbl};
    int32_t lengths[6] = {9, p, glen, p, static_cast<int32_t>(trace.liv),
                          static_cast<int32_t>(trace.lv)};
    void *results[1] = {nullptr};
    // No results are asked for, so whatever the tracer returns is only passed to cleanup_call_S.
    s_object *value = call_S(trace.tracer, 6, args, modes, lengths, nullptr, 0, results);
    cleanup_call_S(value);
}

void msrmng_(double *d, const double *fx, const double *g, int32_t *iv, const int32_t *liv,
             const int32_t *lv, const int32_t *n, double *v, double *x) {
    rmng(nullptr, d, fx, g, iv, liv, lv, n, v, x, mstrac_);
}

void msrmnf_(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
             const int32_t *n, double *v, double *x) {
    rmnf(d, fx, iv, liv, lv, n, v, x, mstrac_);
}

void msrmnh_(double *d, const double *fx, const double *g, double *h, int32_t *iv,
             const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
             double *x) {
    rmnh(nullptr, d, fx, g, h, iv, lh, liv, lv, n, v, x, mstrac_);
}

// The function value lives in a cell of the engine's state that belongs to this driver alone; the
// other two loops have their own.
void msmnf_(const int32_t *n, double *d, double *x, port_fn_routine fnval, int32_t *iv,
            const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass, double *dpass,
            void *fpass) {
    mnf_driver(n, d, x, nullptr, fnval, iv, liv, lv, v, ipass, dpass, fpass,
               models_st().msmnf_cell, mstrac_, nullptr);
}

void msmng_(const int32_t *n, double *d, double *x, port_fn_routine fnval, port_fn_routine fngrad,
            int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
            double *dpass, void *fpass) {
    mng_driver(n, d, x, nullptr, fnval, fngrad, iv, liv, lv, v, ipass, dpass, fpass,
               models_st().msmng_cell, mstrac_, nullptr);
}

void msmnh_(const int32_t *n, double *d, double *x, port_fn_routine fnval, port_gh_routine fngh,
            int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
            double *dpass, void *fpass) {
    mnh_driver(n, d, x, nullptr, fnval, fngh, iv, liv, lv, v, ipass, dpass, fpass,
               models_st().msmnh_cell, mstrac_);
}

void mcalcx_(port_fn_routine routine, const int32_t *n, const double *x, int32_t *nf, double *f,
             int32_t *ipass, double *dpass, void *fpass) {
    routine(n, x, nf, f, ipass, dpass, fpass);
}

void mcalcy_(port_gh_routine routine, const int32_t *n, const double *x, int32_t *nf, double *g,
             double *h, int32_t *ipass, double *dpass, void *fpass) {
    routine(n, x, nf, g, h, ipass, dpass, fpass);
}

// Expands a packed triangle into column-major storage, multiplying each element by both scale
// factors. With p = 3, row 3 and column 1 go to h[2], scaled by d[2] * d[0]. Elements above the
// diagonal are not written.
void hmfill_(const double *packed_h, double *h, const int32_t *n, const double *d) {
    const long p = *n;
    // Rows and columns count from 1 to suit packed(), hence the - 1 on each array index.
    for (long i = 1; i <= p; ++i)
        for (long j = 1; j <= i; ++j)
            h[(i - 1) + (j - 1) * p] = packed_h[packed(i, j) - 1] * d[i - 1] * d[j - 1];
}

// Turns a minimiser's error into an S warning, so the run goes on. Text "bad" with code 5 reads
// "Minimizer error:bad(5)"; a null text leaves just the prefix and the code.
void mneri1_(const char *text, void *, void *, long code) {
    if (ms_trace().error_mode < 1) return;
    evaluator_record *ev = S_evaluator;
    std::string msg = "Minimizer error:";
    msg += text ? text : "";
    // Enough for the longest 64-bit code: 20 characters with the sign, two parentheses and the
    // terminator make 23.
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%ld)", code);
    msg += buf;
    char *stored = static_cast<char *>(S_alloc(msg.size() + 1, 1, ev));
    msg.copy(stored, msg.size());
    // The text goes through "%s", so a percent sign in it is not taken as a format.
    s_warning(ev, "%s", stored);
}

// Neither summary routine reads its arguments, so null pointers are fine.
void mnsumf_(void *, void *, void *, void *, void *, void *) {}
void mnsumi_(void *, void *, void *, void *, void *, void *) {}

}  // extern "C"
