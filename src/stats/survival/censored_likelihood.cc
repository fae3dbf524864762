// The censored-data log-likelihood.  A row's term is the log-probability of
// what was seen (density, tail or interval) less the log-probability of
// its truncation range; an interval probability is floored at 1e-35 so a
// degenerate interval costs log(1e-35) rather than -Inf.  The smallest
// extreme value family's sum, the one most fits take, goes by blocks of
// rows through the vector kernels of censored_kernels.h, the blocks of a
// large fit spread over the worker threads.
#include "stats/survival/censored_likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "platform/platform.h"
#include "stats/survival/censored_families.h"
#include "stats/survival/censored_kernels.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/survival_state.h"

namespace {

using censored_kernels::z_limits;

// Picks limits by family; any kdist outside 3 to 6 gets the extreme value set. That set is
// lopsided because its upper tail is exp(-e^z): at z = 4.2 it is already about 1e-29. The sets are
// static, so callers may keep the reference through a whole pass.
const z_limits &limits_of(int32_t kdist) {
    static const z_limits sev{-18.9, 4.2, -9.5, 2.15}, nor{-7.9, 7.9, -4.0, 4.0}, logi{-18.9, 18.9, -9.5, 9.5};
    if (kdist == 3 || kdist == 4) return nor;
    if (kdist == 5 || kdist == 6) return logi;
    return sev;
}

// z kept where the family's logarithms are finite; soft is the switch that
// the minimiser sets, read once per pass over the rows by the callers.
inline double bounded_z(double z, const z_limits &l, bool soft) { return censored_kernels::bounded(z, l, soft); }

}  // namespace

const censored_kernels::z_limits &censored_z_limits(int32_t kdist) { return limits_of(kdist); }

// Reads the soft switch on every call. With soft limits the hard ones are not applied: for the
// normal family z = 6 becomes 4 + 2 / (1 + 2/4) = 5.33, and the result approaches 8 as z grows.
double ztran_(const double *zp, const int32_t *kdist) {
    return bounded_z(*zp, limits_of(*kdist), survival_st().censored_soft);
}

// One log-probability for an observation code, or for a truncation code passed negated. Negation
// swaps the tails, so 2 shares a branch with -3, and 3 with -2. Codes without a case, 5 among
// them, take the density. z2 is read only for 4 and -4, and both z values must already be limited.
double flikei_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *kdist) {
    switch (*c) {
        case 2:
        case -3: return fcdfml_(z1, kdist);
        case 3:
        case -2: return phibl_(z1, kdist);
        case 4:
        case -4: {
            double P = phibf_(z2, kdist) - phibf_(z1, kdist);
            // The floor also catches an interval whose ends are reversed or equal, where P is zero
            // or negative; the row then contributes about -80.6.
            if (P < 1e-35) P = 1e-35;
            return std::log(P);
        }
        default: return fpdfl_(z1, lsig, kdist);
    }
}

double fliket_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *nty,
               const int32_t *t, const double *tz1, const double *tz2, const int32_t *kdist) {
    double v = flikei_(c, z1, z2, lsig, kdist);
    // Dividing by the probability of the truncation range becomes a subtraction of logs.
    // Truncation code 1 means no bounds for this row. The code is negated so that flikei_ takes
    // the tail or interval that could have been observed.
    if (*nty != 0 && *t != 1) {
        const int32_t mt = -*t;
        v -= flikei_(&mt, tz1, tz2, lsig, kdist);
    }
    return v;
}

