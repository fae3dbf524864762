// Factor rotations: orthomax by sweeps of plane rotations whose angles are
// in closed form, and the oblique quartic rotation that moves one factor
// along another by the minimiser of a quartic (a cubic solved by Cardano).
// Both may work on the row-normalised loadings and scale the rows back.
#include "stats/robust/factor_analysis.h"

#include <cmath>
#include <vector>

#include "ffi/ffi_types.h"
#include "numerical/linpack/linpack.h"

// Rotates p-by-k loading matrices, stored by column, in place. Both entry points take the same
// path: optionally normalise the rows, sweep over pairs of columns, re-evaluate a criterion after
// each sweep, stop when it moves by no more than tol or a sweep limit is met, then scale the rows
// back. The orthogonal routine returns only the rotated x, while the oblique one also carries Phi
// and T along through the oblique struct. That struct caches row sums of squares, which must match
// L before a pair step or the criterion reads them.
KELB_ARG_SIGNATURES(robust_rotation_signatures) = {
    {"S_orthomax", "p:int k:int x:dbl[p*k] gamma:dbl[1] tol:dbl[1] normalize:int[1] maxit:int[1]"},
    {"S_crawFerg",
     "p:int k:int L:dbl[p*k] Phi:dbl[k*k] T:dbl[k*k] w:dbl[4] tol:dbl[1] normalize:int[1] maxit:int[1]"},
};

