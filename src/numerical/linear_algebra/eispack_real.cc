// The real general eigenproblem: balancing (balanc_, balbak_), reduction to
// Hessenberg form by elimination (elmhes_, eltran_), the Francis double-shift
// QR iteration (hqr_, hqr2_), eigenvectors by back substitution in the real
// Schur form (the second phase of hqr2_, cdiv_) and the driver rg_.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/eigen_kernels.h"
#include "numerical/linear_algebra/interrupts.h"

namespace {

// Computes the eigenvalues of a real matrix and, on request, its eigenvectors, overwriting the
// matrix along the way. rg_ runs the stages in a fixed order, because each leaves in the shared
// matrix, or in the scale and interchange arrays, what a later one reads. The pair low, igh bounds
// the block that still needs iteration; outside it the diagonal already holds eigenvalues. francis
// reduces that block and fills wr and wi, schur_vectors turns the reduced form into vectors, and
// balbak_ carries them back to the matrix as given. A nonzero ierr ends the path before any
// vectors are formed.
inline double sign_of(double x, double y) { return y >= 0.0 ? std::fabs(x) : -std::fabs(x); }

// Column-major 1-based view of an (nm, *) matrix.
struct Mat {
    double *p;
    long nm;
    // The view owns nothing, and a const Mat still gives writable elements. The offset is computed
    // in long because nm is long. With nm = 5, element (2, 3) is p[1 + 2 * 5] = p[11].
    double &operator()(int i, int j) const { return p[(i - 1) + (j - 1) * nm]; }
};

// Back substitution in the quasi-triangular h and the product with z.
void schur_vectors(int nm, int n, int low, int igh, double *hp, const double *wr, const double *wi,
                   double *zp, double norm) {
    Mat h{hp, nm}, z{zp, nm};
    // A zero norm would give the replacement pivots below nothing to scale from, so h and z are
    // left as they are.
    if (norm == 0.0) return;
    double p, q, r = 0, s = 0, t, w, x, y, zz = 0, ra, sa, vr, vi;
    for (int en = n; en >= 1; --en) {
        linear_algebra_check_interrupt();
        p = wr[en - 1];
        q = wi[en - 1];
        int na = en - 1;
        // A complex pair is solved once, at its second column, where wi is negative. The first
        // column, with positive wi, was filled in that pass. This relies on francis storing the
        // positive imaginary part first.
        if (q > 0.0) continue;
        if (q == 0.0) {
            int m = en;
            h(en, en) = 1.0;
            if (na == 0) continue;
            for (int i = en - 1; i >= 1; --i) {
                w = h(i, i) - p;
                r = 0.0;
                for (int j = m; j <= en; ++j) r += h(i, j) * h(j, en);
                // Row i is the lower half of a 2 by 2 block. Its pivot and sum are kept in zz and
                // s until row i - 1 supplies the other equation, and m stays put so that the next
                // sum leaves out both unknowns.
                if (wi[i - 1] < 0.0) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (wi[i - 1] == 0.0) {
                    t = w;
                    // An eigenvalue equal to p gives a zero pivot. It is replaced by a value just
                    // too small to change norm when added to it, so the division stays finite for
                    // repeated roots.
                    if (t == 0.0) {
                        t = norm;
                        do t *= 0.01; while (norm + t > norm);
                    }
                    h(i, en) = -r / t;
                } else {
                    // Solves the 2 by 2 system of the block's two rows by its determinant q. The
                    // second unknown then comes from whichever equation has the larger divisor, x
                    // or zz.
                    x = h(i, i + 1);
                    y = h(i + 1, i);
                    q = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1];
                    t = (x * s - zz * r) / q;
                    h(i, en) = t;
                    if (std::fabs(x) > std::fabs(zz)) h(i + 1, en) = (-r - w * t) / x;
                    else h(i + 1, en) = (-s - y * t) / zz;
                }
                t = std::fabs(h(i, en));
                // The test holds once 1 / t is lost in rounding against t, as for t = 1e9 but not
                // for t = 10. The part of the column found so far is then divided by t to keep
                // later sums from overflowing; an eigenvector may be rescaled freely.
                if (t != 0.0 && !(t + 1.0 / t > t))
                    for (int j = i; j <= en; ++j) h(j, en) /= t;
            }
        } else {
            int m = na;
            // Columns na and en take the real and imaginary parts of the vector for the eigenvalue
            // p + i|q|, the one with positive imaginary part. Its last component is fixed at 0 +
            // 1i, and component na follows from the row with the larger off-diagonal entry.
            if (std::fabs(h(en, na)) > std::fabs(h(na, en))) {
                h(na, na) = q / h(en, na);
                h(na, en) = -(h(en, en) - p) / h(en, na);
            } else {
                double zero = 0.0, nr = -h(na, en), dr = h(na, na) - p;
                cdiv_(&zero, &nr, &dr, &q, &h(na, na), &h(na, en));
            }
            h(en, na) = 0.0;
            h(en, en) = 1.0;
            if (en - 2 == 0) continue;
            for (int i = en - 2; i >= 1; --i) {
                w = h(i, i) - p;
                ra = 0.0;
                sa = 0.0;
                for (int j = m; j <= en; ++j) {
                    ra += h(i, j) * h(j, na);
                    sa += h(i, j) * h(j, en);
                }
                if (wi[i - 1] < 0.0) {
                    zz = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                m = i;
                if (wi[i - 1] == 0.0) {
                    double nra = -ra, nsa = -sa;
                    cdiv_(&nra, &nsa, &w, &q, &h(i, na), &h(i, en));
                } else {
                    x = h(i, i + 1);
                    y = h(i + 1, i);
                    vr = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1] - q * q;
                    vi = (wr[i - 1] - p) * 2.0 * q;
                    // Both parts of the complex determinant vanish when this block has the same
                    // eigenvalues as the pair being solved. A tiny real value relative to the
                    // local sizes stands in for it.
                    if (vr == 0.0 && vi == 0.0) {
                        double tst1 = norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) +
                                              std::fabs(zz));
                        vr = tst1;
                        do vr *= 0.01; while (tst1 + vr > tst1);
                    }
                    double ar = x * r - zz * ra + q * sa, ai = x * s - zz * sa - q * ra;
                    cdiv_(&ar, &ai, &vr, &vi, &h(i, na), &h(i, en));
                    if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                        h(i + 1, na) = (-ra - w * h(i, na) + q * h(i, en)) / x;
                        h(i + 1, en) = (-sa - w * h(i, en) - q * h(i, na)) / x;
                    } else {
                        double br = -r - y * h(i, na), bi = -s - y * h(i, en);
                        cdiv_(&br, &bi, &zz, &q, &h(i + 1, na), &h(i + 1, en));
                    }
                }
                // Both columns are divided by the same number, since scaling the real and
                // imaginary parts differently would no longer give an eigenvector.
                t = std::max(std::fabs(h(i, na)), std::fabs(h(i, en)));
                if (t != 0.0 && !(t + 1.0 / t > t))
                    for (int j = i; j <= en; ++j) {
                        h(j, na) /= t;
                        h(j, en) /= t;
                    }
            }
        }
    }
    // Rows of isolated eigenvalues took no part in the transformations held in z, so their
    // components are copied straight from the triangular solution.
    for (int i = 1; i <= n; ++i)
        if (i < low || i > igh)
            for (int j = i; j <= n; ++j) z(i, j) = h(i, j);
    // Columns go from right to left because column j of the product needs columns low..j of the
    // old z. Going upward would overwrite columns that later products still read.
    for (int j = n; j >= low; --j) {
        linear_algebra_check_interrupt();
        int m = std::min(j, igh);
        // Each row's sum reads its own element of column j before it is written.
        if (igh >= low)
            eigen_kernels::combine(&z(low, low), nm, &h(low, j), m - low + 1, &z(low, j), igh - low + 1);
    }
}