namespace {

// The standardised values of row i (0-based) at location mu and scale sigma.
struct row_values {
    int32_t c = 0, t = 1;
    double jac = 0, z1 = 0, z2 = 0, tz1 = 0, tz2 = 0;
};

// Only the values that the row's code needs are filled; the rest keep their zeros. The upper end
// comes from column ny, so with ny = 1 both ends read the same column. The truncation bounds are
// limited in the same way as the response, which keeps the two log-probabilities comparable.
template <typename T>
inline row_values row_at(size_t i, int32_t c, double mu, double sigma, const T *y, const int32_t *nty, const T *ty,
                         const float *tcodes, int32_t nrow, int32_t ny, const int32_t *kdist, const z_limits &l,
                         bool soft) {
    row_values r;
    r.c = c;
    const double delta = c == 5 ? 0.0001 : 0;
    // Even kdist values are the log-scale families: y is then the log of the response, and an
    // exact density on the original scale carries an extra -y. Tails and intervals are
    // probabilities, which a change of scale leaves alone.
    if ((*kdist % 2) == 0 && c == 1) r.jac = -y[i];
    r.z1 = bounded_z((y[i] - mu - delta) / sigma, l, soft);
    if (c >= 4) r.z2 = bounded_z((y[i + static_cast<size_t>(ny - 1) * nrow] - mu + delta) / sigma, l, soft);
    if (*nty > 0) {
        r.tz1 = bounded_z((ty[i] - mu) / sigma, l, soft);
        r.t = censored_code(tcodes[i]);
        if (r.t == 4) r.tz2 = bounded_z((ty[i + static_cast<size_t>(nrow)] - mu) / sigma, l, soft);
    }
    return r;
}

// Below print level 4 beta is left untouched. Otherwise the intercept has the start shift q sigma
// taken off after the unscaling.
void trace_beta(const double *gam, const double *dvec, const double *tmat, const int32_t *nparm, double *beta,
                double sigma, double q) {
    if (survival_st().censored_kprint < 4) return;
    combet_(gam, dvec, tmat, nparm, beta);
    beta[0] -= sigma * q;
}

// The smallest extreme value family on a block of rows: sum with the
// block's terms added.  The exponentials go a block at a time: e^z at every
// row, then for the intervals e^z at the upper end and e^(-e^z) - 1 = -F at
// both ends; the terms are chosen by code without branches (the codes come
// in no order) and summed in four interleaved parts.  The rare terms
// (left-censored, truncated, codes beyond 4) are made again one by one.
template <typename T>
double extreme_block(double sum, size_t i0, int32_t nb, const int32_t *c, const double *mu, double sigma,
                     double lsig, const T *y, const float *weights, int32_t nty, const T *ty, const float *tcodes,
                     int32_t nrow, int32_t ny, const int32_t *kdist, const z_limits &l, bool soft) {
    // nb must not exceed B, since all the work arrays are on the stack at that size. B is a
    // multiple of 4, so the padding below stays inside them.
    constexpr int B = censored_kernels::block;
    double z1[B], t1[B], z2[B], t2[B], u1[B], u2[B], m1[B], m2[B], mu2[B], lp[B], lpr[B], term[B];
    T y2[B];
    int32_t at[B];
    censored_kernels::standard_block(y + i0, mu, sigma, l, soft, z1, nb);
    const T *upper = y + static_cast<size_t>(ny - 1) * nrow + i0;
    int32_t m = 0;
    bool rare = nty > 0;
    // Packs the interval rows without a branch: every row is written at slot m, but m moves on
    // only after a code 4, so the next row overwrites the others. Codes 1, 4, 2, 4 end with m = 2
    // and at = {1, 3}. As m never passes k, the writes stay in bounds.
    for (int32_t k = 0; k < nb; k++) {
        at[m] = k;
        mu2[m] = mu[k];
        y2[m] = upper[k];
        m += c[k] == 4;
        rare |= c[k] != 0 && c[k] != 1 && c[k] != 2 && c[k] != 4;
    }
    censored_kernels::standard_block(y2, mu2, sigma, l, soft, z2, m);
    // exp_block reads whole groups of four, so the slots after nb are given a defined value: nb =
    // 5 fills z1[5] to z1[7].
    for (int32_t k = nb; k % 4 != 0; k++) z1[k] = 0;
    censored_kernels::exp_block(z1, t1, nb);
    if (m > 0) {
        // at is padded as well as z2, because the next loop runs over the padded length and uses
        // at[k] as an index into t1.
        for (int32_t k = m; k % 4 != 0; k++) z2[k] = 0, at[k] = 0;
        censored_kernels::exp_block(z2, t2, m);
        for (int32_t k = 0; k < m || k % 4 != 0; k++) {
            u1[k] = -t1[at[k]];
            u2[k] = -t2[k];
        }
        // Each result is e^(-e^z) - 1 = -F(z), so m1 - m2 below is F(z2) - F(z1). Working from -F
        // keeps small probabilities accurate: at z = -18, F is about 1.5e-8, and subtracting a
        // rounded e^(-e^z) from 1 would lose about half the digits.
        censored_kernels::expm1_block(u1, m1, m);
        censored_kernels::expm1_block(u2, m2, m);
        for (int32_t k = 0; k < m; k++) {
            double P = m1[k] - m2[k];  // F(z2) - F(z1)
            // The same floor as in flikei_, so an interval costs the same by either route.
            if (P < 1e-35) P = 1e-35;
            lp[k] = std::log(P);
        }
    }
    const bool even = (*kdist % 2) == 0;
    // Puts the packed logs back at their rows' positions. The zeros cover the other rows, whose lp
    // entries extreme_terms loads along with the rest of their group of four.
    for (int32_t k = 0; k < nb; k++) lpr[k] = 0;
    for (int32_t k = 0; k < m; k++) lpr[at[k]] = lp[k];
    censored_kernels::extreme_terms(c, z1, t1, lpr, y + i0, even, weights + i0, lsig, term, nb);
    // One rare row sends the whole block through this pass, and with truncation every block takes
    // it. Ordinary codes are rebuilt from the values already computed, so only the rare rows pay
    // for scalar calls.
    if (rare) {
        const double none = 0;
        for (int32_t k = 0; k < nb; k++) {
            if (c[k] == 0) continue;
            const size_t i = i0 + k;
            double v = c[k] == 1 ? z1[k] - t1[k] - lsig : c[k] == 2 ? -t1[k] : c[k] == 4 ? lpr[k] : 0;
            // z1 was standardised without the 0.0001 offset that row_at applies to code 5, so it
            // is made again here.
            if (c[k] == 5) {
                const double z = bounded_z((y[i] - mu[k] - 0.0001) / sigma, l, soft);
                v = flikei_(&c[k], &z, &none, &lsig, kdist);
            } else if (c[k] != 1 && c[k] != 2 && c[k] != 4) {
                v = flikei_(&c[k], &z1[k], &none, &lsig, kdist);
            }
            // The same correction as in fliket_. It is applied before the weight, because the
            // weight multiplies the whole conditional term.
            if (nty > 0) {
                const int32_t t = censored_code(tcodes[i]);
                if (t != 1) {
                    const double tz1 = bounded_z((ty[i] - mu[k]) / sigma, l, soft);
                    const double tz2 =
                        t == 4 ? bounded_z((ty[i + static_cast<size_t>(nrow)] - mu[k]) / sigma, l, soft) : 0;
                    const int32_t mt = -t;
                    v -= flikei_(&mt, &tz1, &tz2, &lsig, kdist);
                }
            }
            term[k] = (v + (even && c[k] == 1 ? -y[i] : 0)) * weights[i];
        }
    }
    // The block is summed by itself before it joins the running sum. This grouping lets the serial
    // and threaded paths add the same numbers in the same order.
    return sum + censored_kernels::lane_sum(term, nb);
}

// From this many rows the extreme value family's sum goes over the worker
// threads, a task taking this many blocks of rows.
constexpr int32_t parallel_rows = 16 * censored_kernels::block;
// A task covers 8 * 256 = 2048 rows, so the smallest threaded fit, 4096 rows, makes two tasks.
constexpr int32_t blocks_per_task = 8;

// Returns the negative log-likelihood, the quantity to be minimised. The last element of gam is
// log sigma here, whereas gtdev_ takes sigma itself. T is the type of the response and bounds
// only; the location and the sums are double either way.
template <typename T>
double flike_t(const T *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
               const T *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
               const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
               const int32_t *nparm, const double *q) {
    const double lsig = gam[*nparm - 1];
    // Outside this range sigma would be beyond about 1e17 or below 1e-17. A large finite value is
    // returned before any row is read, and beta is not written.
    if (lsig < -39 || lsig > 39) return 1e15;
    const double sigma = std::exp(lsig);
    const z_limits &l = limits_of(*kdist);
    // Read once before the tasks start, so that all rows of one evaluation use the same kind of
    // limit.
    const bool soft = survival_st().censored_soft;
    const bool extreme = *kdist != 3 && *kdist != 4 && *kdist != 5 && *kdist != 6;
    constexpr int B = censored_kernels::block;
    double sum = 0;
    if (extreme && *nrow >= parallel_rows) {
        // Each block's sum on its own, over the threads; added in block order
        // as the loop below adds them, so the sum is the same to the bit.
        const int32_t nblocks = (*nrow + B - 1) / B;
        // The array starts uninitialised; every block index belongs to exactly one task, which
        // writes that one slot, so no locking is needed. For 5000 rows there are 20 blocks and 3
        // tasks: the last task takes blocks 16 to 19, and block 19 holds the remaining 136 rows.
        std::unique_ptr<double[]> sums(new double[nblocks]);
        run_parallel((nblocks + blocks_per_task - 1) / blocks_per_task, [&](long task) {
            double mu[B];
            int32_t c[B];
            const int32_t first = static_cast<int32_t>(task) * blocks_per_task;
            for (int32_t b = first; b < nblocks && b < first + blocks_per_task; b++) {
                const int32_t i0 = b * B, nb = std::min(B, *nrow - i0);
                // Offsetting xnew by i0 while keeping the full nrow as the stride makes row 0 of
                // the block line up in every column.
                censored_kernels::location_block(xnew + i0, static_cast<size_t>(*nrow), *nter, gam, *q * sigma, mu,
                                                 nb);
                for (int32_t k = 0; k < nb; k++) c[k] = censored_code(codes[i0 + k]);
                sums[b] = extreme_block(0.0, static_cast<size_t>(i0), nb, c, mu, sigma, lsig, y, weights, *nty, ty,
                                        tcodes, *nrow, *ny, kdist, l, soft);
            }
        });
        for (int32_t b = 0; b < nblocks; b++) sum = sum + sums[b];
        // beta is shared, so it is written after the tasks have finished, not inside them. A null
        // beta skips the trace.
        if (beta) trace_beta(gam, dvec, tmat, nparm, beta, sigma, *q);
        return -sum;
    }
    double mu[B];
    int32_t c[B];
    for (int32_t i0 = 0; i0 < *nrow; i0 += B) {
        const int32_t nb = std::min(B, *nrow - i0);
        censored_kernels::location_block(xnew + i0, static_cast<size_t>(*nrow), *nter, gam, *q * sigma, mu, nb);
        for (int32_t k = 0; k < nb; k++) c[k] = censored_code(codes[i0 + k]);
        if (extreme) {
            sum = extreme_block(sum, static_cast<size_t>(i0), nb, c, mu, sigma, lsig, y, weights, *nty, ty, tcodes,
                                *nrow, *ny, kdist, l, soft);
            continue;
        }
        // The other families go row by row. Code 0 rows are skipped before anything is
        // standardised, so their response values do not matter.
        for (int32_t k = 0; k < nb; k++) {
            if (c[k] == 0) continue;
            const size_t i = static_cast<size_t>(i0) + k;
            const row_values r = row_at(i, c[k], mu[k], sigma, y, nty, ty, tcodes, *nrow, *ny, kdist, l, soft);
            sum += (fliket_(&r.c, &r.z1, &r.z2, &lsig, nty, &r.t, &r.tz1, &r.tz2, kdist) + r.jac) * weights[i];
        }
    }
    if (beta) trace_beta(gam, dvec, tmat, nparm, beta, sigma, *q);
    return -sum;
}

}  // namespace

