// The classic statistics routines' state: what a routine keeps from one
// call to the next for the engine, reached through classic_st().  Every
// field carries its initial value; drop_classic_state gives the record back
// (the next use makes it anew).
#pragma once

#include <cstdint>

#include "core/evaluator.h"
#include "stats/classic/classic.h"

struct classic_state {
    // ---- the commands' names from their last regular calls, for the
    // clean-up call's message ----
    int32_t dist_name = 0;   // distances.cc
    int32_t hclus_name = 0;  // clustering.cc
    int32_t splin_name = 0;  // spline.cc

    // ---- the stem-and-leaf display (stem.cc) ----
    int32_t stem_power = 0;  // decimal position of the last display
    int32_t stem_k = 0;      // its lines-per-stem code; 0: no display yet

    // ---- the orthogonalisation's control block (gram_schmidt.cc): gs_
    // sets the last three, every orthogonalisation sets failed ----
    struct orthog_control_block {
        int32_t failed = 0;       // logical: the latest one did not settle
        float coef_weight = 0;    // weight of the coefficient increments
        float ratio = 0;          // shrink factor a pass may show and pass
        float rel_tol = 0;        // relative size of a negligible residual
    } orthog_control;

    // ---- scattered-data interpolation: the location pass of idlctn_
    // (cleared by the entry points before each pass) and the piece idptip_
    // evaluated last ----
    int32_t locate_prepared = 0;     // the section table of this pass is built
    int32_t locate_previous = 0;     // region code of the last point located
    float locate_bounds[4] = {};     // xs1, xs2, ys1, ys2
    int32_t locate_counts[9] = {};   // triangles listed per section
    int32_t piece_code = 0;          // region of the remembered piece; 0: none
    float piece[48] = {};            // its coefficients and frame
};

KELB_STATE_ACCESSOR(classic_state, classic, classic_st)
