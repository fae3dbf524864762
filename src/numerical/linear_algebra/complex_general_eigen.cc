// The complex general eigenproblem, the matrix held as real and imaginary
// parts: balancing (cbal_) and its undoing on vectors (cbabk2_), unitary
// Hessenberg reduction (corth_), the complex QR iteration for values
// (comqr_) or values and vectors (comqr2_), and the driver cg_.
#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>

#include "numerical/elementary/elementary.h"
#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/interrupts.h"
#include "numerical/linear_algebra/scalars.h"

namespace {

// Element (i, j), both from 1, of a column-major matrix with leading
// dimension nm.
struct Mat {
    // The storage is borrowed, not owned. A copy of a Mat addresses the same elements, so
    // functions taking a Mat by value still write the caller's matrix.
    double *p;
    long nm;
    // The leading dimension is a long, so the column offset is formed in that type instead of int.
    // With nm = 4, element (2, 3) is p[1 + 2 * 4] = p[9].
    double &operator()(int i, int j) const { return p[(i - 1) + (j - 1) * nm]; }
};

// Lies between the modulus and sqrt(2) times it. It needs no squaring or root, which is enough for
// scaling and for negligibility tests.
inline double cabs1(double re, double im) { return std::fabs(re) + std::fabs(im); }

inline double hypot_(double a, double b) { return pythag_(&a, &b); }

// The principal square root, the negative real axis (either zero sign of
// the imaginary part) going to the positive imaginary axis.
std::complex<double> principal_sqrt(double re, double im) {
    // std::sqrt follows the sign of a zero imaginary part, so it would send (-4, -0.0) to -2i.
    // This branch gives 2i for both zeros.
    if (im == 0.0 && re < 0.0) return {0.0, std::sqrt(-re)};
    return std::sqrt(std::complex<double>(re, im));
}

// Row isolation and column isolation of cbal_: j exchanged with m.
void exchange(Mat ar, Mat ai, double *scale, int n, int j, int m, int k, int l) {
    // Recorded even when nothing moves, because cbabk2_ reads an index from every position outside
    // low..igh.
    scale[m - 1] = j;
    if (j == m) return;
    // Rows below l already hold zeros in columns 1..l, so the column swap can stop at l.
    for (int i = 1; i <= l; ++i) {
        std::swap(ar(i, j), ar(i, m));
        std::swap(ai(i, j), ai(i, m));
    }
    // Columns left of k already hold zeros in rows k and below, so the row swap can start at k.
    for (int i = k; i <= n; ++i) {
        std::swap(ar(j, i), ar(m, i));
        std::swap(ai(j, i), ai(m, i));
    }
}

// Whether the off-diagonal elements of row j (by_row) or of column j over
// indices from..to are all exactly zero.
bool off_diagonal_zero(Mat ar, Mat ai, int j, int from, int to, bool by_row) {
    for (int i = from; i <= to; ++i) {
        if (i == j) continue;
        double re = by_row ? ar(j, i) : ar(i, j), im = by_row ? ai(j, i) : ai(i, j);
        // The comparison is exact, and a NaN counts as nonzero, so it prevents isolation.
        if (re != 0.0 || im != 0.0) return false;
    }
    return true;
}

// The QR iteration of comqr_ (vectors false) and comqr2_ (vectors true);
// returns ierr.  The two differ in the negligibility test, in how far
// rows and columns are transformed, and in the vectors they carry along.
int complex_qr(bool vectors, int n, int low, int igh, double *ortr, double *orti, Mat hr, Mat hi,
               double *wr, double *wi, Mat zr, Mat zi) {
    auto WR = [&](int i) -> double & { return wr[i - 1]; };
    auto WI = [&](int i) -> double & { return wi[i - 1]; };
    const int32_t four = 4;
    // Index 4 selects 2^-52. With vectors the test compares rounded sums instead, so eps plays no
    // part there.
    const double eps = vectors ? 0.0 : d1mach_(&four);

    if (vectors) {
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) zr(i, j) = zi(i, j) = 0.0;
        for (int j = 1; j <= n; ++j) zr(j, j) = 1.0;
        // The transformations of corth_, accumulated from the last.
        for (int i = igh - 1; i >= low + 1; --i) {
            linear_algebra_check_interrupt();
            // A zero pair marks a column that corth_ skipped, which contributes no reflection.
            if (ortr[i - 1] == 0.0 && orti[i - 1] == 0.0) continue;
            if (hr(i, i - 1) == 0.0 && hi(i, i - 1) == 0.0) continue;
            // corth_ leaves this product equal to minus the squared length of the reflection
            // vector over two. Dividing by it supplies the minus sign, which is why the update
            // below adds.
            const double norm = hr(i, i - 1) * ortr[i - 1] + hi(i, i - 1) * orti[i - 1];
            // The tail of the reflection vector still lies below the subdiagonal in column i - 1.
            // Loading it overwrites only entries after i, so running i downwards leaves the
            // leading elements that later steps need intact.
            for (int k = i + 1; k <= igh; ++k) {
                ortr[k - 1] = hr(k, i - 1);
                orti[k - 1] = hi(k, i - 1);
            }
            for (int j = i; j <= igh; ++j) {
                double sr = 0.0, si = 0.0;
                for (int k = i; k <= igh; ++k) {
                    sr += ortr[k - 1] * zr(k, j) + orti[k - 1] * zi(k, j);
                    si += ortr[k - 1] * zi(k, j) - orti[k - 1] * zr(k, j);
                }
                sr /= norm;
                si /= norm;
                for (int k = i; k <= igh; ++k) {
                    zr(k, j) += sr * ortr[k - 1] - si * orti[k - 1];
                    zi(k, j) += sr * orti[k - 1] + si * ortr[k - 1];
                }
            }
        }
    }

