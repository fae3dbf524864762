// The spectrum code's transform: Singleton's mixed-radix FFT, in place on
// separate real and imaginary arrays, with its factor record (`fftfac_`)
// and the nearest transformable lengths (`fftchk_`).  The passes keep the
// published algorithm's control flow and its single-precision constants, so
// results agree with an exact DFT to about 1e-7 of the data's size.
#include "stats/timeseries/periodogram.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The transform makes one pass over the data per factor and then puts the scrambled result in
// order. fft_factor lays the factors out symmetrically about a square-free middle, so that the
// outer ones can be undone by swapping pairs and the middle by following cycles. In fftmix8_
// control comes back to next_factor after each pass, with kspan divided by the factor each time
// until it is down to jc. Factors 2 and 4 apply their rotations within the pass, the odd ones in a
// loop of their own. The result is not scaled by the length.
KELB_ARG_SIGNATURES(ts_fft_signatures) = {
    {"fftfac", "n:int[1] m:int[1] kt:int[1] nfac:int[11] ierr:int[1]"},
    {"fftchk", "n:int[1] nlo:int[1] nhi:int[1]"},
};

constexpr int32_t max_factor = 23;   // largest prime factor, and the buffers' size
constexpr int32_t max_square_free = 209;  // largest product of the square-free factors

}  // namespace

int32_t fft_factor(int32_t n, fft_factors &f) {
    int32_t *nfac = f.nfac - 1;  // nfac[1..11]
    int32_t k = n, m = 0;
    f.m = 0;
    if (k <= 0) return 1;  // dividing by 16 would never stop
    // The record holds 11 factors; a twelfth is refused before it is stored.
    auto push = [&](int32_t v) {
        if (++m > 11) return false;
        nfac[m] = v;
        f.m = m;
        return true;
    };
    // Each entry found here and in the next loop stands for its square, since the same factor is
    // pushed again at the end: a 16 is taken out as one 4 now and one 4 later. For 360 the record
    // becomes 3, 2, 2, 5, 2, 3 with kt = 2.
    while (k % 16 == 0) {
        if (!push(4)) return 1;
        k /= 16;
    }
    for (int32_t j = 3, jj = 9; jj <= k;) {
        if (k % jj == 0) {
            if (!push(j)) return 1;
            if (j > max_factor) return 2;
            k /= jj;
        } else {
            j += 2;
            jj = j * j;
        }
    }
    // A remainder of 2, 3 or 4 becomes the single middle factor, so 64 is recorded as 4, 4, 4 with
    // kt = 1; a remainder of 1 leaves no middle at all.
    if (k <= 4) {
        f.kt = m;
        if (m + 1 >= 11 && k != 1) return 1;
        if (k != 1) push(k);
    } else {
        if (k % 4 == 0) {
            if (!push(2)) return 1;
            k /= 4;
        }
        f.kt = m;
        int32_t p = 1;
        // The step runs 2, 3, 5, 7, 9 and so on. A composite j never divides k here, because its
        // primes have been taken out already.
        for (int32_t j = 2; j <= k; j = (j + 1) / 2 * 2 + 1) {
            if (k % j != 0) continue;
            if (!push(j)) return 1;
            if (j > max_factor) return 2;
            p *= j;
            k /= j;
        }
        // The product bounds the table np that the permutation indexes by run: 210 = 2·3·5·7 is
        // refused although its primes are small, while 209 = 11·19 passes.
        if (p > max_square_free) return 3;
    }
    for (int32_t i = f.kt; i >= 1; --i)
        if (!push(nfac[i])) return 1;
    return 0;
}

bool fft_acceptable(int32_t n, int32_t *nlo, int32_t *nhi) {
    fft_factors f;
    if (fft_factor(n, f) == 0) {
        *nlo = *nhi = n;
        return true;
    }
    int32_t lo = n;
    // The search down ends at 1 at the latest, which factors into nothing and is accepted. For 210
    // the neighbours found are 209 and 216.
    while (lo > 1 && fft_factor(--lo, f) != 0) {
    }
    int32_t hi = n;
    while (fft_factor(++hi, f) != 0) {
    }
    *nlo = lo, *nhi = hi;
    return false;
}