double flike_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
              const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
              const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
              const int32_t *nparm, const double *q) {
    return flike_t(y, xnew, codes, weights, nty, ty, tcodes, nrow, nter, ny, dvec, tmat, beta, kdist, gam, nparm, q);
}

// The null beta turns the trace off, so the null dvec and tmat are never read.
double flike_double(const double *y, const double *xnew, const float *codes, const float *weights,
                    const int32_t *nty, const double *ty, const float *tcodes, const int32_t *nrow,
                    const int32_t *nter, const int32_t *ny, const int32_t *kdist, const double *gam,
                    const int32_t *nparm, const double *q) {
    return flike_t(y, xnew, codes, weights, nty, ty, tcodes, nrow, nter, ny, nullptr, nullptr, nullptr, kdist, gam,
                   nparm, q);
}

namespace {

// Derivatives of log S(z), z = (y - mu) / sigma, with mu and sigma as separate variables and the
// powers of sigma left out. d[0] and d[1] are sigma times the first derivatives in mu and sigma.
// d[2], d[3] and d[4] are minus sigma squared times the second derivatives: mu mu, mu sigma, sigma
// sigma. They are in sigma, not log sigma, which is why d[4] has 2 d[1]. The other forms fill d in
// the same layout.
void tail_upper(double *d, double z, double f, double fp, double S) {
    const double r = f / S, s = fp / S;
    d[0] = r;
    d[1] = z * r;
    d[2] = r * r + s;
    d[3] = z * s + r + r * d[1];
    d[4] = d[1] * d[1] + z * z * s + 2 * d[1];
}

// The same five values for log F(z). The sign of f turns over because F rises with z where S
// falls, so r is negative and the terms in s change sign.
void tail_lower(double *d, double z, double f, double fp, double F) {
    const double r = -f / F, s = fp / F;
    d[0] = r;
    d[1] = z * r;
    d[2] = r * r - s;
    d[3] = r - z * s + r * d[1];
    d[4] = d[1] * d[1] + 2 * d[1] - z * z * s;
}

// The same layout for a log density, whose -log sigma term supplies the -1 in d[1]. For the normal
// family z = 2 gives 2, 3, 1, 4, 11.
void density(double *d, double z, const int32_t *kdist) {
    if (*kdist == 3 || *kdist == 4) {
        d[0] = z, d[1] = z * z - 1, d[2] = 1, d[3] = 2 * z, d[4] = 3 * z * z - 1;
    } else if (*kdist == 5 || *kdist == 6) {
        double F, S, f, fp;
        phiall_(&F, &S, &f, &fp, &z, kdist);
        // g is -f'/f and h is f''/f, with the logistic f'' written through f, f' and F. Minus the
        // second derivative of log f in z is then g * g - h, which d[2] to d[4] are built on.
        const double g = -fp / f, h = (fp - 2 * (f * f + fp * F)) / f;
        d[0] = g;
        d[1] = g * z - 1;
        d[2] = g * g - h;
        d[3] = g - h * z + g * g * z;
        d[4] = (g * z) * (g * z) + 2 * g * z - h * z * z - 1;
    } else if (*kdist != 7) {
        const double e = std::exp(z);
        d[0] = e - 1;
        d[1] = z * e - z - 1;
        d[2] = e;
        d[3] = z * e + e - 1;
        d[4] = 2 * d[1] + e * z * z + 1;
    }
}

}  // namespace

