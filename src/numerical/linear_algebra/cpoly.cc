// Zeros of a polynomial with complex coefficients by the three-stage
// complex-shift iteration of Jenkins and Traub: no shift, fixed shifts on a
// circle of the Cauchy lower bound, then variable shifts; each zero found is
// deflated and the search restarts on the quotient.
//
// The whole family is exported.  The stage routines (names ending in scr)
// take the ten work arrays as arguments and share the shift, the step, P(s),
// the error bounds and the current coefficient count in the engine's
// numerical library state; cpoly_ hands cpolyscr_ the work arrays of 50
// coefficients kept there, or arrays sized for the call when the degree is
// larger.
#include <cmath>
#include <vector>

#include "numerical/linear_algebra/eigen.h"
#include "numerical/linear_algebra/linear_algebra_state.h"

namespace {

// Logical words of the by-reference routines: true is all bits set, and only
// the low bit is tested.
constexpr int kTrue = -1, kFalse = 0;
bool is_true(int flag) { return (flag & 1) != 0; }

cpoly_search &search() { return linear_algebra_st().cpoly; }

}  // namespace

extern "C" {

// The range is far narrower than a double's, so polyscale_ can keep coefficients between smalno /
// eta = 1e-22 and sqrt(infiny) = 1e19, which leaves room for the products formed later.
void mcon_(double *eta, double *infiny, double *smalno, double *base) {
    *eta = 1e-16;
    *infiny = 1e38;
    *smalno = 1e-38;
    *base = 2.0;
}

// The larger part is factored out, so neither part is squared at full size and the square cannot
// overflow early. For 3 and 4 the result is 4 * sqrt(1 + 0.5625) = 5.
double polycmod_(const double *r, const double *i) {
    double a = std::fabs(*r), b = std::fabs(*i);
    if (a < b) return b * std::sqrt(1.0 + (a / b) * (a / b));
    if (a > b) return a * std::sqrt(1.0 + (b / a) * (b / a));
    // Equal parts are handled apart from the rest because 0 + 0i would otherwise divide zero by
    // zero.
    return a * 1.4142135623730951;
}

void cdivid_(const double *ar, const double *ai, const double *br, const double *bi, double *cr, double *ci) {
    // A zero divisor yields infin in both parts instead of a NaN, so callers get a finite, very
    // large number.
    if (*br == 0.0 && *bi == 0.0) {
        double eta, infin, smalno, base;
        mcon_(&eta, &infin, &smalno, &base);
        *cr = *ci = infin;
        return;
    }
    // Dividing through by the larger part of the divisor keeps |r| at most 1 and avoids forming
    // br² + bi². For (1+2i)/(3+4i) the other branch runs: r = 0.75, d = 6.25, giving 0.44 + 0.08i.
    // Both results are computed before either is stored, so the output may overlap the inputs.
    if (std::fabs(*br) >= std::fabs(*bi)) {
        double r = *bi / *br, d = *br + r * *bi;
        double re = (*ar + *ai * r) / d, im = (*ai - *ar * r) / d;
        *cr = re;
        *ci = im;
    } else {
        double r = *br / *bi, d = *bi + r * *br;
        double re = (*ar * r + *ai) / d, im = (*ai * r - *ar) / d;
        *cr = re;
        *ci = im;
    }
}

// Horner's rule at s, coefficients from the highest power down. The sums are kept because the
// first nn - 1 of them are the quotient by (z - s) and the last is the value. For 1, -3, 2 at s =
// 1 they are 1, -2, 0: quotient z - 2, remainder 0.
void polyev_(const int *nn, const double *sr, const double *si, const double *pr, const double *pi, double *qr,
             double *qi, double *pvr, double *pvi) {
    double vr = pr[0], vi = pi[0];
    qr[0] = vr;
    qi[0] = vi;
    for (int i = 1; i < *nn; ++i) {
        // The new real part waits in t because the imaginary part on the next line still needs the
        // old one.
        double t = vr * *sr - vi * *si + pr[i];
        vi = vr * *si + vi * *sr + pi[i];
        vr = t;
        qr[i] = vr;
        qi[i] = vi;
    }
    *pvr = vr;
    *pvi = vi;
}

// Bounds the rounding error of polyev_ from its own partial sums, with ms = |s| and mp = |P(s)|. A
// value of P below a small multiple of this bound cannot be told from zero.
double errev_(const int *nn, const double *qr, const double *qi, const double *ms, const double *mp,
              const double *are, const double *mre) {
    double e = polycmod_(&qr[0], &qi[0]) * *mre / (*are + *mre);
    for (int i = 0; i < *nn; ++i) e = e * *ms + polycmod_(&qr[i], &qi[i]);
    return e * (*are + *mre) - *mp * *mre;
}

// Finds the positive root of the polynomial whose coefficients are the moduli, with the last one
// negated; no zero of P is smaller in modulus. pt is changed in place, and its first and last
// entries must be positive for the logarithms. Moduli 1, 3, 2 give x² + 3x - 2 and about 0.56,
// while the zeros of z² - 3z + 2 are 1 and 2.
double cauchy_(const int *nn_, double *pt, double *q) {
    const int nn = *nn_, n = nn - 1;
    pt[nn - 1] = -pt[nn - 1];
    // This start, and the Newton step from 0 below, both lie at or above the root, so the smaller
    // one is the better upper estimate.
    double x = std::exp((std::log(-pt[nn - 1]) - std::log(pt[0])) / n);
    if (pt[n - 1] != 0.0) {
        double xm = -pt[nn - 1] / pt[n - 1];
        if (xm < x) x = xm;
    }
    // Cuts x by tens while the polynomial is still positive at a tenth of it, which leaves
    // Newton's method a start close above the root.
    for (;;) {
        double xm = x * 0.1, f = pt[0];
        for (int i = 1; i < nn; ++i) f = f * xm + pt[i];
        if (f <= 0.0) break;
        x = xm;
    }
    double dx = x;
    // dx starts equal to x, so at least one Newton step is taken. Half a percent is enough, since
    // the bound just sets the radius of the shifts.
    while (std::fabs(dx / x) > 0.005) {
        q[0] = pt[0];
        for (int i = 1; i < nn; ++i) q[i] = q[i - 1] * x + pt[i];
        double f = q[nn - 1], df = q[0];
        // Running Horner again over the partial sums in q gives the derivative at x.
        for (int i = 1; i < n; ++i) df = df * x + q[i];
        dx = f / df;
        x -= dx;
    }
    return x;
}

// Returns a factor for all coefficients, or 1 when the nonzero moduli already lie in range. Zero
// coefficients are left out of the minimum, as no factor could lift them.
double polyscale_(const int *nn, const double *pt, const double *eta, const double *infin, const double *smalno,
                  const double *base) {
    double hi = std::sqrt(*infin), lo = *smalno / *eta, mx = 0.0, mn = *infin;
    for (int i = 0; i < *nn; ++i) {
        if (pt[i] > mx) mx = pt[i];
        if (pt[i] != 0.0 && pt[i] < mn) mn = pt[i];
    }
    if (mn >= lo && mx <= hi) return 1.0;
    double x = lo / mn, sc;
    if (x <= 1.0) sc = 1.0 / (std::sqrt(mx) * std::sqrt(mn));
    else {
        sc = x;
        if (*infin / sc > mx) sc = 1.0;
    }
    // A whole power of the base changes the exponents and not the digits, so scaling adds no
    // rounding error in normal range. With moduli from 1 to 1e20, sc is 1e-10, its base 2
    // logarithm about -33.2, and l becomes -32.
    int l = static_cast<int>(std::log(sc) / std::log(*base) + 0.5);
    return std::pow(*base, l);
}

// t = -P(s) / H(s), with H(s) left in qh; *flag says whether H(s) is
// essentially zero (and t then 0).
void calctscr_(int *flag, double *, double *, double *hr, double *hi, double *, double *, double *qhr,
               double *qhi, double *, double *) {
    cpoly_search &st = search();
    // H has one coefficient fewer than P, hence n. st.pvr and st.pvi must already hold P at the
    // present s; this routine does not evaluate P.
    const int n = st.nn - 1;
    double hvr, hvi;
    polyev_(&n, &st.sr, &st.si, hr, hi, qhr, qhi, &hvr, &hvi);
    // H(s) counts as zero relative to H's constant coefficient, which avoids a huge step from
    // dividing by rounding noise.
    bool zero = polycmod_(&hvr, &hvi) <= st.are * 10.0 * polycmod_(&hr[n - 1], &hi[n - 1]);
    *flag = zero ? kTrue : kFalse;
    if (zero) {
        st.tr = st.ti = 0.0;
    } else {
        double mr = -st.pvr, mi = -st.pvi;
        cdivid_(&mr, &mi, &hvr, &hvi, &st.tr, &st.ti);
    }
}

// The next H from the Horner sums of P and H at s; flag as calctscr_ left it.
void nexthscr_(const int *flag, double *, double *, double *hr, double *hi, double *qpr, double *qpi, double *qhr,
               double *qhi, double *, double *) {
    cpoly_search &st = search();
    const int n = st.nn - 1;
    if (!is_true(*flag)) {
        // The new H is the quotient of P plus t times the quotient of H, both by (z - s). The
        // choice of t cancels the remainders, so the last Horner sums are not needed here.
        for (int j = 1; j < n; ++j) {
            double t1 = qhr[j - 1], t2 = qhi[j - 1];
            hr[j] = st.tr * t1 - st.ti * t2 + qpr[j];
            hi[j] = st.tr * t2 + st.ti * t1 + qpi[j];
        }
        hr[0] = qpr[0];
        hi[0] = qpi[0];
    } else {
        // With H(s) negligible, H itself is divisible by (z - s), so its quotient becomes the new
        // H, moved down one place under a zero leading coefficient.
        for (int j = 1; j < n; ++j) {
            hr[j] = qhr[j - 1];
            hi[j] = qhi[j - 1];
        }
        hr[0] = hi[0] = 0.0;
    }
}

// Stage one: H from the derivative, then l1 steps without a shift.
void noshftscr_(const int *l1, double *pr, double *pi, double *hr, double *hi, double *, double *, double *,
                double *, double *, double *) {
    cpoly_search &st = search();
    const int nn = st.nn, n = nn - 1;
    // This is P' divided by n, so H starts with P's leading coefficient. For 1, -3, 2 it is 1,
    // -1.5.
    for (int i = 0; i < n; ++i) {
        double xni = nn - 1 - i;
        hr[i] = xni * pr[i] / n;
        hi[i] = xni * pi[i] / n;
    }
    for (int jj = 0; jj < *l1; ++jj) {
        // A negligible constant term means H can be divided by z directly; t = -P(0)/H(0) would be
        // unusable.
        if (polycmod_(&hr[n - 1], &hi[n - 1]) <= st.eta * 10.0 * polycmod_(&pr[n - 1], &pi[n - 1])) {
            for (int j = n - 1; j >= 1; --j) {
                hr[j] = hr[j - 1];
                hi[j] = hi[j - 1];
            }
            hr[0] = hi[0] = 0.0;
        } else {
            double mr = -pr[nn - 1], mi = -pi[nn - 1];
            cdivid_(&mr, &mi, &hr[n - 1], &hi[n - 1], &st.tr, &st.ti);
            // Runs downwards because each entry is built from the old value of the one before it.
            // At s = 0 the Horner sums are the coefficients themselves, so no polyev_ call is
            // needed.
            for (int j = n - 1; j >= 1; --j) {
                double t1 = hr[j - 1], t2 = hi[j - 1];
                hr[j] = st.tr * t1 - st.ti * t2 + pr[j];
                hi[j] = st.tr * t2 + st.ti * t1 + pi[j];
            }
            hr[0] = pr[0];
            hi[0] = pi[0];
        }
    }
}

// Stage three: up to l3 variable shifts from (zr, zi); on convergence the
// zero is in (zr, zi).
void vrshftscr_(const int *l3, double *zr, double *zi, int *conv, double *pr, double *pi, double *hr, double *hi,
                double *qpr, double *qpi, double *qhr, double *qhi, double *shr, double *shi) {
    cpoly_search &st = search();
    const int nn = st.nn;
    int flag = kFalse;
    auto calct = [&] { calctscr_(&flag, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi); };
    auto nexth = [&] { nexthscr_(&flag, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi); };
    auto evalp = [&] { polyev_(&nn, &st.sr, &st.si, pr, pi, qpr, qpi, &st.pvr, &st.pvi); };
    *conv = kFalse;
    bool b = false;
    double omp = 0;
    st.sr = *zr;
    st.si = *zi;
    for (int i = 1; i <= *l3; ++i) {
        evalp();
        double mp = polycmod_(&st.pvr, &st.pvi), ms = polycmod_(&st.sr, &st.si);
        // P is as small as rounding lets it be, so s is accepted. At this return qpr and qpi hold
        // the quotient at s, which cpolyscr_ copies as the deflated polynomial.
        if (mp <= 20.0 * errev_(&nn, qpr, qpi, &ms, &mp, &st.are, &st.mre)) {
            *conv = kTrue;
            *zr = st.sr;
            *zi = st.si;
            return;
        }
        if (i != 1) {
            if (b || mp < omp || st.relstp >= 0.05) {
                // |P| grew more than tenfold in one step: the iteration is diverging, and the
                // caller must choose another shift.
                if (mp * 0.1 > omp) return;
                omp = mp;
            } else {
                // The steps are tiny yet |P| has stopped falling, as happens near a cluster of
                // zeros. Once per call, s is pushed off by a factor of 1 + r1 + i r1, and five
                // steps at that fixed shift let H favour one zero. A relstp of 0.04 gives r1 = 0.2
                // and moves s = 1 to 1.2 + 0.2i.
                double tp = st.relstp < st.eta ? st.eta : st.relstp;
                b = true;
                double r1 = std::sqrt(tp);
                double r2 = st.sr * (r1 + 1.0) - st.si * r1;
                st.si = st.sr * r1 + st.si * (r1 + 1.0);
                st.sr = r2;
                evalp();
                for (int j = 0; j < 5; ++j) {
                    calct();
                    nexth();
                }
                // |P| at the moved s may well be larger, so the old modulus is replaced by a huge
                // one to keep the growth test from stopping the iteration.
                omp = st.infin;
            }
        } else {
            omp = mp;
        }
        // The first call gives the t that nexth needs; the second takes the step from the updated
        // H. When H(s) vanishes, s stays put and the next round goes on with the new H.
        calct();
        nexth();
        calct();
        if (!is_true(flag)) {
            st.relstp = polycmod_(&st.tr, &st.ti) / polycmod_(&st.sr, &st.si);
            st.sr += st.tr;
            st.si += st.ti;
        }
    }
}

// Stage two: up to l2 steps with the fixed shift s, handing over to stage
// three when the step settles; the zero, when found, in (zr, zi).
void fxshftscr_(const int *l2, double *zr, double *zi, int *conv, double *pr, double *pi, double *hr, double *hi,
                double *qpr, double *qpi, double *qhr, double *qhi, double *shr, double *shi) {
    cpoly_search &st = search();
    const int nn = st.nn, n = nn - 1;
    const int l3 = 10;
    int flag = kFalse;
    auto calct = [&] { calctscr_(&flag, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi); };
    auto evalp = [&] { polyev_(&nn, &st.sr, &st.si, pr, pi, qpr, qpi, &st.pvr, &st.pvi); };
    // s is fixed in this stage, so one evaluation of P serves the steps below until stage three
    // disturbs it.
    evalp();
    bool test = true, pasd = false;
    calct();
    for (int j = 1; j <= *l2; ++j) {
        double otr = st.tr, oti = st.ti;
        nexthscr_(&flag, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi);
        calct();
        *zr = st.sr + st.tr;
        *zi = st.si + st.ti;
        if (is_true(flag) || !test || j == *l2) continue;
        double dr = st.tr - otr, di = st.ti - oti;
        // The estimate s + t must change by less than half its modulus in two tests running before
        // stage three is tried; a larger change starts the count again.
        if (polycmod_(&dr, &di) >= 0.5 * polycmod_(zr, zi)) {
            pasd = false;
            continue;
        }
        if (!pasd) {
            pasd = true;
            continue;
        }
        // Stage three overwrites H and s, so both are saved for the case that it fails. shr and
        // shi are free here, since cauchy_ has finished with them.
        for (int i = 0; i < n; ++i) {
            shr[i] = hr[i];
            shi[i] = hi[i];
        }
        double svsr = st.sr, svsi = st.si;
        vrshftscr_(&l3, zr, zi, conv, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi);
        if (is_true(*conv)) return;
        // After one failed early try, the remaining fixed steps run without testing, and the call
        // below the loop makes the last attempt.
        test = false;
        for (int i = 0; i < n; ++i) {
            hr[i] = shr[i];
            hi[i] = shi[i];
        }
        st.sr = svsr;
        st.si = svsi;
        // The restored s needs its own Horner sums, P(s) and t again, because stage three left
        // those of its last shift.
        evalp();
        calct();
    }
    vrshftscr_(&l3, zr, zi, conv, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi);
}

void cpolyscr_(const double *opr, const double *opi, const int *degree, double *zeror, double *zeroi, int *fail,
               double *pr, double *pi, double *hr, double *hi, double *qpr, double *qpi, double *qhr, double *qhi,
               double *shr, double *shi) {
    cpoly_search &st = search();
    const int deg = *degree;
    double smalno, base;
    mcon_(&st.eta, &st.infin, &smalno, &base);
    st.are = st.eta;
    st.mre = st.eta * 2.8284271247461903;
    st.relstp = 0;
    double xx = 0.7071067690849304, yy = -xx;
    const double cosr = -0.06075647473335266, sinr = 0.9975640773773193;
    *fail = 0;
    if (deg < 1) return;
    int nn = deg + 1;
    if (opr[0] == 0.0 && opi[0] == 0.0) {
        *fail = 1;
        return;
    }
    // Each zero constant term is a zero at the origin, stored from index 0 up. The loop must end
    // because the leading coefficient is nonzero. For 1, -1, 0, 0 it stores two zeros and leaves
    // nn = 2.
    while (opr[nn - 1] == 0.0 && opi[nn - 1] == 0.0) {
        zeror[deg - nn + 1] = 0.0;
        zeroi[deg - nn + 1] = 0.0;
        --nn;
        *fail = 3;
    }
    if (nn == 1) return;
    st.nn = nn;
    for (int i = 0; i < nn; ++i) {
        pr[i] = opr[i];
        pi[i] = opi[i];
        shr[i] = polycmod_(&pr[i], &pi[i]);
    }
    double f = polyscale_(&nn, shr, &st.eta, &st.infin, &smalno, &base);
    if (f != 1.0)
        for (int i = 0; i < nn; ++i) {
            pr[i] *= f;
            pi[i] *= f;
        }
    const int l1 = 5;
    for (;;) {
        // A linear remainder is solved directly as -p1 / p0 and fills the last slot, deg - 1.
        if (st.nn <= 2) {
            double mr = -pr[1], mi = -pi[1];
            cdivid_(&mr, &mi, &pr[0], &pi[0], &zeror[deg - 1], &zeroi[deg - 1]);
            return;
        }
        // The moduli are taken afresh for each zero: deflation changed the coefficients, and shr
        // has since served as storage for H.
        for (int i = 0; i < st.nn; ++i) shr[i] = polycmod_(&pr[i], &pi[i]);
        double bnd = cauchy_(&st.nn, shr, shi);
        int conv = kFalse;
        double zr = 0, zi = 0;
        for (int pass = 0; pass < 2 && !is_true(conv); ++pass) {
            // Each pass rebuilds H from the derivative, while within a pass H carries over from
            // one shift to the next.
            noshftscr_(&l1, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi);
            for (int cnt2 = 1; cnt2 <= 9; ++cnt2) {
                double xxx = cosr * xx - sinr * yy;
                yy = sinr * xx + cosr * yy;
                xx = xxx;
                st.sr = bnd * xx;
                st.si = bnd * yy;
                // Later shifts get more patience: 10 fixed steps for the first, 90 for the ninth.
                const int l2 = 10 * cnt2;
                fxshftscr_(&l2, &zr, &zi, &conv, pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi);
                if (is_true(conv)) break;
            }
        }
        // Zeros found before this one stay in zeror and zeroi, in the slots below deg - st.nn + 1.
        if (!is_true(conv)) {
            *fail = 2;
            return;
        }
        zeror[deg - st.nn + 1] = zr;
        zeroi[deg - st.nn + 1] = zi;
        // The count drops first, so the copy takes the quotient and leaves out the remainder in
        // its last entry.
        --st.nn;
        for (int i = 0; i < st.nn; ++i) {
            pr[i] = qpr[i];
            pi[i] = qpi[i];
        }
    }
}

void cpoly_(const double *opr, const double *opi, const int *degree, double *zeror, double *zeroi, int *fail) {
    constexpr int kStatic = 50;
    // These arrays belong to the shared state, so a later call overwrites them. They serve up to
    // degree 49; degree 50 needs 51 coefficients and takes the allocated block.
    double(&work)[10][kStatic] = linear_algebra_st().cpoly_work;
    std::vector<double> large;
    double *w[10];
    const int nn = *degree + 1;
    if (nn <= kStatic) {
        for (int i = 0; i < 10; ++i) w[i] = work[i];
    } else {
        large.assign(10 * static_cast<size_t>(nn), 0.0);
        // The ten arrays are consecutive slices of one block, which large keeps alive until
        // cpolyscr_ returns.
        for (int i = 0; i < 10; ++i) w[i] = large.data() + static_cast<size_t>(i) * nn;
    }
    cpolyscr_(opr, opi, degree, zeror, zeroi, fail, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
}

}  // extern "C"
