// Proportional covariance matrices of several groups: each iteration takes
// the scales given the inverse of the common matrix, the common matrix as
// the weighted mean of the rescaled group matrices, and its inverse by a
// pivoted Cholesky decomposition; the likelihood is tested every fifth
// iteration and when the scales have settled.
#include "robust/group_covariance.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ffi/arg_signatures.h"
#include "linpack/blas_entries.h"
#include "linpack/linpack.h"

// Fits one common covariance matrix and a scale per group. Each pass of pcm turns the current Sinv
// into scales, the scales into Sigma, and Sigma through dchdcinv into the Sinv of the next pass;
// wishart gives the likelihood that may end the loop. Sinv must therefore hold a starting inverse
// on entry. Status bits are mostly added to what the caller put in status, so it must be set
// beforehand.
KELB_ARG_SIGNATURES(robust_group_signatures) = {
    {"pcm", "S:dbl[p*p*G] p:int G:int n:int[G] maxit:int[1] tol:dbl[1] Sinv:dbl[p*p] scales:dbl[G] logdet:dbl[1] "
            "Sigma:dbl[p*p] factor:dbl[p*p] rank:int[1] loglik:dbl[1] status:int[1]"},
};

namespace {

constexpr double TINY = 2e-128;         // floor of the scales and of the total weight
constexpr double LIKELIHOOD_TOL = 1e-10;
constexpr int LIKELIHOOD_EVERY = 5;

// For symmetric p by p matrices this is the trace of their product.
double inner(long m, const double *a, const double *b) {
    const int len = static_cast<int>(m), one = 1;
    return ddot_(&len, const_cast<double *>(a), &one, const_cast<double *>(b), &one);
}

}  // namespace