void deriv_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *kdist, const int32_t *) {
    const int32_t a = *c < 0 ? -*c : *c;
    if (a == 0) {
        for (int k = 0; k < 5; k++) d[k] = 0;
        return;
    }
    // A negative code is the truncation term: -2 is the lower tail, -3 the upper.
    int32_t form = a;
    // 5 - a swaps 2 and 3, matching the shared branches in flikei_. Codes above 4 then fall back
    // to the density, as they do there, so value and derivatives describe the same term.
    if (*c < 0 && (a == 2 || a == 3)) form = 5 - a;
    if (form > 4) form = 1;
    double F1, S1, f1, fp1;
    switch (form) {
        case 2:
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            tail_upper(d, *z1, f1, fp1, S1);
            return;
        case 3:
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            tail_lower(d, *z1, f1, fp1, F1);
            return;
        case 4: {
            double F2, S2, f2, fp2;
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            phiall_(&F2, &S2, &f2, &fp2, z2, kdist);
            const double P = F2 - F1;
            // Both ends can land on the same limit, leaving no probability to divide by. The row
            // then gives zero derivatives, while its likelihood term stays at the floor in
            // flikei_.
            if (P == 0) {
                for (int k = 0; k < 5; k++) d[k] = 0;
                return;
            }
            // Quotient rule on log(F2 - F1): each numerator is the upper end's term minus the
            // lower end's, and the products of d[0] and d[1] come from differentiating 1/P.
            const double a1 = *z1, a2 = *z2;
            d[0] = -(f2 - f1) / P;
            d[1] = -(f2 * a2 - f1 * a1) / P;
            d[2] = d[0] * d[0] - (fp2 - fp1) / P;
            d[3] = d[0] - (fp2 * a2 - fp1 * a1) / P + d[0] * d[1];
            d[4] = 2 * d[1] - (fp2 * a2 * a2 - fp1 * a1 * a1) / P + d[1] * d[1];
            return;
        }
        default: density(d, *z1, kdist); return;
    }
}