    // Real subdiagonal elements, by a diagonal unitary similarity.
    if (low != igh) {
        // Row i is multiplied by the conjugate of the phase y and column i by y. The column step
        // can make the next subdiagonal element complex, so i must ascend. For 3 + 4i, norm is 5,
        // y is 0.6 + 0.8i, and the element becomes 5.
        for (int i = low + 1; i <= igh; ++i) {
            if (hi(i, i - 1) == 0.0) continue;
            // Column i of a Hessenberg matrix has nothing below row i + 1.
            const int ll = std::min(i + 1, igh);
            const double norm = hypot_(hr(i, i - 1), hi(i, i - 1));
            const double yr = hr(i, i - 1) / norm, yi = hi(i, i - 1) / norm;
            hr(i, i - 1) = norm;
            hi(i, i - 1) = 0.0;
            // With vectors the whole triangular matrix is needed for back substitution, so rows
            // run to n and columns start at 1. For values alone the active block is enough.
            for (int j = i; j <= (vectors ? n : igh); ++j) {
                double si = yr * hi(i, j) - yi * hr(i, j);
                hr(i, j) = yr * hr(i, j) + yi * hi(i, j);
                hi(i, j) = si;
            }
            for (int j = vectors ? 1 : low; j <= ll; ++j) {
                double si = yr * hi(j, i) + yi * hr(j, i);
                hr(j, i) = yr * hr(j, i) - yi * hi(j, i);
                hi(j, i) = si;
            }
            if (vectors)
                for (int j = low; j <= igh; ++j) {
                    double si = yr * zi(j, i) + yi * zr(j, i);
                    zr(j, i) = yr * zr(j, i) - yi * zi(j, i);
                    zi(j, i) = si;
                }
        }
    }

    // Positions isolated by balancing already carry their eigenvalues on the diagonal.
    for (int i = 1; i <= n; ++i)
        if (i < low || i > igh) {
            WR(i) = hr(i, i);
            WI(i) = hi(i, i);
        }

