// The symmetric eigenproblem in single precision, in the classic four
// steps: stred1_ reduces a (its lower triangle) to tridiagonal form d, e
// and keeps the reflections in a's strict lower triangle; tridib_ finds
// eigenvalues m11 .. m11 + m - 1 by bisection on Sturm counts, block by
// block of the split matrix; tinvit_ finds their vectors by inverse
// iteration; trbak1_ carries them back through the reflections.  Not the
// double QL path of numerical/linear_algebra: selected values by bisection,
// and stred1_ subtracts the two terms of its update in the other order.
#include "stats/classic/symmetric_eigen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

// Runs the whole path in eigen1_, which lends stred1_, tridib_, tinvit_ and trbak1_ one block of
// work space and passes results on through d, e, e2 and ind. The zeros in e2 carry the block
// structure: stred1_ and tridib_ write them, and tridib_ and tinvit_ both number the blocks from
// them, so that ind means the same to the two. What stred1_ leaves in a and e must stay untouched
// until trbak1_ has read it. Matrices are stored by columns, and the small lambdas give them
// 1-based subscripts.
KELB_ARG_SIGNATURES(classic_symmetric_eigen_signatures) = {
    {"eigen1_", "a:real[n*n] n:int m:int w:real[m] z:real[n*m] largest:lgl[1]"},
    {"stred1_", "nm:int n:int a:real[nm*n] d:real[n] e:real[n] e2:real[n]"},
    {"tridib_", "n:int eps1:real[1] d:real[n] e:real[n] e2:real[n] lb:real[1] ub:real[1] m11:int m:int w:real[m] "
                "ind:int[m] ierr:int[1] rv4:real[n] rv5:real[n]"},
    {"tinvit_", "nm:int n:int d:real[n] e:real[n] e2:real[n] m:int w:real[m] ind:int[m] z:real[nm*m] ierr:int[1] "
                "rv1:real[n] rv2:real[n] rv3:real[n] rv4:real[n] rv6:real[n]"},
    {"trbak1_", "nm:int n:int a:real[nm*n] e:real[n] m:int z:real[nm*m]"},
};

namespace {

// Close to the spacing of floats at 1 (2^-23). It decides when an off-diagonal entry counts as
// zero, when bisection stops and how far equal eigenvalues are moved apart.
constexpr float machep = 1.2e-7f;

// With nm below n the columns would overlap in storage, so that is refused along with an empty
// matrix.
void check_order(const char *routine, int32_t nm, int32_t n) {
    if (n < 1 || nm < n) rtl_abort((std::string("Error: ") + routine + ": order below 1 or above the leading dimension").c_str());
}

}  // namespace