// The reflections of a double-shift sweep applied together where they can
// wait: enough for the rows they share to stay in the first cache.
constexpr int sweep_stretch = 32;

// The shared QR iteration; z null for hqr_.  Returns ierr and the norm.
int francis(int nm, int n, int low, int igh, double *hp, double *wr, double *wi, double *zp, double *normp) {
    Mat h{hp, nm}, z{zp, nm};
    struct Step {
        int k;                         // the reflection's first row
        eigen_kernels::Reflection f;
    } stretch[sweep_stretch];
    eigen_kernels::Reflection run[sweep_stretch];
    const bool vec = zp != nullptr;
    double norm = 0.0;
    for (int i = 1; i <= n; ++i) {
        // Starting at column i - 1 sums just the Hessenberg part, so the multipliers elmhes_
        // leaves further down do not enter the norm.
        for (int j = std::max(1, i - 1); j <= n; ++j) norm += std::fabs(h(i, j));
        if (i < low || i > igh) {
            wr[i - 1] = h(i, i);
            wi[i - 1] = 0.0;
        }
    }
    *normp = norm;
    int en = igh;
    double t = 0.0;
    // The allowance of 30 sweeps per row is shared by the whole matrix, so a slow eigenvalue may
    // use what quick ones left over.
    long itn = 30L * n;
    double p = 0, q = 0, r = 0, s, w, x, y, zz;
    while (en >= low) {
        int its = 0, na = en - 1, enm2 = na - 1;
        for (;;) {
            linear_algebra_check_interrupt();
            int l;
            // Looks upward for a subdiagonal entry that is negligible beside its two diagonal
            // neighbours. Rows l..en then form a block of their own: l == en yields one root, l ==
            // na yields two, and anything larger needs another sweep.
            for (l = en; l >= low + 1; --l) {
                s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
                if (s == 0.0) s = norm;
                if (s + std::fabs(h(l, l - 1)) == s) break;
            }
            if (l < low + 1) l = low;
            x = h(en, en);
            if (l == en) {
                // t is the total of the shifts taken off the diagonal so far, and must be added
                // back to each root found.
                wr[en - 1] = x + t;
                wi[en - 1] = 0.0;
                if (vec) h(en, en) = x + t;
                en = na;
                break;
            }
            y = h(na, na);
            w = h(en, na) * h(na, en);
            if (l == na) {
                p = (y - x) / 2.0;
                q = p * p + w;
                zz = std::sqrt(std::fabs(q));
                x = x + t;
                if (vec) {
                    h(en, en) = x;
                    h(na, na) = y + t;
                }
                if (q >= 0.0) {
                    // Giving zz the sign of p avoids cancellation, and the other root comes from
                    // the product of the two. For the block rows (4, 1) and (2, 3) with t = 0: x =
                    // 3, y = 4, w = 2, p = 0.5, q = 2.25, zz = 0.5 + 1.5 = 2, so the roots are 3 +
                    // 2 = 5 and 3 - 2 / 2 = 2.
                    zz = p + sign_of(zz, p);
                    wr[na - 1] = x + zz;
                    wr[en - 1] = zz != 0.0 ? x - w / zz : wr[na - 1];
                    wi[na - 1] = 0.0;
                    wi[en - 1] = 0.0;
                    if (vec) {
                        x = h(en, na);
                        s = std::fabs(x) + std::fabs(zz);
                        p = x / s;
                        q = zz / s;
                        r = std::sqrt(p * p + q * q);
                        p /= r;
                        q /= r;
                        // The rotation that splits a real pair runs over the full rows and
                        // columns, not just the block, because the back substitution reads the
                        // whole triangle. z takes the same rotation to stay in step.
                        for (int j = na; j <= n; ++j) {
                            zz = h(na, j);
                            h(na, j) = q * zz + p * h(en, j);
                            h(en, j) = q * h(en, j) - p * zz;
                        }
                        for (int i = 1; i <= en; ++i) {
                            zz = h(i, na);
                            h(i, na) = q * zz + p * h(i, en);
                            h(i, en) = q * h(i, en) - p * zz;
                        }
                        for (int i = low; i <= igh; ++i) {
                            zz = z(i, na);
                            z(i, na) = q * zz + p * z(i, en);
                            z(i, en) = q * z(i, en) - p * zz;
                        }
                    }
                } else {
                    wr[na - 1] = x + p;
                    wr[en - 1] = x + p;
                    wi[na - 1] = zz;
                    wi[en - 1] = -zz;
                }
                en = enm2;
                break;
            }
            // When the sweeps run out, the index returned is that of the root still sought; the
            // values at en + 1..n are already stored.
            if (itn == 0) return en;
            // After 10 and 20 sweeps without a root, the usual shifts are replaced to break a
            // possible cycle. The diagonal is moved by x, and t records the move.
            if (its == 10 || its == 20) {
                t += x;
                for (int i = low; i <= en; ++i) h(i, i) -= x;
                s = std::fabs(h(en, na)) + std::fabs(h(na, enm2));
                x = 0.75 * s;
                y = x;
                w = -0.4375 * s * s;
            }
            ++its;
            --itn;
            int m;
            // Looks for a start row m as low as possible, where two small subdiagonal entries in
            // succession make the rows above negligible. p, q and r are the scaled first column of
            // the double-shifted product, which defines the first reflection.
            for (m = enm2; m >= l; --m) {
                zz = h(m, m);
                r = x - zz;
                s = y - zz;
                p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
                q = h(m + 1, m + 1) - zz - r - s;
                r = h(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                double tst1 = std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1)));
                double tst2 = tst1 + std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                if (tst2 == tst1) break;
            }
            if (m < l) m = l;
            // Reflections do not clear the entries they annihilate. Leftovers below the
            // subdiagonal must be zeroed here, or the sweep would read them as part of its bulge.
            for (int i = m + 2; i <= en; ++i) {
                h(i, i - 2) = 0.0;
                if (i > m + 2) h(i, i - 3) = 0.0;
            }
            // Eigenvalues alone need just the active block l..en; with vectors the whole Schur
            // form has to be kept up to date.
            const int jhi = vec ? n : en, ilo = vec ? 1 : l;
            // The sweep goes by stretches of reflections.  Within a stretch
            // each reflection is applied at once where the next ones read
            // or meet it: the rows of the stretch up to its last columns
            // and the columns below its first row.  Its rows to the right,
            // its columns above and z take no part in the stretch, so they
            // take its reflections after it, in their order, run by run.
            for (int k0 = m; k0 <= na; k0 += sweep_stretch) {
                // With m = 1 and en = 100 the first stretch is k = 1..32 and jnow is 34 at most;
                // columns from 35 on wait for the block update after it.
                const int k1 = std::min(na, k0 + sweep_stretch - 1), jnow = std::min(jhi, k1 + 2);
                int nsteps = 0;
                for (int k = k0; k <= k1; ++k) {
                    const bool notlast = k != na;
                    if (k != m) {
                        p = h(k, k - 1);
                        q = h(k + 1, k - 1);
                        r = notlast ? h(k + 2, k - 1) : 0.0;
                        x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                        if (x == 0.0) continue;
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                    // s takes the sign of p so that p + s cannot cancel. For a column (3, 4, 0)
                    // the scale is 7 and s = 5 / 7, giving x = 1.6, y = 0.8, q = 0.5; then p = 3 +
                    // 0.5 * 4 = 5, and the column becomes 3 - 8 = -5 and 4 - 4 = 0.
                    s = sign_of(std::sqrt(p * p + q * q + r * r), p);
                    if (k != m) h(k, k - 1) = -s * x;
                    else if (l != m) h(k, k - 1) = -h(k, k - 1);
                    p += s;
                    x = p / s;
                    y = q / s;
                    zz = r / s;
                    q /= p;
                    r /= p;
                    for (int j = k; j <= jnow; ++j) {
                        p = h(k, j) + q * h(k + 1, j);
                        if (notlast) {
                            p += r * h(k + 2, j);
                            h(k + 2, j) -= p * zz;
                        }
                        h(k, j) -= p * x;
                        h(k + 1, j) -= p * y;
                    }
                    // Row k + 3 is the lowest that can be nonzero in the three columns touched, so
                    // the update stops there or at en.
                    const int ihi = std::min(en, k + 3);
                    eigen_kernels::reflect(&h(k0, k), &h(k0, k + 1), notlast ? &h(k0, k + 2) : nullptr, ihi - k0 + 1,
                                           x, y, zz, q, r);
                    stretch[nsteps++] = {k, {x, y, zz, q, r}};
                }
                // Runs of consecutive reflections (one is skipped where its
                // column is already reduced).
                for (int a = 0, b; a < nsteps; a = b) {
                    for (b = a + 1; b < nsteps && stretch[b].k == stretch[b - 1].k + 1; ++b) {}
                    const int cnt = b - a, first = stretch[a].k;
                    // The reflection at k == na spans two rows, not three. It can only be the last
                    // of a run, so testing the run's end is enough.
                    const bool three = stretch[b - 1].k != na;
                    for (int t = 0; t < cnt; ++t) run[t] = stretch[a + t].f;
                    if (jhi > k1 + 2)
                        eigen_kernels::reflect_rows(&h(first, k1 + 3), nm, jhi - k1 - 2, run, cnt, three);
                    if (k0 > ilo) eigen_kernels::reflect_columns(&h(ilo, first), nm, k0 - ilo, run, cnt, three);
                    if (vec && igh >= low)
                        eigen_kernels::reflect_columns(&z(low, first), nm, igh - low + 1, run, cnt, three);
                }
            }
        }
    }
    return 0;
}

}  // namespace

