// QR by Householder reflections with limited pivoting: the columns are taken
// in their given order and one whose remaining norm has become negligible
// against its norm on entry moves to the right-hand end; the columns kept
// are the rank.  Reflections, norm downdating and layout are LINPACK dqrdc's,
// so dqrsl_ applies the result; the complex twin, the same steps on complex
// elements, is applied by zqrsl_.  Real matrices of some size take a blocked
// form of the same steps, equal to them up to rounding.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/linear_algebra.h"
#include "numerical/linear_algebra/textbook.h"
#include "numerical/linpack/linpack.h"

using linpack::at;
using numlib::plain_modulus;
using numlib::textbook_quot;

namespace {

// Rotates elements l..k (from 1) of v one place left, the old v(l) last.
template <typename T>
void rotate_left(T *v, int l, int k) {
    if (k > l) std::rotate(v + l - 1, v + l, v + k);
}

// Column l moved to position k, columns l+1..k one place left.
template <typename T>
void shift_column(T *x, int ldx, int n, int l, int k) {
    if (k <= l) return;
    for (int i = 1; i <= n; i++) {
        T saved = at(x, ldx, i, l);
        for (int j = l; j < k; j++) at(x, ldx, i, j) = at(x, ldx, i, j + 1);
        at(x, ldx, i, k) = saved;
    }
}

// |norm| with the sign, or the phase, of a nonzero x.
double with_phase_of(double norm, double x) { return std::copysign(std::fabs(norm), x); }
linpack::complex16 with_phase_of(double norm, linpack::complex16 x) {
    return std::fabs(norm) * textbook_quot(x, linpack::complex16(plain_modulus(x)));
}

// The decomposition for real and complex elements; the norms kept in qraux
// and work are real (imaginary part 0 for complex elements), and the
// reflection of column l takes the phase of x(l, l).
template <typename T>
void limited_pivoting_qr(T *x, int ld, int N, int P, T *qraux, int *jpvt, T *work, int *rank,
                         double tol) {
    using linpack::mag;
    using linpack::re;
    if (N <= 0 || P <= 0) {
        *rank = 0;
        return;
    }
    for (int j = 1; j <= P; j++) {
        T norm = linpack::nrm2(N, &at(x, ld, 1, j));
        qraux[j - 1] = norm;
        work[j - 1] = norm;
        work[P + j - 1] = norm;
    }
    int l = 1, m = std::min(N, P), k = P;
    while (l <= m) {
        qraux[l - 1] = 0;
        double nrm = linpack::nrm2(N - l + 1, &at(x, ld, l, l));
        T entry = work[P + l - 1];
        T r = mag(entry) > 0 ? textbook_quot(T(nrm), entry) : entry;
        if (mag(r) < tol || mag(r) == 0) {
            shift_column(x, ld, N, l, k);
            rotate_left(jpvt, l, k);
            rotate_left(qraux, l, k);
            rotate_left(work, l, k);
            rotate_left(work + P, l, k);
            k--;
            m = std::min(m, k);
            continue;
        }
        if (l == N) break;
        T &xll = at(x, ld, l, l);
        T nrmxl = nrm;
        if (mag(xll) != 0) nrmxl = with_phase_of(nrm, xll);
        linpack::scal(N - l + 1, textbook_quot(T(1), nrmxl), &xll);
        xll = T(1) + xll;
        for (int j = l + 1; j <= k; j++) {
            linear_algebra_check_interrupt();  // O(n) work apart
            T *xj = &at(x, ld, l, j);
            T t = -textbook_quot(linpack::dot(N - l + 1, &xll, xj), xll);
            linpack::axpy(N - l + 1, t, &xll, xj);
            if (mag(qraux[j - 1]) != 0) {
                double ratio = plain_modulus(*xj) / re(qraux[j - 1]);
                double s = std::max(0.0, 1.0 - ratio * ratio);
                double scale = re(qraux[j - 1]) / re(work[j - 1]);
                volatile double u = 1.0 + 0.05 * s * scale * scale;
                if (u == 1.0) {
                    qraux[j - 1] = linpack::nrm2(N - l, xj + 1);
                    work[j - 1] = qraux[j - 1];
                } else {
                    qraux[j - 1] *= std::sqrt(s);
                }
            }
        }
        qraux[l - 1] = xll;
        xll = -nrmxl;
        l++;
    }
    *rank = m;
}


// ---- Blocked form (real elements) ----
//
// The steps of a panel of columns are made as above, but each reflection
// reaches only the panel's columns; the columns right of the panel then
// receive the panel's reflections at once, as the block reflector
// I - V T V' (matrix products).  The pivoting test needs nothing outside
// the panel: a column moved out of the panel is replaced by the next
// trailing column, which first receives the panel's reflections made so
// far.  The norm downdating, which would need every trailing column after
// every step, is replayed at the end from the rows of the result, which are
// final once their step is made (replay_downdates).

constexpr int MAX_PANEL = 32;
constexpr int BLOCKED_FROM = 24;  // min(n, p) from which the blocked form pays
// Small matrices take panels of 8 columns: their products, spread over the
// vendor library's threads, would cost several processors' time for no
// gain in wall time.  From LARGE_FROM elements on, the trailing products
// are large enough to use the threads well, and panels of MAX_PANEL columns
// make them matrix products of that inner dimension.
constexpr long SMALL_UP_TO = 32 * 1024;  // n p
constexpr long LARGE_FROM = 512 * 512;   // n p

// The panel width of the blocked form, or 0 for the column-by-column form.
int panel_width(int n, int p) {
    if (std::min(n, p) < BLOCKED_FROM) return 0;
    const long size = static_cast<long>(n) * p;
    return size <= SMALL_UP_TO ? 8 : size >= LARGE_FROM ? MAX_PANEL : 0;
}

// The vector of step s has x(s, s) = qraux(s) for the duration of a use.
struct step_vectors {
    double *x;
    int ld;
    const double *qraux;
    double saved[MAX_PANEL];
    int from, to;  // steps, from 1
    step_vectors(double *x_, int ld_, const double *q, int s0, int s1)
        : x(x_), ld(ld_), qraux(q), from(s0), to(s1) {
        for (int s = from; s <= to; s++) {
            saved[s - from] = at(x, ld, s, s);
            at(x, ld, s, s) = qraux[s - 1];
        }
    }
    ~step_vectors() {
        for (int s = from; s <= to; s++) at(x, ld, s, s) = saved[s - from];
    }
};

// Steps s0..s1 (their vectors in place) applied to column c, one by one.
void catch_up(double *x, int ld, int N, int s0, int s1, int c) {
    for (int s = s0; s <= s1; s++) {
        double *u = &at(x, ld, s, s), *xc = &at(x, ld, s, c);
        const int len = N - s + 1;
        linpack::axpy(len, -(linpack::dot(len, u, xc) / *u), u, xc);
    }
}

// Steps s0..s1 (vectors in place, H = I - u u' / u(1)) applied together to
// columns c0..c1 as (I - V T V')' = I - V T' V'; w holds s1-s0+1 by c1-c0+1.
void block_update(double *x, int ld, int N, int s0, int s1, int c0, int c1, double *w) {
    int b = s1 - s0 + 1, nc = c1 - c0 + 1, m2 = N - s1;
    if (b <= 0 || nc <= 0) return;
    // T upper triangular: T(s,s) = 1/u_s(1), T(1:s-1, s) = -T(s,s) T V' u_s.
    double t[MAX_PANEL * MAX_PANEL] = {}, vu[MAX_PANEL];
    for (int j = 0; j < b; j++) {
        double *u = &at(x, ld, s0 + j, s0 + j);
        const double tau = 1 / *u;
        for (int i = 0; i < j; i++)
            vu[i] = -tau * linpack::dot(N - s0 - j + 1, &at(x, ld, s0 + j, s0 + i), u);
        for (int i = 0; i < j; i++) {
            double sum = 0;
            for (int q = i; q < j; q++) sum += t[i + q * MAX_PANEL] * vu[q];
            t[i + j * MAX_PANEL] = sum;
        }
        t[j + j * MAX_PANEL] = tau;
    }
    const int ldt = MAX_PANEL;
    double one = 1, minus_one = -1;
    double *v1 = &at(x, ld, s0, s0), *v2 = &at(x, ld, s1 + 1, s0);
    double *c1p = &at(x, ld, s0, c0), *c2p = &at(x, ld, s1 + 1, c0);
    // W = V' C: the triangle V1 (lower, its own diagonal) over C1, then V2' C2.
    for (int j = 0; j < nc; j++)
        for (int i = 0; i < b; i++) w[i + j * b] = c1p[i + static_cast<long>(j) * ld];
    dtrmm_("L", "L", "T", "N", &b, &nc, &one, v1, &ld, w, &b, 1, 1, 1, 1);
    if (m2 > 0) dgemm_("T", "N", &b, &nc, &m2, &one, v2, &ld, c2p, &ld, &one, w, &b, 1, 1);
    dtrmm_("L", "U", "T", "N", &b, &nc, &one, t, &ldt, w, &b, 1, 1, 1, 1);
    // C = C - V W.
    if (m2 > 0) dgemm_("N", "N", &m2, &nc, &b, &minus_one, v2, &ld, w, &b, &one, c2p, &ld, 1, 1);
    dtrmm_("L", "L", "N", "N", &b, &nc, &one, v1, &ld, w, &b, 1, 1, 1, 1);
    for (int j = 0; j < nc; j++)
        for (int i = 0; i < b; i++) c1p[i + static_cast<long>(j) * ld] -= w[i + j * b];
}

// The downdating of the column-by-column form, made afterwards.  Column c
// was downdated after each of its first d steps s with the value x(s, c)
// that step left, which no later step changes; the norm recomputed when the
// downdate loses accuracy is that of rows s+1..last, where last is c for a
// column of R (rows c+1..n hold its reflection and the rows s+1..c the part
// that the later reflections turned into R) and n for the others.
//
// With q the norm, r the reference norm and x = x(s, c), the steps'
// s = 1 - (x/q)^2, the test 0.05 s (q/r)^2 and the new norm q sqrt(s) are
// (q^2 - x^2) / q^2, 0.05 (q^2 - x^2) / r^2 and sqrt(q^2 - x^2): the squares
// carry the downdate without a division or a root, as accurately, while
// they neither overflow nor underflow (norms within SQUARES_SAFE); a column
// outside that range takes the steps' own forms.  The columns go in groups,
// step by step across a group, so that the work of different columns
// overlaps.
void replay_downdates(double *x, int ld, int N, int P, double *qraux, double *work, int rank,
                      int k, int reflections, const int *moved_after) {
    constexpr int GROUP = 32;
    // 1 + y rounds to 1 exactly when y <= 2^-53 (the tie goes to the even 1).
    constexpr double LOST = 0x1p-53;
    constexpr double SQUARES_SAFE = 1e120;
    auto squares_safe = [](double norm) {
        return norm < SQUARES_SAFE && norm > 1 / SQUARES_SAFE;
    };
    double value[GROUP];     // the norm, or its square while squares is set
    double reference[GROUP]; // the reference norm, or 1 / its square
    bool squares[GROUP];
    int steps[GROUP], last[GROUP];
    for (int c0 = 1; c0 <= P; c0 += GROUP) {
        const int nc = std::min(GROUP, P - c0 + 1);
        int most = 0;
        for (int i = 0; i < nc; i++) {
            const int c = c0 + i;
            steps[i] = c <= rank ? c - 1 : c <= k ? reflections : moved_after[c - 1];
            last[i] = c <= rank ? c : N;
            const double entry = work[P + c - 1];
            squares[i] = squares_safe(entry);
            value[i] = squares[i] ? entry * entry : entry;
            reference[i] = squares[i] ? 1 / value[i] : entry;
            most = std::max(most, steps[i]);
        }
        for (int s = 1; s <= most; s++) {
            for (int i = 0; i < nc; i++) {
                if (s > steps[i] || value[i] == 0) continue;
                double *xs = &at(x, ld, s, c0 + i);
                bool lost;
                double downdated;
                if (squares[i]) {
                    downdated = std::max(0.0, value[i] - *xs * *xs);
                    lost = 0.05 * downdated * reference[i] <= LOST;
                } else {
                    const double ratio = std::fabs(*xs) / value[i];
                    const double left = std::max(0.0, 1.0 - ratio * ratio);
                    const double scale = value[i] / reference[i];
                    lost = 0.05 * left * scale * scale <= LOST;
                    downdated = value[i] * std::sqrt(left);
                }
                if (!lost) {
                    value[i] = downdated;
                    continue;
                }
                const double norm = linpack::nrm2(last[i] - s, xs + 1);
                squares[i] = squares_safe(norm);
                value[i] = squares[i] ? norm * norm : norm;
                reference[i] = squares[i] ? 1 / value[i] : norm;
            }
        }
        for (int i = 0; i < nc; i++) {
            const int c = c0 + i;
            work[c - 1] = squares[i] ? 1 / std::sqrt(reference[i]) : reference[i];
            const double norm = squares[i] ? std::sqrt(value[i]) : value[i];
            if (c > rank && c <= k) qraux[c - 1] = norm;
        }
    }
}

// The decomposition in panels; false (nothing done) when its scratch cannot
// be had.
bool blocked_pivoting_qr(double *x, int ld, int N, int P, double *qraux, int *jpvt, double *work,
                         int *rank, double tol, int panel) {
    // Freed also when an interrupt unwinds the decomposition.
    std::unique_ptr<double[]> w_owner(new (std::nothrow) double[static_cast<size_t>(panel) * P]);
    std::unique_ptr<int[]> moved_owner(new (std::nothrow) int[P]);
    double *w = w_owner.get();
    int *moved_after = moved_owner.get();
    if (!w || !moved_after) return false;
    for (int j = 1; j <= P; j++) {
        double norm = linpack::nrm2(N, &at(x, ld, 1, j));
        qraux[j - 1] = norm;
        work[j - 1] = norm;
        work[P + j - 1] = norm;
        moved_after[j - 1] = 0;
    }
    int l = 1, m = std::min(N, P), k = P;
    bool last_row = false;
    while (l <= m && !last_row) {
        const int l0 = l;
        int end = std::min(l0 + panel - 1, k);  // the panel's last column
        while (l <= m && l <= end) {
            linear_algebra_check_interrupt();  // O(n) work apart
            qraux[l - 1] = 0;
            double nrm = linpack::nrm2(N - l + 1, &at(x, ld, l, l));
            double entry = work[P + l - 1];
            double r = entry > 0 ? nrm / entry : entry;
            if (r < tol || r == 0) {
                moved_after[l - 1] = l - 1;
                shift_column(x, ld, N, l, k);
                rotate_left(jpvt, l, k);
                rotate_left(qraux, l, k);
                rotate_left(work, l, k);
                rotate_left(work + P, l, k);
                rotate_left(moved_after, l, k);
                k--;
                m = std::min(m, k);
                // The column that came into the panel from the right lacks
                // the panel's steps so far; when none came, the panel ends
                // one column earlier.
                if (end <= k) {
                    step_vectors in_place(x, ld, qraux, l0, l - 1);
                    catch_up(x, ld, N, l0, l - 1, end);
                } else {
                    end = k;
                }
                continue;
            }
            if (l == N) {
                last_row = true;
                break;
            }
            double &xll = at(x, ld, l, l);
            double nrmxl = xll != 0 ? std::copysign(nrm, xll) : nrm;
            linpack::scal(N - l + 1, 1 / nrmxl, &xll);
            xll = 1 + xll;
            for (int j = l + 1; j <= end; j++) {
                double *xj = &at(x, ld, l, j);
                linpack::axpy(N - l + 1, -(linpack::dot(N - l + 1, &xll, xj) / xll), &xll, xj);
            }
            qraux[l - 1] = xll;
            xll = -nrmxl;
            l++;
        }
        linear_algebra_check_interrupt();
        step_vectors in_place(x, ld, qraux, l0, l - 1);
        block_update(x, ld, N, l0, l - 1, end + 1, k, w);
    }
    *rank = m;
    replay_downdates(x, ld, N, P, qraux, work, m, k, std::min(m, N - 1), moved_after);
    return true;
}

}  // namespace