// Works from the last row up; row i loses all its entries left of the subdiagonal. Only the lower
// triangle is read or written. On return d, e and e2 hold the diagonal, the subdiagonal in places
// 2..n and its squares, with e(1) and e2(1) zero.
void stred1_(const int32_t *nm_, const int32_t *n_, float *a, float *d, float *e, float *e2) {
    check_order("stred1", *nm_, *n_);
    const long nm = *nm_, n = *n_;
    auto A = [&](long i, long j) -> float & { return a[(i - 1) + (j - 1) * nm]; };
    auto D = [&](long i) -> float & { return d[i - 1]; };
    auto E = [&](long i) -> float & { return e[i - 1]; };
    // d keeps the original diagonal while the updates below overwrite a's; the swap at the end of
    // each pass exchanges the two.
    for (long i = 1; i <= n; i++) D(i) = A(i, i);
    for (long i = n; i >= 1; i--) {
        const long l = i - 1;
        float h = 0, scale = 0;
        for (long k = 1; k <= l; k++) scale += std::fabs(A(i, k));
        // Row 1 has nothing to its left and always comes here. For other rows the zero in e also
        // tells trbak1_ that there is no reflection to apply.
        if (scale == 0) {
            E(i) = 0;
            e2[i - 1] = 0;
        } else {
            // Dividing by the sum of magnitudes keeps the squares from overflowing or vanishing.
            // The row (3, 4) has scale 7 and h = 25/49.
            for (long k = 1; k <= l; k++) {
                A(i, k) /= scale;
                h += A(i, k) * A(i, k);
            }
            e2[i - 1] = scale * scale * h;
            float f = A(i, l);
            // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. For
            // (3, 4), g = -5/7, e(i) = -5 and h becomes 45/49; the stored vector, once scaled
            // back, is (3, 9).
            float g = -std::copysign(std::sqrt(h), f);
            E(i) = scale * g;
            h -= f * g;
            A(i, l) = f - g;
            // With l = 1 the block left over is a single number, which a reflection does not
            // change.
            if (l != 1) {
                f = 0;
                // Forms the matrix times the reflection vector, over h, in e(1..l). Those places
                // are free as scratch because their final values are set by later passes. Row j is
                // read up to the diagonal and continued down column j, as the upper triangle is
                // not kept up to date.
                for (long j = 1; j <= l; j++) {
                    g = 0;
                    for (long k = 1; k <= j; k++) g += A(j, k) * A(i, k);
                    for (long k = j + 1; k <= l; k++) g += A(k, j) * A(i, k);
                    E(j) = g / h;
                    f += E(j) * A(i, j);
                }
                const float hh = f / (h + h);
                // The rank-two update. e(j) must be corrected before row j is changed, because the
                // row uses e(1..j) in corrected form.
                for (long j = 1; j <= l; j++) {
                    f = A(i, j);
                    g = E(j) - hh * f;
                    E(j) = g;
                    for (long k = 1; k <= j; k++) A(j, k) = A(j, k) - f * E(k) - g * A(i, k);
                }
            }
            // Undoes the scaling so that the vector matches the unscaled e(i) by which trbak1_
            // divides.
            for (long k = 1; k <= l; k++) A(i, k) *= scale;
        }
        // The reduced diagonal goes to d, a's own diagonal comes back.
        std::swap(D(i), A(i, i));
    }
}