    int en = igh, itn = 30 * n;
    // Running total of the shifts subtracted from the diagonal, to be added back to each
    // eigenvalue as it is found.
    double tr = 0.0, ti = 0.0;
    while (en >= low) {
        int its = 0;
        const int enm1 = en - 1;
        for (;;) {
            linear_algebra_check_interrupt();
            // Looks upwards for a negligible subdiagonal element. The block l..en is then iterated
            // on by itself; if none is found, l ends at low.
            int l = en;
            for (; l > low; --l) {
                const double tst1 = cabs1(hr(l - 1, l - 1), hi(l - 1, l - 1)) + cabs1(hr(l, l), hi(l, l));
                const double sub = std::fabs(hr(l, l - 1));
                if (vectors ? tst1 + sub == tst1 : sub <= eps * tst1) break;
            }
            // The last row has separated, so its diagonal element is an eigenvalue up to the
            // accumulated shift.
            if (l == en) break;
            // The budget is shared by all eigenvalues; a NaN never passes
            // the test above, so it ends here.
            if (itn == 0) return en;

            double sr, si;
            // Exceptional shifts at the tenth and twentieth sweeps for one eigenvalue break a
            // cycle the usual shift could be caught in. The test on en keeps the column index en -
            // 2 at least 1.
            if (its == 10 || its == 20) {
                sr = std::fabs(hr(en, enm1)) + (en >= 3 ? std::fabs(hr(enm1, en - 2)) : 0.0);
                si = 0.0;
            } else {
                sr = hr(en, en);
                si = hi(en, en);
                // The subdiagonal is real, so the product of the two off-diagonal elements needs
                // only its real part. If the product is zero, the corner element itself is the
                // shift.
                const double xr = hr(enm1, en) * hr(en, enm1), xi = hi(enm1, en) * hr(en, enm1);
                if (xr != 0.0 || xi != 0.0) {
                    const double yr = (hr(enm1, enm1) - sr) * 0.5, yi = (hi(enm1, enm1) - si) * 0.5;
                    std::complex<double> zz = principal_sqrt(yr * yr - yi * yi + xr, 2.0 * yr * yi + xi);
                    double zzr = zz.real(), zzi = zz.imag();
                    // Choosing the root that points the same way as y avoids cancellation in y +
                    // zz and gives the eigenvalue of the trailing 2 by 2 block nearer its corner.
                    // For rows (5, 2) and (2, 2), y = 1.5, zz = 2.5, and the shift is 2 - 4 / 4 =
                    // 1; the eigenvalues are 6 and 1.
                    if (yr * zzr + yi * zzi < 0.0) {
                        zzr = -zzr;
                        zzi = -zzi;
                    }
                    const double a = yr + zzr, b = yi + zzi, d = 1.0 / (a * a + b * b);
                    sr -= (xr * a + xi * b) * d;
                    si -= (xi * a - xr * b) * d;
                }
            }
            // The shift is taken from all of low..en, not just the block l..en, because the one
            // total in tr and ti must hold for every eigenvalue still to be found.
            for (int i = low; i <= en; ++i) {
                hr(i, i) -= sr;
                hi(i, i) -= si;
            }
            tr += sr;
            ti += si;
            ++its;
            --itn;

            // Reduce to triangle by rows; the rotations' cosines wait in
            // wr, wi and their real sines in the subdiagonal's imaginary part.
            for (int i = l + 1; i <= en; ++i) {
                // A zero here would have split the block in the search above, so for finite
                // elements the rotation has a nonzero length to divide by.
                const double s = hr(i, i - 1);
                hr(i, i - 1) = 0.0;
                const double norm = hypot_(hypot_(hr(i - 1, i - 1), hi(i - 1, i - 1)), s);
                const double xr = hr(i - 1, i - 1) / norm, xi = hi(i - 1, i - 1) / norm;
                WR(i - 1) = xr;
                WI(i - 1) = xi;
                hr(i - 1, i - 1) = norm;
                hi(i - 1, i - 1) = 0.0;
                // The imaginary part of the subdiagonal is free, since that element is real. The
                // column pass below reads the sine back from here.
                hi(i, i - 1) = s / norm;
                const double c = hi(i, i - 1);
                for (int j = i; j <= (vectors ? n : en); ++j) {
                    const double yr = hr(i - 1, j), yi = hi(i - 1, j), zzr = hr(i, j), zzi = hi(i, j);
                    hr(i - 1, j) = xr * yr + xi * yi + c * zzr;
                    hi(i - 1, j) = xr * yi - xi * yr + c * zzi;
                    hr(i, j) = xr * zzr - xi * zzi - c * yr;
                    hi(i, j) = xr * zzi + xi * zzr - c * yi;
                }
            }

            // The rotations make every diagonal element of the block real except the last. Its
            // phase is removed from row en here and applied to column en after the column pass,
            // which completes the similarity.
            si = hi(en, en);
            if (si != 0.0) {
                const double norm = hypot_(hr(en, en), si);
                sr = hr(en, en) / norm;
                si /= norm;
                hr(en, en) = norm;
                hi(en, en) = 0.0;
                if (vectors)
                    for (int j = en + 1; j <= n; ++j) {
                        const double yr = hr(en, j), yi = hi(en, j);
                        hr(en, j) = sr * yr + si * yi;
                        hi(en, j) = sr * yi - si * yr;
                    }
            }

            // Inverse operation by columns.
            for (int j = l + 1; j <= en; ++j) {
                // The rotations are applied in the order they were made, each to columns j - 1 and
                // j, turning the triangle back into Hessenberg form with a real subdiagonal.
                const double xr = WR(j - 1), xi = WI(j - 1), c = hi(j, j - 1);
                for (int i = vectors ? 1 : l; i <= j; ++i) {
                    const double yr = hr(i, j - 1), zzr = hr(i, j), zzi = hi(i, j);
                    double yi = 0.0;
                    // At i == j the imaginary slot of column j - 1 holds the sine, not matrix
                    // data. It is therefore read as zero and not overwritten; the true element
                    // stays real because the diagonal element beside it is real.
                    if (i != j) {
                        yi = hi(i, j - 1);
                        hi(i, j - 1) = xr * yi + xi * yr + c * zzi;
                    }
                    hr(i, j - 1) = xr * yr - xi * yi + c * zzr;
                    hr(i, j) = xr * zzr + xi * zzi - c * yr;
                    hi(i, j) = xr * zzi - xi * zzr - c * yi;
                }
                if (vectors)
                    for (int i = low; i <= igh; ++i) {
                        const double yr = zr(i, j - 1), yi = zi(i, j - 1), zzr = zr(i, j), zzi = zi(i, j);
                        zr(i, j - 1) = xr * yr - xi * yi + c * zzr;
                        zi(i, j - 1) = xr * yi + xi * yr + c * zzi;
                        zr(i, j) = xr * zzr + xi * zzi - c * yr;
                        zi(i, j) = xr * zzi - xi * zzr - c * yi;
                    }
            }

            // si still holds the sine of the phase taken from row en, and zero means there was
            // none to undo.
            if (si != 0.0) {
                for (int i = vectors ? 1 : l; i <= en; ++i) {
                    const double yr = hr(i, en), yi = hi(i, en);
                    hr(i, en) = sr * yr - si * yi;
                    hi(i, en) = sr * yi + si * yr;
                }
                if (vectors)
                    for (int i = low; i <= igh; ++i) {
                        const double yr = zr(i, en), yi = zi(i, en);
                        zr(i, en) = sr * yr - si * yi;
                        zi(i, en) = sr * yi + si * yr;
                    }
            }
        }
        // An eigenvalue found at position en.
        if (vectors) {
            // With vectors the shift also goes back into the matrix, so that the finished diagonal
            // agrees with wr and wi when norm is computed.
            hr(en, en) += tr;
            hi(en, en) += ti;
            WR(en) = hr(en, en);
            WI(en) = hi(en, en);
        } else {
            WR(en) = hr(en, en) + tr;
            WI(en) = hi(en, en) + ti;
        }
        en = enm1;
    }
    if (!vectors) return 0;