extern "C" {

void dshift_(double *x, const int *ldx, const int *n, const int *l, const int *k) {
    shift_column(x, *ldx, *n, *l, *k);
}

void zshift_(blas_complex16 *x, const int *ldx, const int *n, const int *l, const int *k) {
    shift_column(x, *ldx, *n, *l, *k);
}

void dqrdca_(double *x, const int *ldx, const int *n, const int *p, double *qraux, int *jpvt,
             double *work, int *rank, const double *tol) {
    const int panel = panel_width(*n, *p);
    if (panel > 0 && blocked_pivoting_qr(x, *ldx, *n, *p, qraux, jpvt, work, rank, *tol, panel)) return;
    limited_pivoting_qr(x, *ldx, *n, *p, qraux, jpvt, work, rank, *tol);
}

void zqrdca_(blas_complex16 *x, const int *ldx, const int *n, const int *p, blas_complex16 *qraux,
             int *jpvt, blas_complex16 *work, int *rank, const double *tol) {
    limited_pivoting_qr(x, *ldx, *n, *p, qraux, jpvt, work, rank, *tol);
}

void dqr_(double *x, const int *dims, int *jpvt, double *qraux, const double *tol, double *work,
          int *rank) {
    dqrdca_(x, &dims[0], &dims[0], &dims[1], qraux, jpvt, work, rank, tol);
}

void zqr_(blas_complex16 *x, const int *dims, int *jpvt, blas_complex16 *qraux, const double *tol,
          blas_complex16 *work, int *rank) {
    zqrdca_(x, &dims[0], &dims[0], &dims[1], qraux, jpvt, work, rank, tol);
}

}  // extern "C"