// Fills w in ascending order and ind with the block number of each value. e2 is changed: entries
// belonging to negligible off-diagonals become zero, and tinvit_ needs that altered e2. A failure
// is reported through ierr as 3n + 1 or 3n + 2, not by an abort.
void tridib_(const int32_t *n_, float *eps1, const float *d, const float *e, float *e2, float *lb, float *ub,
             const int32_t *m11_, const int32_t *m_, float *w, int32_t *ind, int32_t *ierr, float *rv4, float *rv5) {
    const long n = *n_, m11 = *m11_, m = *m_;
    if (n < 1) rtl_abort("Error: tridib: order below 1");
    if (m < 1 || m11 < 1 || m11 + m - 1 > n) rtl_abort("Error: tridib: eigenvalue numbers outside 1 to the order");
    auto D = [&](long i) { return d[i - 1]; };
    auto E = [&](long i) { return e[i - 1]; };
    auto E2 = [&](long i) -> float & { return e2[i - 1]; };
    auto W = [&](long i) -> float & { return w[i - 1]; };
    auto IND = [&](long i) -> int32_t & { return ind[i - 1]; };
    auto RV4 = [&](long i) -> float & { return rv4[i - 1]; };
    auto RV5 = [&](long i) -> float & { return rv5[i - 1]; };
    *ierr = 0;

    // The Gerschgorin interval of the whole matrix; negligible
    // off-diagonal entries split it.
    float xu = D(1), x0 = D(1), u = 0;
    // Row i contributes d(i) plus or minus the magnitudes of its off-diagonal neighbours; x1 is
    // the one on the left, u the one on the right. For d = (2, 2) and e(2) = 1 both rows give [1,
    // 3].
    for (long i = 1; i <= n; i++) {
        float x1 = u;
        u = i != n ? std::fabs(E(i + 1)) : 0.0f;
        xu = std::min(D(i) - (x1 + u), xu);
        x0 = std::max(D(i) + (x1 + u), x0);
        if (i == 1 || std::fabs(E(i)) <= machep * (std::fabs(D(i)) + std::fabs(D(i - 1)))) E2(i) = 0;
    }
    // Widens the interval by a rounding allowance that grows with the order, so that an eigenvalue
    // on its edge is not lost.
    float x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep * static_cast<float>(n);
    xu -= x1;
    float t1 = xu;
    x0 += x1;
    float t2 = x0;

    // sturm reads p and q by reference: here it counts over the whole matrix, and further down
    // over whichever block the loop has set.
    long p = 1, q = n;
    // Eigenvalues of block p..q below x: p - 1 plus the negative pivots.
    auto sturm = [&](float x) {
        // Starting at p - 1 makes the counts run on across blocks, so they can serve as subscripts
        // of rv4 and rv5. With d = (2, 2), e2(2) = 1 and x = 2.5 the pivots are -0.5 and 1.5, so
        // one value lies below x.
        long s = p - 1;
        float pivot = 1;
        for (long i = p; i <= q; i++) {
            float v;
            if (pivot != 0) {
                v = E2(i) / pivot;
            } else {
                // Stands in for the division by a zero pivot, as if the pivot were machep times
                // the off-diagonal entry. At a split there is no coupling, hence the zero.
                v = std::fabs(E(i)) / machep;
                if (E2(i) == 0) v = 0;
            }
            pivot = D(i) - x - v;
            if (pivot < 0) s++;
        }
        return s;
    };
    // Bisects [xu, x0] until exactly `count` eigenvalues lie below x1;
    // false when the interval cannot shrink any more.
    auto bound = [&](long count) {
        for (;;) {
            float v = x1;
            x1 = xu + (x0 - xu) * 0.5f;
            // A midpoint that repeats means no float is left between the ends. This happens when
            // equal eigenvalues straddle the wanted count.
            if (x1 == v) return false;
            long s = sturm(x1);
            if (s < count) xu = x1;
            else if (s > count) x0 = x1;
            else return true;
        }
    };
    // Turns the wanted numbers into limits t1 and t2 with m1 values below the first and m1 + m
    // below the second. For the top 2 of 5, m11 = 4 and m1 = 3; the upper limit then stays at the
    // end of the interval.
    long m1 = m11 - 1;
    if (m1 != 0) {
        if (!bound(m1)) {
            *ierr = static_cast<int32_t>(3 * n + 1);
            *lb = t1;
            *ub = t2;
            return;
        }
        xu = x1;
        t1 = x1;
    }
    const long m22 = m1 + m;
    if (m22 != n) {
        // The first search may have pulled x0 down, so the upper end is restored.
        x0 = t2;
        if (!bound(m22)) {
            *ierr = static_cast<int32_t>(3 * n + 2);
            *lb = t1;
            *ub = t2;
            return;
        }
        t2 = x1;
    }

    q = 0;
    long r = 0, tag = 0, m2 = 0;
    while (r != m) {
        // Blocks without a wanted value are numbered too, because tinvit_ counts every block.
        tag++;
        p = q + 1;
        xu = D(p);
        x0 = D(p);
        u = 0;
        // Finds the block's last row and its Gerschgorin interval together. v stays 0 at row n, so
        // the loop always leaves by the break.
        for (q = p; q <= n; q++) {
            x1 = u;
            u = 0;
            float v = 0;
            if (q != n) {
                u = std::fabs(E(q + 1));
                v = E2(q + 1);
            }
            xu = std::min(D(q) - (x1 + u), xu);
            x0 = std::max(D(q) + (x1 + u), x0);
            if (v == 0) break;
        }
        x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep;
        // A tolerance that is not positive is replaced by a negative one fitted to this block. Its
        // sign lets the next block replace it again; the stopping test uses its magnitude.
        if (*eps1 <= 0) *eps1 = -x1;
        if (p == q) {
            // An isolated root, taken when it lies in the interval.
            if (t1 > D(p) || D(p) >= t2) {
                if (q < n) continue;
                break;
            }
            m1 = m2 = p;
            RV5(p) = D(p);
        } else {
            // lb and ub are scratch inside the loop, the block's interval clipped to t1 and t2;
            // the limits themselves are written back at the end.
            x1 *= static_cast<float>(q - p + 1);
            *lb = std::max(t1, xu - x1);
            *ub = std::min(t2, x0 + x1);
            m1 = sturm(*lb) + 1;
            m2 = sturm(*ub);
            if (m1 > m2) {
                if (q < n) continue;
                break;
            }
            x0 = *ub;
            // rv4 and rv5 hold the best known lower and upper bounds of each value. Whatever a
            // count reveals about the lower values is kept there for their turn.
            for (long i = m1; i <= m2; i++) {
                RV5(i) = *ub;
                RV4(i) = *lb;
            }
            for (long k = m2; k >= m1; k--) {
                xu = *lb;
                // A lower bound of an earlier value also bounds value k, so the nearest one that
                // improves on lb is taken.
                for (long i = k; i >= m1; i--)
                    if (xu < RV4(i)) {
                        xu = RV4(i);
                        break;
                    }
                if (x0 > RV5(k)) x0 = RV5(k);
                for (;;) {
                    x1 = (xu + x0) * 0.5f;
                    if (x0 - xu <= 2 * machep * (std::fabs(xu) + std::fabs(x0)) + std::fabs(*eps1)) break;
                    long s = sturm(x1);
                    if (s >= k) {
                        x0 = x1;
                    } else {
                        // x1 is too low for value k, but it lies below value s + 1 and above value
                        // s. With k = 4, m1 = 1 and s = 2 it raises rv4(3) and may lower rv5(2).
                        xu = x1;
                        if (s >= m1) {
                            RV4(s + 1) = x1;
                            if (RV5(s) > x1) RV5(s) = x1;
                        } else {
                            RV4(m1) = x1;
                        }
                    }
                }
                RV5(k) = x1;
            }
        }
        // Merge this block's values into w in ascending order, tagged.
        long s = r;
        if (r + m2 - m1 + 1 > m) {
            // Rounding let more values into the interval than were asked.
            *ierr = static_cast<int32_t>(3 * n + 1);
            break;
        }
        r += m2 - m1 + 1;
        // j counts the old values already passed, k the new ones and l the place being filled.
        // Merging 2 into (1, 4) passes the 1, moves the 4 to place 3 and writes the 2 in place 2.
        long j = 1, k = m1;
        for (long l = 1; l <= r; l++) {
            if (j <= s) {
                if (k > m2) break;
                if (RV5(k) >= W(l)) {
                    j++;
                    continue;
                }
                // Goes from the last value back so that none is overwritten before it has moved.
                for (long i = s; i >= j; i--) {
                    long at = l + i - j;
                    W(at + 1) = W(at);
                    IND(at + 1) = IND(at);
                }
            }
            W(l) = RV5(k);
            IND(l) = static_cast<int32_t>(tag);
            k++;
        }
        if (q >= n) break;
    }
    *lb = t1;
    *ub = t2;
}