    // Back substitution for the vectors of the triangular matrix.
    double norm = 0.0;
    // The largest element of the triangle sets the scale for the replacement divisor used with
    // equal eigenvalues.
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) norm = std::max(norm, cabs1(hr(i, j), hi(i, j)));
    // A zero triangle has every vector as an eigenvector, so the accumulated transformations
    // already serve.
    if (n == 1 || norm == 0.0) return 0;
    for (en = n; en >= 1; --en) {
        linear_algebra_check_interrupt();
        // Solves for the eigenvector of the triangle with element en set to 1, writing it over
        // column en. Eigenvalues are read from wr and wi because the diagonal is being
        // overwritten, and en descends so the columns to the left are still those of the triangle.
        const double xr = WR(en), xi = WI(en);
        hr(en, en) = 1.0;
        hi(en, en) = 0.0;
        for (int i = en - 1; i >= 1; --i) {
            double zzr = 0.0, zzi = 0.0;
            // The term j == en multiplies the original element (i, en) by the vector's own last
            // element, so the right-hand side follows any rescaling done below.
            for (int j = i + 1; j <= en; ++j) {
                zzr += hr(i, j) * hr(j, en) - hi(i, j) * hi(j, en);
                zzi += hr(i, j) * hi(j, en) + hi(i, j) * hr(j, en);
            }
            double yr = xr - WR(i), yi = xi - WI(i);
            if (yr == 0.0 && yi == 0.0) {
                // Equal eigenvalues: the divisor becomes the first
                // 0.01^k norm that adding to norm leaves unchanged.
                yr = norm;
                // With norm = 1 this stops after eight steps, at about 1e-16, since 1 + 1e-16
                // rounds to 1.
                do yr *= 0.01;
                while (norm + yr > norm);
            }
            const double d = 1.0 / (yr * yr + yi * yi);
            hr(i, en) = (zzr * yr + zzi * yi) * d;
            hi(i, en) = (zzi * yr - zzr * yi) * d;
            const double t = cabs1(hr(i, en), hi(i, en));
            // True once 1 / t is lost when added to t, at roughly t = 1e8. Dividing the solved
            // part by t guards against overflow, and the unsolved elements above need no change
            // because element en now carries the factor.
            if (t != 0.0 && 1.0 / t + t <= t)
                for (int j = i; j <= en; ++j) {
                    hr(j, en) /= t;
                    hi(j, en) /= t;
                }
        }
    }
    // Outside low..igh the transformations are the identity, so these rows of the product are the
    // triangular vectors themselves.
    for (int i = 1; i <= n; ++i)
        if (i < low || i > igh)
            for (int j = i; j <= n; ++j) {
                zr(i, j) = hr(i, j);
                zi(i, j) = hi(i, j);
            }
    // Multiplies the transformations by the triangular vectors in place. Column j of the product
    // uses only columns up to j, so going from the right never reads a column already replaced.
    for (int j = n; j >= low; --j) {
        linear_algebra_check_interrupt();
        const int m = std::min(j, igh);
        for (int i = low; i <= igh; ++i) {
            double zzr = 0.0, zzi = 0.0;
            for (int k = low; k <= m; ++k) {
                zzr += zr(i, k) * hr(k, j) - zi(i, k) * hi(k, j);
                zzi += zr(i, k) * hi(k, j) + zi(i, k) * hr(k, j);
            }
            zr(i, j) = zzr;
            zi(i, j) = zzi;
        }
    }
    return 0;
}

}  // namespace