extern "C" {

void cdiv_(const double *ar, const double *ai, const double *br, const double *bi, double *cr, double *ci) {
    // Dividing by |br| + |bi| first keeps the squares in range. For (1 + 2i) / (3 + 4i) the scale
    // is 7, the squares sum to 25 / 49, and the result is 0.44 + 0.08i.
    double s = std::fabs(*br) + std::fabs(*bi);
    double ars = *ar / s, ais = *ai / s, brs = *br / s, bis = *bi / s;
    s = brs * brs + bis * bis;
    *cr = (ars * brs + ais * bis) / s;
    *ci = (ais * brs - ars * bis) / s;
}

void balanc_(const int *nmp, const int *np, double *ap, int *low, int *igh, double *scale) {
    const int n = *np;
    Mat a{ap, *nmp};
    int k = 1, l = n;
    bool isolated = true;
    // Row isolation, then column isolation.
    while (isolated && l >= 1) {
        isolated = false;
        for (int j = l; j >= 1; --j) {
            bool zero = true;
            for (int i = 1; i <= l && zero; ++i)
                if (i != j && a(j, i) != 0.0) zero = false;
            if (!zero) continue;
            const int m = l;
            // Records which row was exchanged into position m; balbak_ reads it back. A row with
            // no off-diagonal entry left in columns 1..l exposes an eigenvalue, so it moves to the
            // bottom and the search restarts on a smaller block.
            scale[m - 1] = j;
            if (j != m) {
                for (int i = 1; i <= l; ++i) std::swap(a(i, j), a(i, m));
                for (int i = k; i <= n; ++i) std::swap(a(j, i), a(m, i));
            }
            if (l == 1) {
                *low = k;
                *igh = l;
                return;
            }
            --l;
            isolated = true;
            break;
        }
    }
    if (n < 1) {
        *low = 1;
        *igh = 0;
        return;
    }
    isolated = true;
    while (isolated) {
        isolated = false;
        // A column that is zero off the diagonal within the block is moved to the front in the
        // same way, and low grows by one.
        for (int j = k; j <= l; ++j) {
            bool zero = true;
            for (int i = k; i <= l && zero; ++i)
                if (i != j && a(i, j) != 0.0) zero = false;
            if (!zero) continue;
            const int m = k;
            scale[m - 1] = j;
            if (j != m) {
                for (int i = 1; i <= l; ++i) std::swap(a(i, j), a(i, m));
                for (int i = k; i <= n; ++i) std::swap(a(j, i), a(m, i));
            }
            ++k;
            isolated = true;
            break;
        }
    }
    for (int i = k; i <= l; ++i) scale[i - 1] = 1.0;
    // Norm reduction.  Non-finite sums are never scaled, so the passes end.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; ++j)
                if (j != i) {
                    c += std::fabs(a(j, i));
                    r += std::fabs(a(i, j));
                }
            if (c == 0.0 || r == 0.0 || !std::isfinite(c) || !std::isfinite(r)) continue;
            // c tracks the column sum times f squared, hence the factor 256 for each 16 in f. With
            // c = 1 and r = 1024, f becomes 16 and c 256; the new total (256 + 1024) / 16 = 80 is
            // well below 0.95 * 1025, so the scaling is made. Powers of 16 add no rounding error
            // to the elements.
            double g = r * 0.0625, f = 1.0, s = c + r;
            while (c < g) {
                f *= 16.0;
                c *= 256.0;
            }
            g = r * 16.0;
            while (c >= g) {
                f *= 0.0625;
                c *= 0.00390625;
            }
            if ((c + r) / f < 0.95 * s) {
                g = 1.0 / f;
                scale[i - 1] *= f;
                changed = true;
                for (int j = k; j <= n; ++j) a(i, j) *= g;
                for (int j = 1; j <= l; ++j) a(j, i) *= f;
            }
        }
    }
    *low = k;
    *igh = l;
}