extern "C" {

void dset(int32_t n, double value, double *x, int32_t inc) {
    for (long i = 0; i < n; i++) x[i * inc] = value;
}

double dsum(int32_t n, const double *x, int32_t inc) {
    double s = 0;
    for (long i = 0; i < n; i++) s += x[i * inc];
    return s;
}

int32_t isum(int32_t n, const int32_t *ix, int32_t inc) {
    int32_t s = 0;
    for (long i = 0; i < n; i++) s += ix[i * inc];
    return s;
}

void dhprod(int32_t n, const double *x, int32_t incx, const double *y, int32_t incy, double *z, int32_t incz) {
    for (long i = 0; i < n; i++) z[i * incz] = x[i * incx] * y[i * incy];
}

// Leaves the factor R in a, R^-1 with its rows unpivoted in rinv, and the inverse in ainv. Below
// full rank only the leading r by r block is used, which gives a generalized inverse.
int32_t dchdcinv(int32_t n, double *a, double *rinv, double *ainv, int32_t *rank, double *logdet, int32_t *jpvt,
                 double *work) {
    const long nn = n;
    // Zero marks each column as free to be pivoted.
    for (long j = 0; j < nn; j++) jpvt[j] = 0;
    int job = 10, info = 0;
    dchdc_(a, &n, &n, work, jpvt, &job, &info);
    *rank = info;
    if (info == 0) return GROUPS_NUMERICAL_FAILURE;
    const long r = info;
    // The diagonal of R itself: at full rank the sum is log det a.
    double s = 0;
    // a = R'R, hence the doubling: a diagonal of 2 and 3 gives 2(log 2 + log 3) = log 36.
    for (long j = 0; j < r; j++) s += std::log(a[j + j * nn]);
    *logdet = 2 * s;
    for (long j = 0; j < nn * nn; j++) ainv[j] = 0;
    // Column j of R^-1 solves R x = e_j; the columns from r on stay zero.
    for (long j = 0; j < r; j++) {
        ainv[j + j * nn] = 1;
        int order = info, one = 1, fault = 0;
        dtrsl_(a, &n, &order, ainv + j * nn, &one, &fault);
    }
    // rinv = P R^-1, rows put back in the order before pivoting.
    for (long jj = 0; jj < nn; jj++) {
        // a is no longer read here, so rinv may be the same array, as pcm passes it. With jpvt =
        // {2, 1}, row 0 goes to row 1.
        const long c = jpvt[jj] - 1;
        for (long t = 0; t < nn; t++) rinv[c + t * nn] = ainv[jj + t * nn];
    }
    // ainv = rinv rinv', one triangle computed and mirrored so that it is exactly symmetric.
    for (long i = 0; i < nn; i++)
        for (long j = i; j < nn; j++) {
            double v = 0;
            for (long t = 0; t < nn; t++) v += rinv[i + t * nn] * rinv[j + t * nn];
            ainv[i + j * nn] = ainv[j + i * nn] = v;
        }
    return 0;
}

// With m = 1 there is one scale per group; otherwise scales is a G by p matrix with one per
// variable.
double wishart(int32_t p, int32_t G, const double *scales, int32_t m, const double *Sinv, const double *S,
               const int32_t *n, double logdet, double *work) {
    const long pp = static_cast<long>(p) * p;
    double N = 0, T = 0;
    for (long g = 0; g < G; g++) {
        N += n[g];
        for (long e = 0; e < pp; e++) work[e] = Sinv[e];
        double L = 0;
        if (m == 1) {
            const double rho = scales[g];
            for (long e = 0; e < pp; e++) work[e] *= 1 / (rho * rho);
            L = p * std::log(rho);
        } else {
            for (long j = 0; j < p; j++) {
                const double inv = 1 / scales[g + j * G];
                // Row and column j are both divided, so entry (i, j) ends divided by the scales of
                // i and j, and a diagonal entry by its scale squared.
                for (long t = 0; t < p; t++) {
                    work[j + t * p] *= inv;
                    work[t + j * p] *= inv;
                }
                L += std::log(scales[g + j * G]);
            }
        }
        T += n[g] * (inner(pp, work, S + g * pp) + 2 * L);
    }
    return -(logdet * N + T) / 2;
}

void pcm(const double *S, const int32_t *p_, const int32_t *G_, const int32_t *n, int32_t *maxit, const double *tol,
         double *Sinv, double *scales, double *logdet, double *Sigma, double *factor, int32_t *rank, double *loglik,
         int32_t *status) {
    const int32_t p = *p_, G = *G_;
    const long pp = static_cast<long>(p) * p;
    const double N = isum(G, n, 1);
    if (std::fabs(N) < TINY) {
        *status = GROUPS_NUMERICAL_FAILURE;
        return;
    }
    // Group 0 is the reference: its scale stays 1, and its matrix enters the sum below unscaled.
    dset(G, 1.0, scales, 1);
    std::vector<double> old(scales, scales + G), acc(static_cast<size_t>(pp)), work(static_cast<size_t>(pp));
    std::vector<int32_t> jpvt(static_cast<size_t>(p));
    bool settled = false;
    double previous = 0;
    int32_t it = 0;
    // Leaving by break skips the increment, so maxit comes back as the zero-based number of the
    // last pass; without settling it keeps its value.
    for (; it < *maxit; it++) {
        for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] = n[0] * S[e];
        double largest = 0;
        long k = 0;
        for (long g = 1; g < G; g++) {
            // The squared scale. If the group's matrix is 4 times the inverse of Sinv, the trace
            // is 4p, rho is 4 and the scale 2.
            double rho = inner(pp, Sinv, S + g * pp) / p;
            if (rho <= TINY) {
                *status = GROUPS_NUMERICAL_FAILURE;
                return;
            }
            // Needs rho before its root is taken, as covariances go with the squared scale.
            for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] += (n[g] / rho) * S[g * pp + e];
            rho = std::sqrt(rho);
            scales[g] = rho;
            if (std::fabs(rho - old[static_cast<size_t>(g)]) > largest) {
                largest = std::fabs(rho - old[static_cast<size_t>(g)]);
                k = g;
            }
        }
        // The decomposition overwrites factor, so Sigma keeps its own copy.
        for (long e = 0; e < pp; e++) Sigma[e] = factor[e] = acc[static_cast<size_t>(e)] / N;
        *status |= dchdcinv(p, factor, factor, Sinv, rank, logdet, jpvt.data(), work.data());
        if (*status & GROUPS_NUMERICAL_FAILURE) return;
        // Relative to the old scale of the group that moved most: with tol 0.001 and an old scale
        // of 2 the change must be below 0.002.
        settled = largest < *tol * old[static_cast<size_t>(k)];
        // Tested at passes 0, 5, 10 and so on; pass 0 has no previous value to compare with and
        // only records one.
        if (settled || it % LIKELIHOOD_EVERY == 0) {
            *loglik = wishart(p, G, scales, 1, Sinv, S, n, *logdet, work.data());
            if (it > 0 && *loglik - previous < LIKELIHOOD_TOL * previous) {
                *status |= GROUPS_LIKELIHOOD_CONVERGED;
                settled = true;
            }
            if (settled) break;
            previous = *loglik;
        }
        old.assign(scales, scales + G);
    }
    *maxit = it;
    // The bit is only cleared in this function, so the caller raises it before the call.
    if (settled) *status &= ~GROUPS_NOT_CONVERGED;
}

}  // extern "C"