extern "C" {

void cbal_(const int *nmp, const int *np, double *arp, double *aip, int *low, int *igh, double *scale) {
    const int n = *np;
    Mat ar{arp, *nmp}, ai{aip, *nmp};
    int k = 1, l = n;

    // Rows whose off-diagonal part is zero go to the bottom.
    for (bool found = true; found;) {
        found = false;
        // The scan restarts after each exchange, because shrinking the active range can make a row
        // qualify that did not before.
        for (int j = l; j >= 1; --j)
            if (off_diagonal_zero(ar, ai, j, 1, l, true)) {
                exchange(ar, ai, scale, n, j, l, k, l);
                found = true;
                break;
            }
        if (found) {
            // Everything has been isolated, so the permuted matrix is triangular and there is
            // nothing to scale.
            if (l == 1) {
                *low = k;
                *igh = l;
                return;
            }
            --l;
        }
    }
    // Columns whose off-diagonal part is zero go to the left.
    for (bool found = true; found;) {
        found = false;
        for (int j = k; j <= l; ++j)
            if (off_diagonal_zero(ar, ai, j, k, l, false)) {
                exchange(ar, ai, scale, n, j, k, k, l);
                ++k;
                found = true;
                break;
            }
    }

    // Positions k..l hold scale factors while the others hold exchange indices; cbabk2_ tells them
    // apart by low and igh.
    for (int i = k; i <= l; ++i) scale[i - 1] = 1.0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; ++j) {
                if (j == i) continue;
                c += cabs1(ar(j, i), ai(j, i));
                r += cabs1(ar(i, j), ai(i, j));
            }
            // With either sum zero, one of the scaling loops below would never end.
            if (c == 0.0 || r == 0.0) continue;
            // An infinite or NaN sum would keep the loops below going.
            if (!std::isfinite(c) || !std::isfinite(r)) continue;
            // f is a power of 16, so scaling is exact barring overflow or underflow. Column i will
            // be multiplied by f and row i divided by it, hence c moves by 256, the square, while
            // r stays put. For c = 1 and r = 1024, f becomes 16 and c 256.
            double g = r / 16.0, f = 1.0;
            const double s = c + r;
            while (c < g) {
                f *= 16.0;
                c *= 256.0;
            }
            g = r * 16.0;
            while (c >= g) {
                f /= 16.0;
                c /= 256.0;
            }
            // (c + r) / f is the new sum of the two norms. Requiring a drop of over 5 percent
            // stops the passes from repeating for trifling gains. In the example above, 1280 / 16
            // = 80 is well below 0.95 * 1025.
            if ((c + r) / f < 0.95 * s) {
                g = 1.0 / f;
                scale[i - 1] *= f;
                changed = true;
                // Scaling the row by 1 / f and the column by f is a similarity, so the eigenvalues
                // are kept. The ranges leave out only elements known to be zero.
                for (int j = k; j <= n; ++j) {
                    ar(i, j) *= g;
                    ai(i, j) *= g;
                }
                for (int j = 1; j <= l; ++j) {
                    ar(j, i) *= f;
                    ai(j, i) *= f;
                }
            }
        }
    }
    *low = k;
    *igh = l;
}

