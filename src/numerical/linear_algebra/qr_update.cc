// Working from an existing QR decomposition instead of refitting: the
// residual sum of squares of the model with each candidate term added, and
// the triangle of R restored by Givens rotations after a column was taken
// out of it.
#include <cmath>

#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linpack/linpack.h"

extern "C" {

// Applies Q' of the current fit to each candidate column, so that the rows past k hold what the k
// fitted columns do not explain, and factors those rows term by term. effects must already be Q'y:
// its tail is turned by each term's own Q', and the squares past row k + rank[t] add up to rss[t].
// cand is overwritten on the way. delcol_ works separately, on R and on columns z that share its
// rows.
void addal2_(double *cand, const int *n, const int *m, const int *first, const int *ncol,
             const int *nterm, double *effects, double *weff, int *jpvt, int *rank, double *rss,
             void *, double *qr, double *qraux, void *, const int *k, double *norm, double *rem,
             double *aux, double *scratch, const double *tol) {
    const long N = *n, K = *k;
    const int job = 1000;
    int info;
    double unused = 0;  // the outputs the job does not select
    double *z = &unused;
    for (long j = 0; j < *m; j++) {
        double *cj = cand + j * N;
        jpvt[j] = static_cast<int>(j + 1);
        norm[j] = linpack::nrm2(*n, cj);
        linpack::copy(*n, cj, scratch);
        dqrsl_(qr, n, n, k, qraux, scratch, z, cj, z, z, z, &job, &info);
        rem[j] = linpack::nrm2(static_cast<int>(N - K), cj + K);
        // A column nearly in the span of the fit keeps little but rounding error here; it is
        // cleared so as not to pass for a new direction. A zero norm is never divided by.
        if (norm[j] > 0 && rem[j] / norm[j] < *tol)
            for (long i = K; i < N; i++) cj[i] = 0;
    }
    const int rows = static_cast<int>(N - K);
    for (long t = 0; t < *nterm; t++) {
        const long c = first[t] - 1;
        double *ct = cand + c * N + K;
        dqrdca_(ct, n, &rows, &ncol[t], aux + c, jpvt + c, scratch, &rank[t], tol);
        double *wt = weff + t * N;
        linpack::copy(*n, effects, wt);
        // At rank 0 wt stays a plain copy, and rss[t] is that of the current model.
        if (rank[t] > 0)
            dqrsl_(ct, n, &rows, &rank[t], aux + c, effects + K, z, wt + K, z, z, z, &job, &info);
        double s = 0;
        for (long r = K + rank[t]; r < N; r++) s += wt[r] * wt[r];
        rss[t] = s;
    }
}

void addall_(double *cand, const int *n, const int *m, const int *first, const int *ncol,
             const int *nterm, double *effects, double *weff, int *jpvt, int *rank, double *rss,
             void *unused12, double *qr, double *qraux, void *unused15, const int *k,
             double *work, const double *tol) {
    const long N = *n;
    // work is cut into slices of n, the first three with one entry per candidate column, so m must
    // not exceed n.
    addal2_(cand, n, m, first, ncol, nterm, effects, weff, jpvt, rank, rss, unused12, qr, qraux,
            unused15, k, work, work + N, work + 2 * N, work + 3 * N, tol);
}

void delcol_(double *r, const int *p, const int *k, double *z, const int *ldz, const int *nz) {
    const int P = *p;
    using linpack::at;
    // The columns after the k-th must already have moved left, leaving one entry below the
    // diagonal in each of columns k to p - 1.
    for (int i = *k; i < P; i++) {
        double a = at(r, P, i, i), b = at(r, P, i + 1, i);
        if (b == 0) continue;
        double c, s;
        if (std::fabs(b) > std::fabs(a)) {
            // a = 3, b = 4 gives t = -0.75, s = 0.8, c = -0.6, which turn the pair into -5 and 0.
            double t = -a / b;
            s = 1 / std::sqrt(1 + t * t);
            c = s * t;
        } else {
            double t = -b / a;
            c = 1 / std::sqrt(1 + t * t);
            s = c * t;
        }
        auto turn = [&](double &x1, double &x2) {
            double y1 = c * x1 - s * x2, y2 = s * x1 + c * x2;
            x1 = y1;
            x2 = y2;
        };
        for (int j = i; j < P; j++) turn(at(r, P, i, j), at(r, P, i + 1, j));
        for (int j = 1; j <= *nz; j++) turn(at(z, *ldz, i, j), at(z, *ldz, i + 1, j));
    }
}

}  // extern "C"