// Expects w and ind from tridib_ along with the e2 it changed. Vectors are written to z in the
// order of w, each of unit length and zero outside its block. One that does not converge becomes a
// zero column and sets ierr to minus its number, while the others are still computed.
void tinvit_(const int32_t *nm_, const int32_t *n_, const float *d, const float *e, const float *e2, const int32_t *m_,
             const float *w, const int32_t *ind, float *z, int32_t *ierr, float *rv1, float *rv2, float *rv3,
             float *rv4, float *rv6) {
    check_order("tinvit", *nm_, *n_);
    const long nm = *nm_, n = *n_, m = *m_;
    auto D = [&](long i) { return d[i - 1]; };
    auto E = [&](long i) { return e[i - 1]; };
    auto Z = [&](long i, long j) -> float & { return z[(i - 1) + (j - 1) * nm]; };
    auto RV1 = [&](long i) -> float & { return rv1[i - 1]; };
    auto RV2 = [&](long i) -> float & { return rv2[i - 1]; };
    auto RV3 = [&](long i) -> float & { return rv3[i - 1]; };
    auto RV4 = [&](long i) -> float & { return rv4[i - 1]; };
    auto RV6 = [&](long i) -> float & { return rv6[i - 1]; };
    *ierr = 0;
    if (m <= 0) return;
    for (long r = 1; r <= m; r++)
        if (ind[r - 1] < 1) rtl_abort("Error: tinvit: block numbers must be positive");
    long tag = 0, q = 0;
    // The direction in which w runs: 1 for ascending values when e2(1) is 0, as stred1_ and
    // tridib_ leave it, and -1 if it were 2.
    const float order = 1 - e2[0];
    float x0 = 0, x1 = 0, xu = 0, u = 0, v = 0, uk = 0, eps2 = 0, eps3 = 0, eps4 = 0, norm = 0;
    long ip = 0;
    do {
        long p = q + 1;
        for (q = p; q < n; q++)
            if (e2[q] == 0) break;  // e2(q + 1): the matrix splits after row q
        tag++;
        long s = 0, group = 0;
        for (long r = 1; r <= m; r++) {
            if (ind[r - 1] != tag) continue;
            int its = 1;
            x1 = w[r - 1];
            bool store = false;
            if (s == 0) {
                xu = 1;
                if (p == q) {
                    RV6(p) = 1;
                    store = true;
                } else {
                    norm = std::fabs(D(p));
                    ip = p + 1;
                    for (long i = ip; i <= q; i++) norm += std::fabs(D(i)) + std::fabs(E(i));
                    // Grouping of close values, the replacement of zero
                    // pivots and the start vector's size.
                    eps2 = 1e-3f * norm;
                    eps3 = machep * norm;
                    // The start vector has equal entries and length eps4. For 3 rows and norm 10,
                    // eps3 is 1.2e-6 and eps4 3.6e-6, while values closer than 0.01 form a group.
                    uk = static_cast<float>(q - p + 1);
                    eps4 = uk * eps3;
                    uk = eps4 / std::sqrt(uk);
                    s = p;
                    group = 0;
                }
            } else if (std::fabs(x1 - x0) >= eps2) {
                group = 0;
            } else {
                group++;
                // Equal values would give the same system and the same vector. x0 keeps the moved
                // value, so three equal values x are solved at x, x + eps3 and x + 2 eps3; w is
                // not altered.
                if (order * (x1 - x0) <= 0) x1 = x0 + order * eps3;
            }
            if (!store) {
                // Elimination with interchanges; the start vector.
                v = 0;
                for (long i = p; i <= q; i++) {
                    RV6(i) = uk;
                    if (i != p) {
                        // The larger of the two candidates becomes the pivot. Storing e(i) itself
                        // in rv1(i - 1) also records the interchange, which the replay below
                        // recognises by comparing the two.
                        if (std::fabs(E(i)) >= std::fabs(u)) {
                            xu = u / E(i);
                            RV4(i) = xu;
                            RV1(i - 1) = E(i);
                            RV2(i - 1) = D(i) - x1;
                            RV3(i - 1) = i != q ? E(i + 1) : 0.0f;
                            u = v - xu * RV2(i - 1);
                            v = -xu * RV3(i - 1);
                            continue;
                        }
                        xu = E(i) / u;
                        RV4(i) = xu;
                        RV1(i - 1) = u;
                        RV2(i - 1) = v;
                        RV3(i - 1) = 0;
                    }
                    u = D(i) - x1 - xu * v;
                    if (i != q) v = E(i + 1);
                }
                // The last pivot has no row below to change places with, so a zero here is
                // replaced to keep the back-substitution from dividing by it.
                if (u == 0) u = eps3;
                RV1(q) = u;
                RV2(q) = 0;
                RV3(q) = 0;
                for (;;) {
                    // The first pass goes straight to back-substitution: the start vector is taken
                    // as a right side already eliminated.
                    for (long i = q; i >= p; i--) {
                        RV6(i) = (RV6(i) - u * RV2(i) - v * RV3(i)) / RV1(i);
                        v = u;
                        u = RV6(i);
                    }
                    // Orthogonal to the earlier members of the group.
                    long j = r;
                    // Walks back over the columns with the same tag, one for each member of the
                    // group so far.
                    for (long jj = 1; jj <= group; jj++) {
                        do j--;
                        while (ind[j - 1] != tag);
                        float dot = 0;
                        for (long i = p; i <= q; i++) dot += RV6(i) * Z(i, j);
                        for (long i = p; i <= q; i++) RV6(i) -= dot * Z(i, j);
                    }
                    norm = 0;
                    for (long i = p; i <= q; i++) norm += std::fabs(RV6(i));
                    // The right side was only about eps4 in size, so growth to 1 shows that the
                    // vector belongs to the eigenvalue.
                    if (norm >= 1) {
                        float ss = 0;
                        for (long i = p; i <= q; i++) ss += RV6(i) * RV6(i);
                        xu = 1 / std::sqrt(ss);
                        break;
                    }
                    // Five solutions without enough growth are a failure; xu = 0 makes the stored
                    // column zero.
                    if (its == 5) {
                        *ierr = static_cast<int32_t>(-r);
                        xu = 0;
                        break;
                    }
                    if (norm == 0) {
                        // Nothing was left after the orthogonalisation, so the iteration restarts
                        // from a single entry, in another row each time.
                        RV6(s) = eps4;
                        if (++s > q) s = p;
                    } else {
                        xu = eps4 / norm;
                        for (long i = p; i <= q; i++) RV6(i) *= xu;
                    }
                    // The eliminations on the next iterate.
                    for (long i = ip; i <= q; i++) {
                        u = RV6(i);
                        if (RV1(i - 1) == E(i)) {
                            u = RV6(i - 1);
                            RV6(i - 1) = RV6(i);
                        }
                        RV6(i) = u - RV4(i) * RV6(i - 1);
                    }
                    its++;
                }
            }
            for (long i = 1; i <= n; i++) Z(i, r) = 0;
            for (long i = p; i <= q; i++) Z(i, r) = RV6(i) * xu;
            x0 = x1;
        }
    } while (q < n);
}

