// The minimum lengths of the PORT arrays per algorithm code, shared by the
// defaults and the parameter check.
#pragma once

#include <cstdint>

#include "numerical/optimisation/port/port.h"

namespace port {

struct code_table {
    int min_liv;       // fixed iv positions; iv(IV_IVFREE) starts one past them
    int min_lv;        // fixed v positions; iv(IV_LMAT) starts one past them
    int saved_area;    // iv(IV_PARSAV): first word of the saved parameters
    int n_parameters;  // iv(IV_NVDFLT): tunable parameters of the family
};
// code is 1..4.
const code_table &table_of(int code);

// What a driver does with iv(IV_STATUS) = 0: divset_ with its code.  False when
// divset_ found an array too short (iv(IV_STATUS) 15 or 16, with iv(IV_LIVNEED) or iv(IV_LVNEED)
// the least length); the driver then returns at once.
bool start_defaults(int32_t code, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v);

// The minimisers, with a hook called at the start of every iteration
// (null: none); drmng_, drmnf_ and drmnh_ are these without one.
// rmng and rmnh are also drmngb_'s and drmnhb_'s cores, on the box b
// (null: none; the hook is for the unbounded use).
void rmng(const double *b, double *d, const double *fx, const double *g, int32_t *iv,
          const int32_t *liv, const int32_t *lv, const int32_t *n, double *v, double *x,
          port_trace_hook trace);
void rmnf(double *d, double *fx, int32_t *iv, const int32_t *liv, const int32_t *lv,
          const int32_t *n, double *v, double *x, port_trace_hook trace);
void rmnh(const double *b, double *d, const double *fx, const double *g, double *h, int32_t *iv,
          const int32_t *lh, const int32_t *liv, const int32_t *lv, const int32_t *n, double *v,
          double *x, port_trace_hook trace);

// The callback drivers' loops over those minimisers, with the function
// value in the given cell: over the unbounded ones when b is null (inner
// goes to them as their hook), else over their bounded twins drmnfb_,
// drmngb_ and drmnhb_ on the box b.  trace is called as dmnf_ and dmng_
// call theirs (null: not at all).
void mnf_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, int32_t *ipass,
                double *dpass, void *fpass, double &cell, port_trace_hook inner,
                port_trace_hook trace);
void mng_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_grad_routine fngrad, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner, port_trace_hook trace);
void mnh_driver(const int32_t *n, double *d, double *x, const double *b, port_fn_routine fnval,
                port_gh_routine fngh, int32_t *iv, const int32_t *liv, const int32_t *lv,
                double *v, int32_t *ipass, double *dpass, void *fpass, double &cell,
                port_trace_hook inner);

}  // namespace port