namespace {

// Row norms of the p-by-k x (a zero row counts as 1), and each row divided by its norm.
std::vector<double> normalise_rows(int p, int k, double *x) {
    // A row is contiguous only with stride p, hence p as the BLAS increment here and in the other
    // row loops.
    std::vector<double> h(static_cast<size_t>(p));
    for (int i = 0; i < p; i++) {
        double norm = dnrm2_(&k, x + i, &p);
        if (norm == 0) norm = 1;
        h[static_cast<size_t>(i)] = norm;
        double inv = 1 / norm;
        dscal_(&k, &inv, x + i, &p);
    }
    return h;
}

// Undoes normalise_rows, given the h it returned. Column operations made in between commute with
// row scaling, so the result is the same rotation applied to the unnormalised rows.
void scale_rows_back(int p, int k, double *x, std::vector<double> &h) {
    for (int i = 0; i < p; i++) dscal_(&k, &h[static_cast<size_t>(i)], x + i, &p);
}

// Sums over columns the fourth powers less gamma/p times the squared sum of squares. With p = 2
// and gamma = 1, a column (1, 0) gives 1 - 1/2 = 0.5.
double orthomax_criterion(int p, int k, const double *x, double gamma) {
    double q = 0;
    for (int j = 0; j < k; j++) {
        double saa = 0, sa = 0;
        for (int i = 0; i < p; i++) {
            const double a = x[i + static_cast<size_t>(j) * p] * x[i + static_cast<size_t>(j) * p];
            saa += a * a;
            sa += a;
        }
        q += saa;
        q -= sa * gamma * sa / p;
    }
    return q;
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken outside.
double cube_root(double z) { return z < 0 ? -std::pow(-z, 1.0 / 3) : std::pow(z, 1.0 / 3); }

// The root of d^3 + a d^2 + b d + c that the quartic step takes.
double quartic_step(double a, double b, double c) {
    // Substituting d = z - a/3 removes the square term and leaves z^3 + q z + r = 0.
    const double q = (3 * b - a * a) / 3, r = (2 * a * a - 9 * b) * a / 27 + c;
    const double disc = q * q * q / 27 + r * r / 4;
    // Three distinct real roots. A negative disc forces q < 0 and |r| < 2m, so the square roots
    // and the arc cosine stay in their domains.
    if (disc < 0) {
        const double m = std::sqrt(-q * q * q / 27), t = std::acos(-r / (2 * m)) / 3, u = std::sqrt(-q / 3);
        double hi = -INFINITY, lo = INFINITY;
        for (double alpha : {0.0, 2.0943951, 4.1887902}) {
            const double root = 2 * u * std::cos(t + alpha) - a / 3;
            hi = std::max(hi, root);
            lo = std::min(lo, root);
        }
        // F is the quartic whose derivative is the cubic. Its outer roots are local minima and the
        // middle one a local maximum, so only hi and lo compete. For a = -1, b = -2, c = 0 the
        // roots are -1, 0 and 2; F(2) = -2.67 is below F(-1) = -0.42, so 2 is returned.
        auto F = [&](double z) { return ((b / 2 + (a / 3 + z / 4) * z) * z + c) * z; };
        return F(hi) < F(lo) ? hi : lo;
    }
    const double u = std::sqrt(disc) - r / 2, v = -(u + r);
    return -a / 3 + cube_root(u) + cube_root(v);
}

// Works directly on the caller's L, Phi and T. The members are filled by position in S_crawFerg,
// so their order matters.
struct oblique {
    int p, k;
    double *L, *Phi, *T;
    const double *w;
    std::vector<double> r;

    double &l(int m, int j) { return L[m + static_cast<size_t>(j) * p]; }
    double &phi(int a, int b) { return Phi[a + static_cast<size_t>(b) * k]; }

    void row_sums() {
        for (int m = 0; m < p; m++) r[static_cast<size_t>(m)] = ddot_(&k, L + m, &p, L + m, &p);
    }
    double criterion() {
        double sr = 0, srr = 0, scc = 0, s4 = 0;
        for (int m = 0; m < p; m++) {
            sr += r[static_cast<size_t>(m)];
            srr += r[static_cast<size_t>(m)] * r[static_cast<size_t>(m)];
        }
        const int one = 1;
        for (int j = 0; j < k; j++) {
            double *col = L + static_cast<size_t>(j) * p;
            const double c = ddot_(&p, col, &one, col, &one);
            scc += c * c;
            for (int m = 0; m < p; m++) s4 += col[m] * col[m] * col[m] * col[m];
        }
        return w[0] * sr + w[1] * srr + w[2] * scc + w[3] * s4;
    }
    // Replaces column i of L by s times itself and column j by itself less delta times column i,
    // with delta from the quartic's stationary points. The pair is ordered: (i, j) and (j, i) are
    // different moves.
    void pair_step(int i, int j) {
        const double ph = phi(i, j);
        double Sa = 0, Sb = 0, Sc = 0, Saa = 0, Sab = 0, Sac = 0, Sbc = 0, Sr = 0, Sra = 0, Src = 0;
        for (int m = 0; m < p; m++) {
            const double x = l(m, i), y = l(m, j), a = x * x, b = y * y, c = x * y, rm = r[static_cast<size_t>(m)];
            Sa += a, Sb += b, Sc += c, Saa += a * a, Sab += a * b, Sac += a * c, Sbc += b * c;
            Sr += rm, Sra += rm * a, Src += rm * c;
        }
        const double w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], ph2 = ph * ph;
        // Four times the quartic's leading coefficient; dividing its derivative by this gives the
        // monic cubic that quartic_step expects.
        const double lead = 4 * (2 * w3 * Saa + 2 * w2 * Sa * Sa + 4 * w1 * Saa + 4 * w0 * Sa * Sa);
        const double D = (6 * Sab + (4 * ph2 + 2) * Saa) * w3 + (4 * Sc * Sc + 2 * Sa * Sb + (4 * ph2 + 2) * Sa * Sa) * w2 +
                         4 * w1 * (ph2 * Saa + Sra - 2 * ph * Sac + Sab) + 4 * w0 * (Sc * Sc + (ph2 * Sa + Sr - 2 * ph * Sc) * Sa);
        const double A2 = 3 *
                          (4 * w3 * (ph * Saa - Sac) + 4 * w2 * Sa * (ph * Sa - Sc) + 8 * w1 * (ph * Saa - Sac) +
                           8 * w0 * Sa * (ph * Sa - Sc)) /
                          lead;
        const double B1 = 2 * D / lead;
        const double C0 = (4 * w3 * (ph * Saa - Sbc) + 4 * w2 * (ph * Sa * Sa - Sc * Sb) + 4 * w1 * (ph * Sra - Src) +
                           4 * w0 * Sr * (ph * Sa - Sc)) /
                          lead;
        double delta = quartic_step(A2, B1, C0);
        // The length of factor i plus delta times factor j when both have unit variance and
        // correlation ph; dividing by it keeps factor i at unit variance.
        double s = std::sqrt(delta * delta + 2 * ph * delta + 1);
        double minus = -delta;
        const int one = 1;
        // Column j must take its share of column i before column i is scaled by s. T receives the
        // same two operations, so it keeps recording the transformation applied to L.
        daxpy_(&p, &minus, L + static_cast<size_t>(i) * p, &one, L + static_cast<size_t>(j) * p, &one);
        dscal_(&p, &s, L + static_cast<size_t>(i) * p, &one);
        daxpy_(&k, &minus, T + static_cast<size_t>(i) * k, &one, T + static_cast<size_t>(j) * k, &one);
        dscal_(&k, &s, T + static_cast<size_t>(i) * k, &one);
        for (int m = 0; m < k; m++) {
            // The diagonal is skipped because the new factor i still has unit variance. With ph =
            // 0.5, delta = 1 and a unit diagonal, s = sqrt(3) and the new correlation of i and j
            // is 1.5 / sqrt(3) = 0.87.
            if (m == i) continue;
            phi(m, i) = phi(m, i) / s + delta * phi(m, j) / s;
            phi(i, m) = phi(m, i);
        }
        // Columns i and j have changed, and the next pair step reads r.
        row_sums();
    }
};

}  // namespace