void elmhes_(const int *nmp, const int *np, const int *lowp, const int *ighp, double *ap, int *intv) {
    const int n = *np, low = *lowp, igh = *ighp;
    Mat a{ap, *nmp};
    std::vector<double> mult(static_cast<size_t>(n) + 1);  // the step's multipliers by row
    for (int m = low + 1; m <= igh - 1; ++m) {
        linear_algebra_check_interrupt();
        double x = 0.0;
        int i = m;
        // Picks the largest entry as pivot, the first one on ties, so the multipliers stay at most
        // 1 in size.
        for (int j = m; j <= igh; ++j)
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        intv[m - 1] = i;
        if (i != m) {
            // The row exchange starts at column m - 1, leaving the multipliers of earlier steps
            // where they were stored; eltran_ allows for this. The matching column exchange keeps
            // the eigenvalues unchanged.
            for (int j = m - 1; j <= n; ++j) std::swap(a(i, j), a(m, j));
            for (int j = 1; j <= igh; ++j) std::swap(a(j, i), a(j, m));
        }
        if (x == 0.0) continue;
        // The multipliers first: nothing below changes column m - 1.  Row i
        // takes a(i, j) -= y_i a(m, j) (row m stays as it is beyond column
        // m), which column i needs from the rows above it before its own
        // step reads it, and the other columns after the last step; so the
        // rows' work goes down the columns, each element getting its one
        // subtraction at the same point as row by row.
        bool every = true;
        for (i = m + 1; i <= igh; ++i) {
            double y = a(i, m - 1);
            if (y != 0.0) {
                y /= x;
                // The multiplier is stored in the place of the entry it eliminates, where eltran_
                // finds it later.
                a(i, m - 1) = y;
            } else {
                every = false;
            }
            mult[i] = y;
        }
        // Rows lo..hi of column j take their subtraction.
        auto rows_of = [&](int j, int lo, int hi) {
            if (hi < lo) return;
            const double amj = a(m, j);
            if (every) {
                eigen_kernels::subtract_scaled(&a(lo, j), &mult[lo], hi - lo + 1, amj);
                return;
            }
            // Rows with a zero multiplier are skipped rather than computed, so an infinite a(m, j)
            // cannot turn them into NaN.
            for (int r = lo; r <= hi; ++r)
                if (mult[r] != 0.0) a(r, j) -= mult[r] * amj;
        };
        for (i = m + 1; i <= igh; ++i) {
            const double y = mult[i];
            rows_of(i, m + 1, i);
            if (y == 0.0) continue;
            a(i, m) -= y * a(m, m);
            if (igh >= 1) eigen_kernels::add_scaled(&a(1, m), &a(1, i), igh, y);
        }
        // Finishes the rows the loop above left out. With m = 2, igh = 5 and n = 6, column 4
        // already has rows 3 and 4 and now takes row 5, while column 6 takes rows 3..5.
        for (int j = m + 1; j <= n; ++j) rows_of(j, j <= igh ? j + 1 : m + 1, igh);
    }
}