// Derivatives of the conditional term in fliket_. The log of the truncation probability is
// subtracted there, so its five derivatives are subtracted here one for one, under the same test
// on nty and t.
void derivt_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *nty, const int32_t *t,
             const double *tz1, const double *tz2, const int32_t *kdist, const int32_t *order) {
    deriv_(d, c, z1, z2, kdist, order);
    if (*nty != 0 && *t != 1) {
        double dt[5];
        const int32_t mt = -*t;
        deriv_(dt, &mt, tz1, tz2, kdist, order);
        for (int k = 0; k < 5; k++) d[k] -= dt[k];
    }
}

// Fills devian as three columns of nrow values: the weighted log-likelihood term, d[0] and d[2].
// The last two keep the scaling by sigma, so a caller wanting derivatives in mu itself must divide
// by sigma and by sigma squared. Sigma must be positive, as its log is taken.
void gtdev_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
            const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
            const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
            const int32_t *nparm, const double *q, float *devian) {
    const double sigma = gam[*nparm - 1], lsig = std::log(sigma);
    const int32_t two = 2;
    const size_t n = static_cast<size_t>(*nrow);
    const z_limits &l = limits_of(*kdist);
    const bool soft = survival_st().censored_soft;
    for (int32_t i = 0; i < *nrow; i++) {
        const int32_t c = censored_code(codes[i]);
        // A code 0 row leaves its three entries of devian as the caller set them.
        if (c == 0) continue;
        const double mu = censored_mu(i, xnew, *nrow, *nter, gam, *q, sigma);
        const row_values r = row_at(i, c, mu, sigma, y, nty, ty, tcodes, *nrow, *ny, kdist, l, soft);
        const double l = fliket_(&r.c, &r.z1, &r.z2, &lsig, nty, &r.t, &r.tz1, &r.tz2, kdist) + r.jac;
        double d[5];
        derivt_(d, &r.c, &r.z1, &r.z2, nty, &r.t, &r.tz1, &r.tz2, kdist, &two);
        devian[n + i] = static_cast<float>(weights[i] * d[0]);
        devian[2 * n + i] = static_cast<float>(weights[i] * d[2]);
        devian[i] = static_cast<float>(weights[i] * l);
    }
    trace_beta(gam, dvec, tmat, nparm, beta, sigma, *q);
}