// Applies the reflections from row 2 up to n, the reverse of the order in which stred1_ made them.
void trbak1_(const int32_t *nm_, const int32_t *n_, const float *a, const float *e, const int32_t *m_, float *z) {
    check_order("trbak1", *nm_, *n_);
    const long nm = *nm_, n = *n_, m = *m_;
    auto A = [&](long i, long j) { return a[(i - 1) + (j - 1) * nm]; };
    auto Z = [&](long i, long j) -> float & { return z[(i - 1) + (j - 1) * nm]; };
    if (m <= 0 || n == 1) return;
    for (long i = 2; i <= n; i++) {
        const long l = i - 1;
        // No reflection was made for this row, and the division below would be by zero.
        if (e[i - 1] == 0) continue;
        for (long j = 1; j <= m; j++) {
            // For the stored vector (3, 9) with e(i) = -5 the two divisors multiply to -45, minus
            // half the vector's squared length, which is what a reflection needs.
            float s = 0;
            for (long k = 1; k <= l; k++) s += A(i, k) * Z(k, j);
            // Two divisions (by minus the reflection's h) keep clear of underflow.
            s = (s / A(i, l)) / e[i - 1];
            for (long k = 1; k <= l; k++) Z(k, j) += s * A(i, k);
        }
    }
}