extern "C" {

void fftfac_(const int32_t *n, int32_t *m, int32_t *kt, int32_t *nfac, int32_t *ierr) {
    fft_factors f;
    // The caller's kt goes in first because fft_factor leaves it alone when it fails early;
    // likewise only the factors found are copied back, and later entries of nfac keep their
    // values.
    f.kt = *kt;
    *ierr = fft_factor(*n, f);
    *m = f.m;
    *kt = f.kt;
    std::memcpy(nfac, f.nfac, f.m * sizeof(int32_t));
}

int32_t fftchk_(const int32_t *n, int32_t *nlo, int32_t *nhi) {
    if (*n <= 0) rtl_abort("Error: PNAME: length of series not positive");
    return fft_acceptable(*n, nlo, nhi) ? -1 : 0;
}

// The transform along one dimension: a(1..), b(1..) at stride |isn|.  The
// labels are the published algorithm's; each pass ends by going on to the
// next factor (next_factor), to the rotation of the odd factors (rotate) or
// to the permutation (permute).
void fftmix8_(double *a_, double *b_, const int32_t *ntot_, const int32_t *n_, const int32_t *nspan_,
              const int32_t *isn_, const int32_t *m_, int32_t *kt_, int32_t *nfac_) {
    const int32_t n = *n_, isn = *isn_, m = *m_;
    // A single value is its own transform.
    if (n < 2) return;
    double *a = a_ - 1, *b = b_ - 1;  // 1-based views
    int32_t *nfac = nfac_ - 1;
    int32_t kt = *kt_;

    double rad = 6.2831854820251465, s72 = 0.9510565271012029, s120 = 0.8660253882408142;
    const double c72 = 0.3090169611173454;
    // A negative isn turns all the angles round, giving the transform with exp(-i...); its size is
    // the stride between values.
    if (isn < 0) rad = -rad, s72 = -s72, s120 = -s120;
    const int32_t inc = std::abs(isn);
    long nt = static_cast<long>(inc) * *ntot_;
    const long ks = static_cast<long>(inc) * *nspan_;
    // jc is the distance between neighbouring values of this dimension. With one series and stride
    // 1, ks = n and jc = 1.
    long kspan = ks, nn = nt - inc, jc = ks / n;
    const double radf = rad * static_cast<double>(jc) * 0.5;

    double at[max_factor + 1], bt[max_factor + 1], ck[max_factor + 1], sk[max_factor + 1];
    long np[max_square_free + 1];
    int32_t i = 0, jf = 0;
    long kk, k1, k2, k3, k4, kspnn = 0;
    double sd, cd, c1, s1, c2, s2, c3, s3, ak, bk, aj, bj, aa, bb, akp, akm, ajp, ajm, bkp, bkm, bjp, bjm;

next_factor:
    // Sets up the rotation by one step of rad·jc/kspan, with kspan still undivided: cd is 1 - cos
    // and sd the sine of that step. Taking cd from the half angle keeps its digits when the step
    // is small.
    sd = radf / static_cast<double>(kspan);
    cd = 2.0 * std::sin(sd) * std::sin(sd);
    sd = std::sin(sd + sd);
    kk = 1;
    ++i;
    if (nfac[i] == 2) {
        // Factor 2, the rotation included.
        kspan /= 2;
        k1 = kspan + 2;
        do {
            do {
                k2 = kk + kspan;
                ak = a[k2], bk = b[k2];
                a[k2] = a[kk] - ak, b[k2] = b[kk] - bk;
                a[kk] += ak, b[kk] += bk;
                kk = k2 + kspan;
            } while (kk <= nn);
            // The inner loop leaves kk a full nt past its start, so taking off nn = nt - inc moves
            // it to the next value; the odd passes below step in the same way.
            kk -= nn;
        } while (kk <= jc);
        // Only with kspan down to jc does kk lie beyond it here, which means this was the last
        // factor.
        if (kk > kspan) goto permute;
        do {
            c1 = 1.0 - cd, s1 = sd;
            do {
                do {
                    do {
                        k2 = kk + kspan;
                        ak = a[kk] - a[k2], bk = b[kk] - b[k2];
                        a[kk] += a[k2], b[kk] += b[k2];
                        a[k2] = c1 * ak - s1 * bk, b[k2] = s1 * ak + c1 * bk;
                        kk = k2 + kspan;
                    } while (kk < nt);
                    k2 = kk - nt;
                    // Offsets o and kspan - o have angles that add up to half a turn, so one
                    // rotation serves both with the cosine's sign flipped: for kspan = 4, offset 1
                    // turns by 45 degrees and offset 3 by 135.
                    c1 = -c1;
                    kk = k1 - k2;
                } while (kk > k2);
                // The new cosine waits in ak because the sine's update still needs the old c1.
                ak = c1 - (cd * c1 + sd * s1);
                s1 = (sd * c1 - cd * s1) + s1;
                // Keeps the rotation on the unit circle.
                c1 = 0.5 / (ak * ak + s1 * s1) + 0.5;
                s1 *= c1, c1 *= ak;
                kk += jc;
            } while (kk < k2);
            k1 += inc + inc;
            kk = (k1 - kspan) / 2 + jc;
        } while (kk <= jc + jc);
        goto next_factor;
    }
    if (nfac[i] == 4) {
        // Factor 4, the rotation included.  The published loop takes each
        // rotation across every block; here the rotations are made by the
        // same recurrence a chunk at a time and each block is swept through
        // the chunk, so memory is read in order.  Every butterfly touches
        // its own four elements, so the values are the same.
        kspnn = kspan;
        kspan /= 4;
        const long turns = kspan / jc, blocks = nt / kspnn;
        constexpr long chunk = 256;
        struct rotation {
            double c1, s1, c2, s2, c3, s3;
        } rot[chunk];
        for (long r = 0; r < jc; r += inc) {
            c1 = 1.0, s1 = 0.0, c2 = c3 = s2 = s3 = 0.0;
            // The rotation is not reset between chunks, so the recurrence runs on and the chunk
            // length has no effect on the values. It does start again for each r.
            for (long t0 = 0; t0 < turns; t0 += chunk) {
                const long count = std::min(chunk, turns - t0);
                for (long u = 0; u < count; ++u) {
                    rot[u] = {c1, s1, c2, s2, c3, s3};
                    c2 = c1 - (cd * c1 + sd * s1);
                    s1 = (sd * c1 - cd * s1) + s1;
                    // Close to 1, 0.5/q + 0.5 agrees with 1/sqrt(q) to first order, which rescales
                    // the pair without a square root: q = 1.0002 gives 0.9999.
                    c1 = 0.5 / (c2 * c2 + s1 * s1) + 0.5;
                    s1 *= c1, c1 *= c2;
                    c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;
                    c3 = c2 * c1 - s2 * s1, s3 = c2 * s1 + s2 * c1;
                }
                for (long blk = 0; blk < blocks; ++blk) {
                    // For n = 16 the first pass has one block with legs 4 apart and four turns;
                    // the second has four blocks with legs 1 apart and a single turn.
                    const long base = 1 + r + t0 * jc + blk * kspnn;
                    for (long u = 0; u < count; ++u) {
                        const rotation &w = rot[u];
                        kk = base + u * jc;
                        k1 = kk + kspan, k2 = k1 + kspan, k3 = k2 + kspan;
                        akp = a[kk] + a[k2], akm = a[kk] - a[k2];
                        ajp = a[k1] + a[k3], ajm = a[k1] - a[k3];
                        a[kk] = akp + ajp, ajp = akp - ajp;
                        bkp = b[kk] + b[k2], bkm = b[kk] - b[k2];
                        bjp = b[k1] + b[k3], bjm = b[k1] - b[k3];
                        b[kk] = bkp + bjp, bjp = bkp - bjp;
                        // The two branches multiply the difference of the second and fourth legs
                        // by -i or +i, according to the direction of the transform.
                        if (isn < 0) {
                            akp = akm + bjm, akm = akm - bjm;
                            bkp = bkm - ajm, bkm = bkm + ajm;
                        } else {
                            akp = akm - bjm, akm = akm + bjm;
                            bkp = bkm + ajm, bkm = bkm - ajm;
                        }
                        // The first rotation of each sweep is the identity, and its squared and
                        // cubed entries were filled with zeros, so it must take this branch. The
                        // other angles lie strictly within a quarter turn, where the sine is not
                        // zero.
                        if (w.s1 == 0.0) {
                            a[k1] = akp, b[k1] = bkp;
                            a[k2] = ajp, b[k2] = bjp;
                            a[k3] = akm, b[k3] = bkm;
                        } else {
                            a[k1] = akp * w.c1 - bkp * w.s1, b[k1] = akp * w.s1 + bkp * w.c1;
                            a[k2] = ajp * w.c2 - bjp * w.s2, b[k2] = ajp * w.s2 + bjp * w.c2;
                            a[k3] = akm * w.c3 - bkm * w.s3, b[k3] = akm * w.s3 + bkm * w.c3;
                        }
                    }
                }
            }
        }
        if (kspan == jc) goto permute;
        goto next_factor;
    }

    {
        int32_t k = nfac[i];
        kspnn = kspan;
        kspan /= k;
        if (k == 3) {
            do {
                do {
                    k1 = kk + kspan, k2 = k1 + kspan;
                    ak = a[kk], bk = b[kk];
                    aj = a[k1] + a[k2], bj = b[k1] + b[k2];
                    a[kk] = ak + aj, b[kk] = bk + bj;
                    // The outputs are the first leg less half the sum of the other two, plus and
                    // minus i times their difference scaled by s120. The sign of s120 carries the
                    // direction.
                    ak = -0.5 * aj + ak, bk = -0.5 * bj + bk;
                    aj = (a[k1] - a[k2]) * s120, bj = (b[k1] - b[k2]) * s120;
                    a[k1] = ak - bj, b[k1] = bk + aj;
                    a[k2] = ak + bj, b[k2] = bk - aj;
                    kk = k2 + kspan;
                } while (kk < nn);
                kk -= nn;
            } while (kk <= kspan);
        } else if (k == 5) {
            // Cosine and sine of the doubled angle, 144 degrees; s2 takes its sign from s72 and so
            // follows the direction too.
            c2 = c72 * c72 - s72 * s72;
            s2 = 2.0 * c72 * s72;
            do {
                do {
                    k1 = kk + kspan, k2 = k1 + kspan, k3 = k2 + kspan, k4 = k3 + kspan;
                    akp = a[k1] + a[k4], akm = a[k1] - a[k4];
                    bkp = b[k1] + b[k4], bkm = b[k1] - b[k4];
                    ajp = a[k2] + a[k3], ajm = a[k2] - a[k3];
                    bjp = b[k2] + b[k3], bjm = b[k2] - b[k3];
                    aa = a[kk], bb = b[kk];
                    a[kk] = aa + akp + ajp, b[kk] = bb + bkp + bjp;
                    ak = akp * c72 + ajp * c2 + aa, bk = bkp * c72 + bjp * c2 + bb;
                    aj = akm * s72 + ajm * s2, bj = bkm * s72 + bjm * s2;
                    a[k1] = ak - bj, a[k4] = ak + bj;
                    b[k1] = bk + aj, b[k4] = bk - aj;
                    ak = akp * c2 + ajp * c72 + aa, bk = bkp * c2 + bjp * c72 + bb;
                    aj = akm * s2 - ajm * s72, bj = bkm * s2 - bjm * s72;
                    a[k2] = ak - bj, a[k3] = ak + bj;
                    b[k2] = bk + aj, b[k3] = bk - aj;
                    kk = k4 + kspan;
                } while (kk < nn);
                kk -= nn;
            } while (kk <= kspan);
        } else {
            // Any other odd factor, with its cosine and sine tables.
            if (k > max_factor) return;
            // The tables are kept between passes and rebuilt only when the factor differs from the
            // last one that needed them.
            if (k != jf) {
                jf = k;
                s1 = rad / static_cast<double>(k);
                c1 = std::cos(s1), s1 = std::sin(s1);
                ck[jf] = 1.0, sk[jf] = 0.0;
                // Fills the tables from both ends: entry j comes from the mirrored entry k by one
                // more step, and is then copied to k - 1 with the sine negated. For 7 the loop
                // stops after j = 3. It uses up k, so the code below takes the factor from jf.
                for (int32_t j = 1; j < k;) {
                    ck[j] = ck[k] * c1 + sk[k] * s1;
                    sk[j] = ck[k] * s1 - sk[k] * c1;
                    --k;
                    ck[k] = ck[j], sk[k] = -sk[j];
                    ++j;
                }
            }
            do {
                do {
                    k1 = kk, k2 = kk + kspnn;
                    aa = a[kk], bb = b[kk];
                    ak = aa, bk = bb;
                    int32_t j = 1;
                    k1 += kspan;
                    do {
                        k2 -= kspan;
                        ++j;
                        // Even slots of at and bt hold the sums of two mirrored legs and odd slots
                        // their differences, while ak and bk gather the total for the zero
                        // harmonic.
                        at[j] = a[k1] + a[k2], ak = at[j] + ak;
                        bt[j] = b[k1] + b[k2], bk = bt[j] + bk;
                        ++j;
                        at[j] = a[k1] - a[k2], bt[j] = b[k1] - b[k2];
                        k1 += kspan;
                    } while (k1 < k2);
                    a[kk] = ak, b[kk] = bk;
                    k1 = kk, k2 = kk + kspnn;
                    j = 1;
                    int32_t kq;
                    // Each turn makes harmonics j and jf - j together from the same cosine and
                    // sine sums.
                    do {
                        k1 += kspan, k2 -= kspan;
                        int32_t jj = j;
                        ak = aa, bk = bb, aj = 0.0, bj = 0.0;
                        kq = 1;
                        do {
                            ++kq;
                            ak = at[kq] * ck[jj] + ak, bk = bt[kq] * ck[jj] + bk;
                            ++kq;
                            aj = at[kq] * sk[jj] + aj, bj = bt[kq] * sk[jj] + bj;
                            jj += j;
                            // jj is j times the leg number, reduced modulo the factor: for j = 3
                            // and factor 7 it runs 3, 6, 2.
                            if (jj > jf) jj -= jf;
                        } while (kq < jf);
                        kq = jf - j;
                        a[k1] = ak - bj, b[k1] = bk + aj;
                        a[k2] = ak + bj, b[k2] = bk - aj;
                        ++j;
                    } while (j < kq);
                    kk += kspnn;
                } while (kk <= nn);
                kk -= nn;
            } while (kk <= kspan);
        }
    }

    // The rotation factors of the odd factors.
    if (i == m) goto permute;
    kk = jc + 1;
    do {
        c2 = 1.0 - cd, s1 = sd;
        do {
            // c1 and s1 keep the rotation of this offset while c2 and s2 are multiplied by it from
            // leg to leg. For n = 9 in threes, offset 1 turns its second leg by 40 degrees and its
            // third by 80. The first leg and offset 0 need none.
            c1 = c2, s2 = s1;
            kk += kspan;
            do {
                do {
                    ak = a[kk];
                    a[kk] = c2 * ak - s2 * b[kk];
                    b[kk] = s2 * ak + c2 * b[kk];
                    kk += kspnn;
                } while (kk <= nt);
                ak = s1 * s2;
                s2 = s1 * c2 + c1 * s2;
                c2 = c1 * c2 - ak;
                kk = kk - nt + kspan;
            } while (kk <= kspnn);
            c2 = c1 - (cd * c1 + sd * s1);
            s1 = s1 + (sd * c1 - cd * s1);
            c1 = 0.5 / (c2 * c2 + s1 * s1) + 0.5;
            s1 *= c1, c2 *= c1;
            kk = kk - kspnn + jc;
        } while (kk <= kspan);
        kk = kk - kspan + jc + inc;
    } while (kk <= jc + jc);
    goto next_factor;

permute:
    // Digit reversal over the square factors, swapping pairs in place.
    np[1] = ks;
    if (kt != 0) {
        int32_t k = kt + kt + 1;
        // When m is 2·kt there is no middle factor, and the two halves of np meet one place
        // earlier.
        if (m < k) --k;
        int32_t j = 1;
        np[k + 1] = jc;
        do {
            // np is filled from both ends, the spans shrinking from the front and the run lengths
            // growing from the back. For 360 it ends as 360, 120, 60, 6, 3, 1.
            np[j + 1] = np[j] / nfac[j];
            np[k] = np[k + 1] * nfac[j];
            ++j, --k;
        } while (j < k);
        k3 = np[k + 1];
        kspan = np[2];
        kk = jc + 1;
        k2 = kspan + 1;
        j = 1;
        // Runs of jc values (one when the array is one series) change places.
        for (;;) {
            for (;;) {
                long kend = kk + jc;
                do {
                    ak = a[kk], a[kk] = a[k2], a[k2] = ak;
                    bk = b[kk], b[kk] = b[k2], b[k2] = bk;
                    kk += inc, k2 += inc;
                } while (kk < kend);
                kk += ks - jc, k2 += ks - jc;
                if (kk < nt) continue;
                k2 = k2 - nt + kspan;
                kk = kk - nt + jc;
                if (k2 >= ks) break;
            }
        next_digit:
            do {
                // Adds one to the reversed counter k2: a digit that overflows is cleared and the
                // carry goes to the next one.
                k2 -= np[j];
                ++j;
                k2 += np[j + 1];
            } while (k2 > np[j]);
            j = 1;
            for (;;) {
                // kk counts upwards and k2 holds its digit reversal. Swapping only when kk is the
                // smaller exchanges each pair once and passes over places that map to themselves;
                // for n = 16 offset 6 changes with 9.
                if (kk < k2) break;
                kk += jc;
                k2 += kspan;
                if (k2 < ks) continue;
                if (kk < ks) goto next_digit;
                goto square_done;
            }
        }
    square_done:
        // From here jc is the length of the runs the middle factors move: 6 for 360, where each
        // block of 60 holds ten runs.
        jc = k3;
    }
    // None or one middle factor leaves nothing more to reorder.
    if (2 * kt + 1 >= m) {
        *kt_ = kt;
        return;
    }
    kspnn = np[kt + 1];

    // The square-free factors: their running products replace them, and the
    // data are moved along the permutation's cycles.
    {
        int32_t j = m - kt;
        // Overwrites the factors with products taken from the right, and kt grows by one for the
        // caller as well, so this record cannot serve another transform. For 360 the middle 2, 5
        // becomes 10, 5, 1.
        nfac[j + 1] = 1;
        do {
            nfac[j] *= nfac[j + 1];
            --j;
        } while (j != kt);
        ++kt;
        *kt_ = kt;
        const long nn2 = nfac[kt] - 1;
        if (nn2 > max_square_free) return;
        long jj = 0;
        j = 0;
        int32_t kq = kt + 1;
        long kk2 = nfac[kq];
        k2 = nfac[kt];
        ++j;
        while (j <= nn2) {
            // Counts in reversed mixed radix: add the largest place, and on overflow clear it and
            // carry into the next. For the products 10, 5, 1 the table np[1..9] becomes 5, 1, 6,
            // 2, 7, 3, 8, 4, 9.
            jj += kk2;
            while (jj >= k2) {
                jj -= k2;
                k2 = kk2;
                ++kq;
                kk2 = nfac[kq];
                jj += kk2;
            }
            np[j] = jj;
            k2 = nfac[kt];
            kq = kt + 1;
            kk2 = nfac[kq];
            ++j;
        }
        // The cycles longer than one, each marked by negated entries.
        long jcyc = 0;
        k3 = 0;
        for (;;) {
            ++jcyc;
            long kx = np[jcyc];
            // Skipping the end test here is harmless: the last run maps to itself, so it is never
            // negated beforehand and the loop reaches the break.
            if (kx < 0) continue;
            if (kx != jcyc) {
                long kc;
                do {
                    kc = kx;
                    kx = np[kc];
                    // Every member but the cycle's lowest is negated, so the one entry left
                    // positive marks where a cycle starts; k3 ends as the highest such start.
                    np[kc] = -kx;
                } while (kx != jcyc);
                k3 = kx;
            } else {
                np[jcyc] = -jcyc;
            }
            if (jcyc == nn2) break;
        }
        // at and bt hold max_factor values, so longer runs are moved in slices of that many.
        const long maxf = static_cast<long>(inc) * max_factor;
        // Reorder a and b along the cycles, maxf values at a time.
        long jn = k3 + 1;
        nt -= kspnn;
        long ii = nt - inc + 1;
        // Takes the blocks from the last to the first; np is only read here, so one table serves
        // them all.
        while (nt >= 0) {
            long jw = jn;
            for (;;) {
                // Looks downwards for the next positive entry. Run 1 starts a cycle whenever there
                // are two or more middle factors, so the search always stops there.
                do --jw;
                while (np[jw] < 0);
                long rest = jc;
                do {
                    long span = rest > maxf ? maxf : rest;
                    rest -= span;
                    long kc = np[jw];
                    long kb = jc * kc + ii + rest;
                    long ka = kb + span;
                    int32_t t = 0;
                    do {
                        ++t;
                        // Saves the slice of run np[jw], the first to be overwritten. In the
                        // example of ten runs that is run 5, which is then filled from 7, 7 from
                        // 8, 8 from 4, 4 from 2 and 2 from 1.
                        at[t] = a[ka], bt[t] = b[ka];
                        ka -= inc;
                    } while (ka != kb);
                    do {
                        ka = kb + span;
                        // np[kc] is negative here, so the sum is the distance from run kc to the
                        // run that feeds it.
                        long kf = ka - jc * (kc + np[kc]);
                        kc = -np[kc];
                        do {
                            a[ka] = a[kf], b[ka] = b[kf];
                            ka -= inc, kf -= inc;
                        } while (ka != kb);
                        kb = kf;
                    } while (kc != jw);
                    ka = kb + span;
                    t = 0;
                    do {
                        ++t;
                        // The saved slice closes the cycle in run jw itself.
                        a[ka] = at[t], b[ka] = bt[t];
                        ka -= inc;
                    } while (ka != kb);
                } while (rest != 0);
                if (jw == 1) break;
            }
            nt -= kspnn;
            ii = nt - inc + 1;
        }
    }
}

}  // extern "C"
