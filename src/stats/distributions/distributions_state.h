// The distributions' state: the mutable state of src/stats/distributions/ that belongs to
// one engine, reached through distributions_st().  Every field carries its initial value;
// drop_distributions_state gives the record back (the next use makes it anew).
#pragma once

#include <cstdint>

#include "core/evaluator.h"
#include "stats/distributions/distributions.h"

// ---- discrete.cc: set-ups of the variate generators, kept while the
// parameters repeat (the key fields say for which).
struct poisson_setup {
    double lambda = -1;                            // key
    double exp_minus_lambda = 0;                   // lambda < 8
    double mu = 0, delta = 0, cp = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c = 0;  // lambda >= 8
};
struct waiting_setup {
    double n = -1, p = -1;  // key
    double c = 0;           // -log(1 - p)
};
struct rejection_setup {
    double n = -1, p = -1;  // key
    double q = 0, np = 0, nq = 0, npq = 0, d1 = 0, d2 = 0, s1 = 0, s2 = 0, c1 = 0, c2 = 0, cc = 0,
           a1 = 0, a2 = 0, a3 = 0, a4 = 0;
};

// ---- ranks.cc: sample sizes 0 to 49 index the memo tables.
constexpr int rank_memo_sizes = 50;
// Rows: the larger sample size, columns: the smaller.  Each entry, once
// made, holds floor(m n / 2) + 1 counts (in the long-lived heap); -1 marks
// a count not yet computed.
using rank_memo_table = double *[rank_memo_sizes][rank_memo_sizes];

// ---- multcomp.cc
constexpr int dunnett_max = 1000;  // treatments the Dunnett integrand takes

struct distributions_state {
    // ---- checks.cc
    int dist_na_seen = 0;  // a point, parameter or result slot is missing or marked

    // ---- uniform.cc
    uint32_t seed_congr = 0;  // congruential word (multiplier 69069); odd once loaded
    uint32_t seed_taus = 0;   // shift-register word (shifts 15 and 17)
    int seed_read = 0;        // 1 between seed_in/setseed and seed_out

    // ---- discrete.cc
    poisson_setup pois_cache;         // the last Poisson mean's set-up
    waiting_setup waiting_cache;      // the last binomial of the waiting-time method
    rejection_setup rejection_cache;  // the last binomial of the rejection method

    // ---- incomplete.cc: tunables
    double gamma_normal_approx_min_df = 1e8;  // shapes at or above use normal forms
    int32_t invibeta_bisections = 10;         // bisection steps per round
    int32_t invibeta_secants = 40;            // regula falsi steps per round
    int32_t invibeta_rounds = 5;              // rounds before giving up

    // ---- multcomp.cc: the parameters of the integrands, which the
    // quadrature calls with the variable only
    int dun_n = 0, dun_type = 0;           // treatments; one- or two-sided
    double dun_df = 0, dun_q = 0, dun_s = 0;  // degrees of freedom, quantile, outer variable
    double dun_lambda[dunnett_max] = {};   // the correlation terms
    double mvt_n = 0, mvt_df = 0, mvt_rho = 0, mvt_q = 0, mvt_s = 0;  // likewise, equal correlation
    int mvt_type = 0;                      // one- or two-sided
    double tuk_k = 0, tuk_df = 0, tuk_q = 0, tuk_s = 0;  // the studentized range's

    // ---- ranks.cc
    rank_memo_table mw_memo = {};       // Mann-Whitney counts
    rank_memo_table fwilcox_memo = {};  // the same counts for the vectorised entry

    // ---- fisher_entries.cc: the log tables of the by-reference entries of
    // the Fisher network, F[i] = log i! and G[i] = log i, made on first use
    bool fisher_logs_made = false;
    double fisher_F[201] = {}, fisher_G[201] = {};
};

KELB_STATE_ACCESSOR(distributions_state, distributions, distributions_st)