void corth_(const int *nmp, const int *np, const int *lowp, const int *ighp, double *arp, double *aip,
            double *ortr, double *orti) {
    const int n = *np, low = *lowp, igh = *ighp;
    Mat ar{arp, *nmp}, ai{aip, *nmp};
    auto OR = [&](int i) -> double & { return ortr[i - 1]; };
    auto OI = [&](int i) -> double & { return orti[i - 1]; };
    for (int m = low + 1; m <= igh - 1; ++m) {
        linear_algebra_check_interrupt();
        double h = 0.0, scale = 0.0;
        // Stays zero if the column is skipped, which is the mark comqr2_ looks for.
        OR(m) = OI(m) = 0.0;
        // Dividing by this sum keeps the squares below from overflowing or underflowing.
        for (int i = m; i <= igh; ++i) scale += cabs1(ar(i, m - 1), ai(i, m - 1));
        if (scale == 0.0) continue;
        for (int i = igh; i >= m; --i) {
            OR(i) = ar(i, m - 1) / scale;
            OI(i) = ai(i, m - 1) / scale;
            h += OR(i) * OR(i) + OI(i) * OI(i);
        }
        double g = std::sqrt(h);
        const double f = hypot_(OR(m), OI(m));
        if (f != 0.0) {
            // h becomes half the squared length of the reflection vector. For the column (3, 4),
            // scale is 7, h goes from 25/49 to 40/49, and g becomes 5/3; the stored leading
            // element is 8 and the new subdiagonal element is -5.
            h += f * g;
            g /= f;
            OR(m) *= 1.0 + g;
            OI(m) *= 1.0 + g;
        } else {
            // With a zero leading element there is no phase to follow. Storing scale in the matrix
            // lets the common product at the end give minus the column's norm.
            OR(m) = g;
            ar(m, m - 1) = scale;
        }
        // Applies the reflection from the left. Column m - 1 is left out because its result is
        // known, and its elements below the subdiagonal must survive for comqr2_ to rebuild the
        // reflection.
        for (int j = m; j <= n; ++j) {
            double fr = 0.0, fi = 0.0;
            for (int i = igh; i >= m; --i) {
                fr += OR(i) * ar(i, j) + OI(i) * ai(i, j);
                fi += OR(i) * ai(i, j) - OI(i) * ar(i, j);
            }
            fr /= h;
            fi /= h;
            for (int i = m; i <= igh; ++i) {
                ar(i, j) += -fr * OR(i) + fi * OI(i);
                ai(i, j) += -fr * OI(i) - fi * OR(i);
            }
        }
        // The same reflection from the right completes the similarity.
        for (int i = 1; i <= igh; ++i) {
            double fr = 0.0, fi = 0.0;
            for (int j = igh; j >= m; --j) {
                fr += OR(j) * ar(i, j) - OI(j) * ai(i, j);
                fi += OR(j) * ai(i, j) + OI(j) * ar(i, j);
            }
            fr /= h;
            fi /= h;
            for (int j = m; j <= igh; ++j) {
                ar(i, j) += -fr * OR(j) - fi * OI(j);
                ai(i, j) += fr * OI(j) - fi * OR(j);
            }
        }
        // Undoes the scaling, so the leading element matches the unscaled tail left in the matrix.
        OR(m) *= scale;
        OI(m) *= scale;
        ar(m, m - 1) *= -g;
        ai(m, m - 1) *= -g;
    }
}