void eltran_(const int *nmp, const int *np, const int *lowp, const int *ighp, const double *ap, const int *intv,
             double *zp) {
    const int n = *np, low = *lowp, igh = *ighp;
    Mat a{const_cast<double *>(ap), *nmp}, z{zp, *nmp};
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) z(i, j) = i == j ? 1.0 : 0.0;
    if (igh - low - 1 < 1) return;
    // Builds the product from the last elimination step back to the first, so row mp is still a
    // row of the identity when its turn comes. That is why the exchange below can write zeros and
    // a single 1 into row i instead of swapping.
    for (int mp = igh - 1; mp >= low + 1; --mp) {
        for (int i = mp + 1; i <= igh; ++i) z(i, mp) = a(i, mp - 1);
        int i = intv[mp - 1];
        if (i != mp) {
            for (int j = mp; j <= igh; ++j) {
                z(mp, j) = z(i, j);
                z(i, j) = 0.0;
            }
            z(i, mp) = 1.0;
        }
    }
}

void balbak_(const int *nmp, const int *np, const int *lowp, const int *ighp, const double *scale, const int *mp,
             double *zp) {
    const int n = *np, low = *lowp, igh = *ighp, m = *mp;
    Mat z{zp, *nmp};
    if (m == 0) return;
    if (igh != low)
        for (int i = low; i <= igh; ++i)
            for (int j = 1; j <= m; ++j) z(i, j) *= scale[i - 1];
    for (int ii = 1; ii <= n; ++ii) {
        int i = ii;
        if (i >= low && i <= igh) continue;
        // Exchanges are undone in the reverse of the order balanc_ made them: with low = 4 the
        // rows go 3, 2, 1, and after them igh + 1 up to n.
        if (i < low) i = low - ii;
        int k = static_cast<int>(scale[i - 1]);
        if (k != i)
            for (int j = 1; j <= m; ++j) std::swap(z(i, j), z(k, j));
    }
}

