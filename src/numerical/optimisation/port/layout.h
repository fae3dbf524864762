// The minimum lengths of the PORT arrays per algorithm code, shared by the
// defaults and the parameter check.
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/port/layout.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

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

}  // namespace port