// Destroys a. w comes back ascending whether the largest or the smallest m values are asked for;
// for n = 5 and m = 2 these are numbers 4 and 5, or 1 and 2.
void eigen1_(float *a, const int32_t *n, const int32_t *m, float *w, float *z, const int32_t *largest) {
    if (*m > *n) rtl_abort("Error: eigen1: Trying to calculate more eigenvalues than size of matrix");
    const int32_t real_mode = 3, integer_mode = 2, two = 2;
    // Eight arrays of n reals, carved up below. tridib_ borrows rv4 and rv6 as scratch before
    // tinvit_ fills them afresh.
    const int32_t reals = 8 * *n;
    float *work = reinterpret_cast<float *>(item_address(jstkgt_(&reals, &real_mode)));
    int32_t *ind = item_address(jstkgt_(m, &integer_mode));
    float *d = work, *e = d + *n, *e2 = e + *n, *rv1 = e2 + *n, *rv2 = rv1 + *n, *rv3 = rv2 + *n, *rv4 = rv3 + *n,
          *rv6 = rv4 + *n;
    const int32_t m11 = *largest ? *n - *m + 1 : 1;
    stred1_(n, n, a, d, e, e2);
    // Zero leaves the choice of tolerance to tridib_.
    float eps1 = 0, lb = 0, ub = 0;
    int32_t ierr = 0;
    tridib_(n, &eps1, d, e, e2, &lb, &ub, &m11, m, w, ind, &ierr, rv4, rv6);
    if (ierr != 0) rtl_abort("Error: eigen1: Bisection step failed in eigenvalue calculation");
    tinvit_(n, n, d, e, e2, m, w, ind, z, &ierr, rv1, rv2, rv3, rv4, rv6);
    if (ierr != 0) rtl_abort("Error: eigen1: Inverse iteration step failed in eigenvalue calculation");
    trbak1_(n, n, a, e, m, z);
    // The count must match the two jstkgt_ calls above.
    jstkrl_(&two);
}
