// The minimum lengths of the PORT arrays per algorithm code, shared by the
// defaults and the parameter check.
#pragma once

#include <cstdint>

namespace port {

struct code_table {
    int min_liv;       // fixed iv positions; iv(58) starts one past them
    int min_lv;        // fixed v positions; iv(42) starts one past them
    int saved_area;    // iv(49): first word of the saved parameters
    int n_parameters;  // iv(50): tunable parameters of the family
};
// code is 1..4.
const code_table &table_of(int code);

// What a driver does with iv(1) = 0: divset_ with its code.  False when
// divset_ found an array too short (iv(1) 15 or 16, with iv(44) or iv(45)
// the least length); the driver then returns at once.
bool start_defaults(int32_t code, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v);

}  // namespace port
