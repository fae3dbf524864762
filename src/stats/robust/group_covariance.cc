// Covariance models of several groups: a common matrix rescaled per group
// and variable (ecm) or per group (pcm).  Each iteration takes the scales
// given the inverse of the common matrix, the common matrix as the
// weighted mean of the rescaled group matrices, and its inverse by a
// pivoted Cholesky decomposition; the likelihood is tested every fifth
// iteration and when the scales have settled.
#include "stats/robust/group_covariance.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"

// Fits one common covariance matrix to G groups by alternating between the group scales and the
// matrix, with a scale per variable (ecm) or one per group (pcm). Both take the first inverse from
// the caller in Sinv and replace it through dchdcinv, so the scales come from the previous inverse
// and the likelihood from the new one. The first group is never rescaled, which fixes the size of
// the common matrix. A numerical failure returns at once and leaves maxit as it was.
KELB_ARG_SIGNATURES(robust_group_signatures) = {
    {"ecm", "S:dbl[p*p*G] p:int G:int n:int[G] maxit:int[1] tol:dbl[1] Sinv:dbl[p*p] scales:dbl[G*p] logdet:dbl[1] "
            "Sigma:dbl[p*p] factor:dbl[p*p] rank:int[1] loglik:dbl[1] status:int[1]"},
    {"pcm", "S:dbl[p*p*G] p:int G:int n:int[G] maxit:int[1] tol:dbl[1] Sinv:dbl[p*p] scales:dbl[G] logdet:dbl[1] "
            "Sigma:dbl[p*p] factor:dbl[p*p] rank:int[1] loglik:dbl[1] status:int[1]"},
};

namespace {

constexpr double TINY = 2e-128;         // floor of the scales and of the total weight
constexpr double LIKELIHOOD_TOL = 1e-10;
constexpr int LIKELIHOOD_EVERY = 5;
constexpr int INNER_STEPS = 20;         // scale steps per group and iteration in ecm

// For two symmetric p x p matrices read as p * p entries this is the trace of their product.
double inner(long m, const double *a, const double *b) {
    const int len = static_cast<int>(m), one = 1;
    return ddot_(&len, const_cast<double *>(a), &one, const_cast<double *>(b), &one);
}

// A total weight near zero is a numerical failure, reported before any work.
bool no_weight(double N, int32_t *status) {
    if (std::fabs(N) >= TINY) return false;
    *status = GROUPS_NUMERICAL_FAILURE;
    return true;
}

// The likelihood test every fifth iteration and when the scales have
// settled: true when the fit ends here.  The change is compared with the
// previous value itself, not its absolute value.
bool likelihood_settles(double loglik, int32_t it, bool settled, double &previous, int32_t *status) {
    // At iteration 0 previous is still 0 and is only stored. Later calls compare with the last
    // tested likelihood, not the last iteration's: with previous = 200 a rise below 2e-8 ends the
    // fit.
    if (it > 0 && loglik - previous < LIKELIHOOD_TOL * previous) {
        *status |= GROUPS_LIKELIHOOD_CONVERGED;
        settled = true;
    }
    if (!settled) previous = loglik;
    return settled;
}

}  // namespace