extern "C" {

void S_orthomax(const int32_t *p_, const int32_t *k_, double *x, const double *gamma, const double *tol,
                const int32_t *normalize, int32_t *maxit) {
    int p = *p_, k = *k_;
    std::vector<double> h;
    if (*normalize) h = normalise_rows(p, k, x);
    const double g = -*gamma / p;
    double q = orthomax_criterion(p, k, x, *gamma);
    int32_t count = 0;
    for (;;) {
        const double q_old = q;
        for (int j = 0; j + 1 < k; j++)
            for (int l = j + 1; l < k; l++) {
                double *xj = x + static_cast<size_t>(j) * p, *xl = x + static_cast<size_t>(l) * p;
                double Sa = 0, Sb = 0, Sc = 0, Saa = 0, Sbb = 0, Sab = 0, Sac = 0, Sbc = 0;
                for (int i = 0; i < p; i++) {
                    const double a = xj[i] * xj[i], b = xl[i] * xl[i], c = xj[i] * xl[i];
                    Sa += a, Sb += b, Sc += c, Saa += a * a, Sbb += b * b, Sab += a * b, Sac += a * c, Sbc += b * c;
                }
                // The quarter angle solves the pair's maximum in closed form. atan2 is needed for
                // the quadrant: columns (1, 1) and (1, -1) with gamma = 1 give num = 0 and den =
                // -2, so theta is 45 degrees and the criterion rises from 0 to 4, where a plain
                // quotient would give no rotation.
                const double den = 0.25 * (Saa + Sbb) + (0.25 * (Sa - Sb) * (Sa - Sb) - Sc * Sc) * g - 1.5 * Sab;
                const double num = (Sa - Sb) * Sc * g + Sac - Sbc;
                const double theta = 0.25 * std::atan2(num, den);
                double c = std::cos(theta), s = std::sin(theta);
                const int one = 1;
                drot_(&p, xj, &one, xl, &one, &c, &s);
            }
        q = orthomax_criterion(p, k, x, *gamma);
        // The limit is tested before count is raised, so up to maxit + 1 sweeps run, and maxit
        // returns the number done.
        const bool again = count < *maxit && std::fabs(q_old - q) > *tol;
        count++;
        if (!again) break;
    }
    *maxit = count;
    if (*normalize) scale_rows_back(p, k, x, h);
}

void S_crawFerg(const int32_t *p_, const int32_t *k_, double *L, double *Phi, double *T, const double *w,
                const double *tol, const int32_t *normalize, int32_t *maxit) {
    int p = *p_, k = *k_;
    std::vector<double> h;
    if (*normalize) h = normalise_rows(p, k, L);
    oblique ob{p, k, L, Phi, T, w, std::vector<double>(static_cast<size_t>(p))};
    // Fills r, which is still zero here, before the criterion and the first pair step use it.
    ob.row_sums();
    double q = ob.criterion();
    int32_t count = 0;
    for (;;) {
        const double q_old = q;
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++)
                if (j != i) ob.pair_step(i, j);
        q = ob.criterion();
        // Convergence leaves before count is raised, so maxit then returns one less than the
        // sweeps done; on reaching a positive limit it returns that limit. At least one sweep runs
        // even for maxit = 0.
        if (std::fabs(q_old - q) <= *tol) break;
        if (++count >= *maxit) break;
    }
    *maxit = count;
    // Only L is scaled back: Phi and T describe the factors, not the rows.
    if (*normalize) scale_rows_back(p, k, L, h);
}

}  // extern "C"