void cbabk2_(const int *nmp, const int *np, const int *lowp, const int *ighp, const double *scale,
             const int *mp, double *zrp, double *zip) {
    const int n = *np, low = *lowp, igh = *ighp, m = *mp;
    if (m == 0) return;
    Mat zr{zrp, *nmp}, zi{zip, *nmp};
    if (igh != low)
        for (int i = low; i <= igh; ++i) {
            // Balancing multiplied column i by this factor, so row i of the vectors takes the same
            // factor.
            const double s = scale[i - 1];
            for (int j = 1; j <= m; ++j) {
                zr(i, j) *= s;
                zi(i, j) *= s;
            }
        }
    // The interchanges undone in reverse: low-1 .. 1, then igh+1 .. n.
    for (int ii = 1; ii <= n; ++ii) {
        int i = ii;
        if (i >= low && i <= igh) continue;
        // With low = 3, ii = 1 and 2 visit positions 2 and 1; positions above igh are visited in
        // ascending order.
        if (i < low) i = low - ii;
        const int k = static_cast<int>(scale[i - 1]);
        if (k == i) continue;
        for (int j = 1; j <= m; ++j) {
            std::swap(zr(i, j), zr(k, j));
            std::swap(zi(i, j), zi(k, j));
        }
    }
}

void comqr_(const int *nmp, const int *np, const int *low, const int *igh, double *hrp, double *hip,
            double *wr, double *wi, int *ierr) {
    // The vector matrices are null here, which holds only because the iteration touches them
    // solely when vectors are requested.
    Mat hr{hrp, *nmp}, hi{hip, *nmp}, none{nullptr, *nmp};
    *ierr = complex_qr(false, *np, *low, *igh, nullptr, nullptr, hr, hi, wr, wi, none, none);
}

// Expects the matrix and ortr, orti as corth_ left them, and overwrites all of them. On a nonzero
// ierr the vectors are unfinished, while the eigenvalues at positions above ierr are already in wr
// and wi.
void comqr2_(const int *nmp, const int *np, const int *low, const int *igh, double *ortr, double *orti,
             double *hrp, double *hip, double *wr, double *wi, double *zrp, double *zip, int *ierr) {
    Mat hr{hrp, *nmp}, hi{hip, *nmp}, zr{zrp, *nmp}, zi{zip, *nmp};
    *ierr = complex_qr(true, *np, *low, *igh, ortr, orti, hr, hi, wr, wi, zr, zi);
}

void cg_(const int *nm, const int *n, double *ar, double *ai, double *wr, double *wi, const int *matz,
         double *zr, double *zi, double *fv1, double *fv2, double *fv3, int *ierr) {
    // The matrix would not fit its leading dimension. For n = 5 and nm = 4, ierr is 50 and nothing
    // else is written.
    if (*n > *nm) {
        *ierr = 10 * *n;
        return;
    }
    int low = 0, igh = 0;
    // The steps share ar and ai, which are destroyed. fv1 carries the balancing record to cbabk2_,
    // and fv2 and fv3 carry the reflections to comqr2_.
    cbal_(nm, n, ar, ai, &low, &igh, fv1);
    corth_(nm, n, &low, &igh, ar, ai, fv2, fv3);
    // For values alone, neither the reflections nor the balancing record is needed again, and zr
    // and zi are left untouched.
    if (*matz == 0) {
        comqr_(nm, n, &low, &igh, ar, ai, wr, wi, ierr);
        return;
    }
    comqr2_(nm, n, &low, &igh, fv2, fv3, ar, ai, wr, wi, zr, zi, ierr);
    // Balancing is undone last, and only for a complete set of vectors. They are not normalised.
    if (*ierr == 0) cbabk2_(nm, n, &low, &igh, fv1, n, zr, zi);
}

}  // extern "C"