extern "C" {

// A negative inc walks back from x itself, not from the far end as in BLAS; n <= 0 writes nothing.
void dset(int32_t n, double value, double *x, int32_t inc) {
    for (long i = 0; i < n; i++) x[i * inc] = value;
}

double dsum(int32_t n, const double *x, int32_t inc) {
    double s = 0;
    for (long i = 0; i < n; i++) s += x[i * inc];
    return s;
}

// The sum is kept in int32_t, so the group sizes that ecm and pcm add up here must total less than
// 2^31.
int32_t isum(int32_t n, const int32_t *ix, int32_t inc) {
    int32_t s = 0;
    for (long i = 0; i < n; i++) s += ix[i * inc];
    return s;
}

void dhprod(int32_t n, const double *x, int32_t incx, const double *y, int32_t incy, double *z, int32_t incz) {
    for (long i = 0; i < n; i++) z[i * incz] = x[i * incx] * y[i * incy];
}

// Factors P'aP = R'R, inverts R column by column and forms the inverse of a as rinv * rinv'. The
// factor overwrites a; ainv first holds R^-1 and then the result, so it must be separate from a
// and rinv.
int32_t dchdcinv(int32_t n, double *a, double *rinv, double *ainv, int32_t *rank, double *logdet, int32_t *jpvt,
                 double *work) {
    const long nn = n;
    for (long j = 0; j < nn; j++) jpvt[j] = 0;
    int job = 10, info = 0;
    dchdc_(a, &n, &n, work, jpvt, &job, &info);
    *rank = info;
    if (info == 0) return GROUPS_NUMERICAL_FAILURE;
    const long r = info;
    // The diagonal of R itself: at full rank the sum is log det a.
    double s = 0;
    // With 2 and 3 on the diagonal s is log 6 and logdet is log 36, the determinant of R'R.
    for (long j = 0; j < r; j++) s += std::log(a[j + j * nn]);
    *logdet = 2 * s;
    // Columns from r on stay zero, so below full rank only the leading r x r block of R enters the
    // inverse.
    for (long j = 0; j < nn * nn; j++) ainv[j] = 0;
    for (long j = 0; j < r; j++) {
        ainv[j + j * nn] = 1;
        int order = info, one = 1, fault = 0;
        dtrsl_(a, &n, &order, ainv + j * nn, &one, &fault);
    }
    // rinv = P R^-1, rows put back in the order before pivoting.
    for (long jj = 0; jj < nn; jj++) {
        // From here on a is not read, which lets pcm pass one array as both a and rinv.
        const long c = jpvt[jj] - 1;
        for (long t = 0; t < nn; t++) rinv[c + t * nn] = ainv[jj + t * nn];
    }
    for (long i = 0; i < nn; i++)
        for (long j = i; j < nn; j++) {
            double v = 0;
            for (long t = 0; t < nn; t++) v += rinv[i + t * nn] * rinv[j + t * nn];
            ainv[i + j * nn] = ainv[j + i * nn] = v;
        }
    return 0;
}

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
            // Scaling by rho multiplies the group's determinant by rho^(2p), hence 2 * L below: p
            // = 2 and rho = 3 give 4 log 3 = log 81.
            L = p * std::log(rho);
        } else {
            for (long j = 0; j < p; j++) {
                const double inv = 1 / scales[g + j * G];
                for (long t = 0; t < p; t++) {
                    // Entry (j, t) is divided once for j and once for t; the diagonal is hit
                    // twice, at t == j, giving 1 / scale^2.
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

// Each group after the first solves lambda_t = sum over j of Sinv(t,j) * Sg(t,j) / lambda_j by
// damped Newton steps, starting from its scales of the previous iteration. factor is scratch space
// for the QR step until dchdcinv fills it.
void ecm(const double *S, const int32_t *p_, const int32_t *G_, const int32_t *n, int32_t *maxit, const double *tol,
         double *Sinv, double *scales, double *logdet, double *Sigma, double *factor, int32_t *rank, double *loglik,
         int32_t *status) {
    const int32_t p = *p_, G = *G_;
    const long pp = static_cast<long>(p) * p;
    *status = GROUPS_NOT_CONVERGED;
    const double N = isum(G, n, 1);
    if (no_weight(N, status)) return;
    // W: 2p x p, the top half the Jacobian of the scale equations, the bottom
    // half a damping diagonal; its first p*p entries double as a p x p matrix.
    const int rows = 2 * p, cols = p, one = 1, pivot = 1, solve = 100;
    std::vector<double> W(static_cast<size_t>(2 * pp)), r(static_cast<size_t>(rows)), b(static_cast<size_t>(p)),
        step(static_cast<size_t>(p)), qty(static_cast<size_t>(rows)), work(static_cast<size_t>(rows)),
        acc(static_cast<size_t>(pp));
    std::vector<int32_t> jpvt(static_cast<size_t>(p));
    for (long e = 0; e < static_cast<long>(G) * p; e++) scales[e] = 1;
    bool settled = false;
    double previous = 0;
    int32_t it = 0;
    for (; it < *maxit; it++) {
        // Group 0 enters unscaled. Were its scales free too, doubling all scales and quartering
        // Sigma would give the same fit.
        for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] = n[0] * S[e];
        settled = true;
        for (long g = 1; g < G; g++) {
            const double *Sg = S + g * pp;
            // A group whose scales still move after the last inner step is not
            // settled: leaving the flag as it was would end an unconverged fit.
            bool moved = true;
            for (int inner_step = 0; inner_step < INNER_STEPS; inner_step++) {
                for (long j = 0; j < p; j++) {
                    // The leading dimension is 2p, so the product lands in the top half of column
                    // j; the lower half is cleared because the last QR overwrote it.
                    dhprod(p, Sinv + j * p, 1, Sg + j * p, 1, W.data() + j * rows, 1);
                    for (long i = p; i < rows; i++) W[static_cast<size_t>(i + j * rows)] = 0;
                }
                for (auto &v : r) v = 0;
                for (long j = 0; j < p; j++) {
                    const double lambda = scales[g + j * G];
                    r[static_cast<size_t>(j)] += lambda;
                    if (lambda <= TINY) {
                        *status = GROUPS_NUMERICAL_FAILURE;
                        return;
                    }
                    for (long t = 0; t < p; t++) {
                        double &w = W[static_cast<size_t>(t + j * rows)];
                        // With M the elementwise product, -M / lambda goes into the residual and
                        // -M / lambda^2 stays in W. After the -1 on the diagonal W is minus the
                        // Jacobian, so solving W * step = r gives a step to add.
                        w *= -1 / lambda;
                        r[static_cast<size_t>(t)] += w;
                        w *= 1 / lambda;
                    }
                    W[static_cast<size_t>(j + j * rows)] -= 1;
                }
                double mu = 0;
                // cols is p, so the norm covers the top half only. Column norms 4 and 9 give mu =
                // (2 + 3) / 2 = 2.5; as the lower half of r is zero, the least-squares solution is
                // pulled towards a shorter step.
                for (long j = 0; j < p; j++) mu += std::sqrt(dnrm2_(&cols, W.data() + j * rows, &one));
                mu /= p;
                for (long j = 0; j < p; j++) W[static_cast<size_t>(p + j + j * rows)] = mu;
                for (auto &v : jpvt) v = 0;
                int info = 0;
                dqrdc_(W.data(), &rows, &rows, &cols, factor, jpvt.data(), work.data(), &pivot);
                dqrsl_(W.data(), &rows, &rows, &cols, factor, r.data(), nullptr, qty.data(), b.data(), nullptr,
                       nullptr, &solve, &info);
                // The solution is in pivoted column order; jpvt, one-based, puts each entry back
                // at its variable.
                for (long j = 0; j < p; j++) step[static_cast<size_t>(jpvt[static_cast<size_t>(j)] - 1)] = b[static_cast<size_t>(j)];
                const long k = idamax_(&cols, step.data(), &one) - 1;
                const double d = std::fabs(scales[g + k * G]);
                for (long j = 0; j < p; j++) scales[g + j * G] += step[static_cast<size_t>(j)];
                if (std::fabs(step[static_cast<size_t>(k)]) < d * *tol) {
                    // Only a group whose very first step is below the tolerance counts as unmoved;
                    // settling at a later step still asks for another outer iteration.
                    moved = inner_step > 0;
                    break;
                }
            }
            settled = settled && !moved;
            // From here W is a plain p x p matrix with stride p.
            for (long e = 0; e < pp; e++) W[static_cast<size_t>(e)] = Sg[e];
            for (long j = 0; j < p; j++) {
                const double lambda = scales[g + j * G];
                if (std::fabs(lambda) <= TINY) {
                    *status = GROUPS_NUMERICAL_FAILURE;
                    return;
                }
                for (long t = 0; t < p; t++) {
                    W[static_cast<size_t>(j + t * p)] /= lambda;
                    W[static_cast<size_t>(t + j * p)] /= lambda;
                }
            }
            for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] += n[g] * W[static_cast<size_t>(e)];
        }
        for (long e = 0; e < pp; e++) Sigma[e] = W[static_cast<size_t>(e)] = acc[static_cast<size_t>(e)] / N;
        *status |= dchdcinv(p, W.data(), factor, Sinv, rank, logdet, jpvt.data(), work.data());
        if (*status & GROUPS_NUMERICAL_FAILURE) return;
        // Tests fall at iterations 0, 5, 10 and so on, so when the limit is reached loglik can
        // belong to an earlier iteration than Sigma.
        if (settled || it % LIKELIHOOD_EVERY == 0) {
            *loglik = wishart(p, G, scales, p, Sinv, S, n, *logdet, W.data());
            settled = likelihood_settles(*loglik, it, settled, previous, status);
            if (settled) break;
        }
    }
    *maxit = it;
    // settled can be true here only after a break, so running out of iterations keeps the bit.
    if (settled) *status &= ~GROUPS_NOT_CONVERGED;
}

void pcm(const double *S, const int32_t *p_, const int32_t *G_, const int32_t *n, int32_t *maxit, const double *tol,
         double *Sinv, double *scales, double *logdet, double *Sigma, double *factor, int32_t *rank, double *loglik,
         int32_t *status) {
    const int32_t p = *p_, G = *G_;
    const long pp = static_cast<long>(p) * p;
    const double N = isum(G, n, 1);
    if (no_weight(N, status)) return;
    dset(G, 1.0, scales, 1);
    std::vector<double> old(scales, scales + G), acc(static_cast<size_t>(pp)), work(static_cast<size_t>(pp));
    std::vector<int32_t> jpvt(static_cast<size_t>(p));
    bool settled = false;
    double previous = 0;
    int32_t it = 0;
    for (; it < *maxit; it++) {
        for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] = n[0] * S[e];
        double largest = 0;
        // k stays 0 when no scale changes; old[0] is 1, so the later test becomes 0 < tol.
        long k = 0;
        for (long g = 1; g < G; g++) {
            double rho = inner(pp, Sinv, S + g * pp) / p;
            if (rho <= TINY) {
                *status = GROUPS_NUMERICAL_FAILURE;
                return;
            }
            // rho is still the squared scale and must be used before the root is taken: at rho = 4
            // the matrix is divided by 4 and the stored scale is 2.
            for (long e = 0; e < pp; e++) acc[static_cast<size_t>(e)] += (n[g] / rho) * S[g * pp + e];
            rho = std::sqrt(rho);
            scales[g] = rho;
            if (std::fabs(rho - old[static_cast<size_t>(g)]) > largest) {
                largest = std::fabs(rho - old[static_cast<size_t>(g)]);
                k = g;
            }
        }
        // factor enters dchdcinv as the matrix and leaves it as P R^-1; Sigma keeps the matrix
        // itself.
        for (long e = 0; e < pp; e++) Sigma[e] = factor[e] = acc[static_cast<size_t>(e)] / N;
        *status |= dchdcinv(p, factor, factor, Sinv, rank, logdet, jpvt.data(), work.data());
        if (*status & GROUPS_NUMERICAL_FAILURE) return;
        settled = largest < *tol * old[static_cast<size_t>(k)];
        if (settled || it % LIKELIHOOD_EVERY == 0) {
            *loglik = wishart(p, G, scales, 1, Sinv, S, n, *logdet, work.data());
            settled = likelihood_settles(*loglik, it, settled, previous, status);
            if (settled) break;
        }
        old.assign(scales, scales + G);
    }
    *maxit = it;
    if (settled) *status &= ~GROUPS_NOT_CONVERGED;
}

}  // extern "C"