void hqr_(const int *nm, const int *n, const int *low, const int *igh, double *h, double *wr, double *wi,
          int *ierr) {
    double norm;
    *ierr = *n < 1 ? 0 : francis(*nm, *n, *low, *igh, h, wr, wi, nullptr, &norm);
}

void hqr2_(const int *nm, const int *n, const int *low, const int *igh, double *h, double *wr, double *wi,
           double *z, int *ierr) {
    *ierr = 0;
    if (*n < 1) return;
    double norm;
    *ierr = francis(*nm, *n, *low, *igh, h, wr, wi, z, &norm);
    // Back substitution needs the complete Schur form, so it is skipped when the iteration failed.
    if (*ierr == 0) schur_vectors(*nm, *n, *low, *igh, h, wr, wi, z, norm);
}

void rg_(const int *nm, const int *n, double *a, double *wr, double *wi, const int *matz, double *z, int *iv1,
         double *fv1, int *ierr) {
    if (*n > *nm) {
        *ierr = 10 * *n;
        return;
    }
    int low, igh;
    balanc_(nm, n, a, &low, &igh, fv1);
    elmhes_(nm, n, &low, &igh, a, iv1);
    if (*matz == 0) {
        hqr_(nm, n, &low, &igh, a, wr, wi, ierr);
        return;
    }
    // Must run before hqr2_, whose sweeps overwrite the multipliers stored below the subdiagonal
    // of a.
    eltran_(nm, n, &low, &igh, a, iv1, z);
    hqr2_(nm, n, &low, &igh, a, wr, wi, z, ierr);
    if (*ierr == 0) balbak_(nm, n, &low, &igh, fv1, n, z);
}

}  // extern "C"
