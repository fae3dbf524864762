// Zeros of a polynomial with complex coefficients by the three-stage
// complex-shift iteration of Jenkins and Traub: no shift, fixed shifts on a
// circle of the Cauchy lower bound, then variable shifts; each zero found is
// deflated and the search restarts on the quotient.  The work arrays are
// sized for each call, so any degree is served.
#include <cmath>
#include <vector>

#include "numerical/linear_algebra/eigen.h"

namespace {

constexpr double kEta = 1e-16, kInfin = 1e38, kSmalno = 1e-38, kBase = 2.0;

double cmod(double r, double i) {
    double a = std::fabs(r), b = std::fabs(i);
    if (a < b) return b * std::sqrt(1.0 + (a / b) * (a / b));
    if (a > b) return a * std::sqrt(1.0 + (b / a) * (b / a));
    return a * 1.4142135623730951;
}

void cdivid(double ar, double ai, double br, double bi, double *cr, double *ci) {
    if (br == 0.0 && bi == 0.0) {
        *cr = *ci = kInfin;
        return;
    }
    if (std::fabs(br) >= std::fabs(bi)) {
        double r = bi / br, d = br + r * bi;
        *cr = (ar + ai * r) / d;
        *ci = (ai - ar * r) / d;
    } else {
        double r = br / bi, d = bi + r * br;
        *cr = (ar * r + ai) / d;
        *ci = (ai * r - ar) / d;
    }
}

// Horner evaluation of p at s, partial sums in q, value in (pvr, pvi).
void polyev(int nn, double sr, double si, const double *pr, const double *pi, double *qr, double *qi,
            double *pvr, double *pvi) {
    qr[0] = pr[0];
    qi[0] = pi[0];
    *pvr = qr[0];
    *pvi = qi[0];
    for (int i = 1; i < nn; ++i) {
        double t = *pvr * sr - *pvi * si + pr[i];
        *pvi = *pvr * si + *pvi * sr + pi[i];
        *pvr = t;
        qr[i] = *pvr;
        qi[i] = *pvi;
    }
}

double errev(int nn, const double *qr, const double *qi, double ms, double mp, double are, double mre) {
    double e = cmod(qr[0], qi[0]) * mre / (are + mre);
    for (int i = 0; i < nn; ++i) e = e * ms + cmod(qr[i], qi[i]);
    return e * (are + mre) - mp * mre;
}

double cauchy(int nn, double *pt, double *q) {
    const int n = nn - 1;
    pt[nn - 1] = -pt[nn - 1];
    double x = std::exp((std::log(-pt[nn - 1]) - std::log(pt[0])) / n);
    if (pt[n - 1] != 0.0) {
        double xm = -pt[nn - 1] / pt[n - 1];
        if (xm < x) x = xm;
    }
    for (;;) {
        double xm = x * 0.1, f = pt[0];
        for (int i = 1; i < nn; ++i) f = f * xm + pt[i];
        if (f <= 0.0) break;
        x = xm;
    }
    double dx = x;
    while (std::fabs(dx / x) > 0.005) {
        q[0] = pt[0];
        for (int i = 1; i < nn; ++i) q[i] = q[i - 1] * x + pt[i];
        double f = q[nn - 1], df = q[0];
        for (int i = 1; i < n; ++i) df = df * x + q[i];
        dx = f / df;
        x -= dx;
    }
    return x;
}

double polyscale(int nn, const double *pt) {
    double hi = std::sqrt(kInfin), lo = kSmalno / kEta, mx = 0.0, mn = kInfin;
    for (int i = 0; i < nn; ++i) {
        if (pt[i] > mx) mx = pt[i];
        if (pt[i] != 0.0 && pt[i] < mn) mn = pt[i];
    }
    if (mn >= lo && mx <= hi) return 1.0;
    double x = lo / mn, sc;
    if (x <= 1.0) sc = 1.0 / (std::sqrt(mx) * std::sqrt(mn));
    else {
        sc = x;
        if (kInfin / sc > mx) sc = 1.0;
    }
    int l = static_cast<int>(std::log(sc) / std::log(kBase) + 0.5);
    return std::pow(kBase, l);
}

// The state of one search: the polynomial, H, the Horner sums and the shift.
struct Search {
    int nn = 0;
    std::vector<double> pr, pi, hr, hi, qpr, qpi, qhr, qhi, shr, shi;
    double sr = 0, si = 0, tr = 0, ti = 0, pvr = 0, pvi = 0;
    double are = kEta, mre = kEta * 2.8284271247461903;
    double relstp = 0;

    explicit Search(int n)
        : pr(n), pi(n), hr(n), hi(n), qpr(n), qpi(n), qhr(n), qhi(n), shr(n), shi(n) {}

    // t = -P(s) / H(s); returns whether H(s) is essentially zero.
    bool calct() {
        const int n = nn - 1;
        double hvr, hvi;
        polyev(n, sr, si, hr.data(), hi.data(), qhr.data(), qhi.data(), &hvr, &hvi);
        bool b = cmod(hvr, hvi) <= are * 10.0 * cmod(hr[n - 1], hi[n - 1]);
        if (b) tr = ti = 0.0;
        else cdivid(-pvr, -pvi, hvr, hvi, &tr, &ti);
        return b;
    }

    void nexth(bool b) {
        const int n = nn - 1;
        if (!b) {
            for (int j = 1; j < n; ++j) {
                double t1 = qhr[j - 1], t2 = qhi[j - 1];
                hr[j] = tr * t1 - ti * t2 + qpr[j];
                hi[j] = tr * t2 + ti * t1 + qpi[j];
            }
            hr[0] = qpr[0];
            hi[0] = qpi[0];
        } else {
            for (int j = 1; j < n; ++j) {
                hr[j] = qhr[j - 1];
                hi[j] = qhi[j - 1];
            }
            hr[0] = hi[0] = 0.0;
        }
    }

    void evalp() { polyev(nn, sr, si, pr.data(), pi.data(), qpr.data(), qpi.data(), &pvr, &pvi); }

    void noshft(int l1) {
        const int n = nn - 1;
        for (int i = 0; i < n; ++i) {
            double xni = nn - 1 - i;
            hr[i] = xni * pr[i] / n;
            hi[i] = xni * pi[i] / n;
        }
        for (int jj = 0; jj < l1; ++jj) {
            if (cmod(hr[n - 1], hi[n - 1]) <= kEta * 10.0 * cmod(pr[n - 1], pi[n - 1])) {
                for (int j = n - 1; j >= 1; --j) {
                    hr[j] = hr[j - 1];
                    hi[j] = hi[j - 1];
                }
                hr[0] = hi[0] = 0.0;
            } else {
                cdivid(-pr[nn - 1], -pi[nn - 1], hr[n - 1], hi[n - 1], &tr, &ti);
                for (int j = n - 1; j >= 1; --j) {
                    double t1 = hr[j - 1], t2 = hi[j - 1];
                    hr[j] = tr * t1 - ti * t2 + pr[j];
                    hi[j] = tr * t2 + ti * t1 + pi[j];
                }
                hr[0] = pr[0];
                hi[0] = pi[0];
            }
        }
    }

    bool vrshft(int l3, double *zr, double *zi) {
        bool b = false;
        double omp = 0;
        sr = *zr;
        si = *zi;
        for (int i = 1; i <= l3; ++i) {
            evalp();
            double mp = cmod(pvr, pvi), ms = cmod(sr, si);
            if (mp <= 20.0 * errev(nn, qpr.data(), qpi.data(), ms, mp, are, mre)) {
                *zr = sr;
                *zi = si;
                return true;
            }
            if (i != 1) {
                if (b || mp < omp || relstp >= 0.05) {
                    if (mp * 0.1 > omp) return false;
                    omp = mp;
                } else {
                    double tp = relstp < kEta ? kEta : relstp;
                    b = true;
                    double r1 = std::sqrt(tp);
                    double r2 = sr * (r1 + 1.0) - si * r1;
                    si = sr * r1 + si * (r1 + 1.0);
                    sr = r2;
                    evalp();
                    for (int j = 0; j < 5; ++j) nexth(calct());
                    omp = kInfin;
                }
            } else {
                omp = mp;
            }
            bool hb = calct();
            nexth(hb);
            hb = calct();
            if (!hb) {
                relstp = cmod(tr, ti) / cmod(sr, si);
                sr += tr;
                si += ti;
            }
        }
        return false;
    }

    bool fxshft(int l2, double *zr, double *zi) {
        const int n = nn - 1;
        evalp();
        bool test = true, pasd = false;
        bool hb = calct();
        for (int j = 1; j <= l2; ++j) {
            double otr = tr, oti = ti;
            nexth(hb);
            hb = calct();
            *zr = sr + tr;
            *zi = si + ti;
            if (hb || !test || j == l2) continue;
            if (cmod(tr - otr, ti - oti) >= 0.5 * cmod(*zr, *zi)) {
                pasd = false;
                continue;
            }
            if (!pasd) {
                pasd = true;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                shr[i] = hr[i];
                shi[i] = hi[i];
            }
            double svsr = sr, svsi = si;
            if (vrshft(10, zr, zi)) return true;
            test = false;
            for (int i = 0; i < n; ++i) {
                hr[i] = shr[i];
                hi[i] = shi[i];
            }
            sr = svsr;
            si = svsi;
            evalp();
            hb = calct();
        }
        return vrshft(10, zr, zi);
    }
};

}  // namespace

extern "C" {

void cpoly_(const double *opr, const double *opi, const int *degree, double *zeror, double *zeroi, int *fail) {
    const int deg = *degree;
    *fail = 0;
    if (deg < 1) return;
    double xx = 0.7071067690849304, yy = -xx;
    const double cosr = -0.06075647473335266, sinr = 0.9975640773773193;
    int nn = deg + 1;
    if (opr[0] == 0.0 && opi[0] == 0.0) {
        *fail = 1;
        return;
    }
    while (opr[nn - 1] == 0.0 && opi[nn - 1] == 0.0) {
        zeror[deg - nn + 1] = 0.0;
        zeroi[deg - nn + 1] = 0.0;
        --nn;
        *fail = 3;
    }
    if (nn == 1) return;
    Search s(nn);
    s.nn = nn;
    for (int i = 0; i < nn; ++i) {
        s.pr[i] = opr[i];
        s.pi[i] = opi[i];
        s.shr[i] = cmod(s.pr[i], s.pi[i]);
    }
    double f = polyscale(nn, s.shr.data());
    if (f != 1.0)
        for (int i = 0; i < nn; ++i) {
            s.pr[i] *= f;
            s.pi[i] *= f;
        }
    for (;;) {
        if (s.nn <= 2) {
            cdivid(-s.pr[1], -s.pi[1], s.pr[0], s.pi[0], &zeror[deg - 1], &zeroi[deg - 1]);
            return;
        }
        for (int i = 0; i < s.nn; ++i) s.shr[i] = cmod(s.pr[i], s.pi[i]);
        double bnd = cauchy(s.nn, s.shr.data(), s.shi.data());
        bool conv = false;
        double zr = 0, zi = 0;
        for (int pass = 0; pass < 2 && !conv; ++pass) {
            s.noshft(5);
            for (int cnt2 = 1; cnt2 <= 9; ++cnt2) {
                double xxx = cosr * xx - sinr * yy;
                yy = sinr * xx + cosr * yy;
                xx = xxx;
                s.sr = bnd * xx;
                s.si = bnd * yy;
                if (s.fxshft(10 * cnt2, &zr, &zi)) {
                    conv = true;
                    break;
                }
            }
        }
        if (!conv) {
            *fail = 2;
            return;
        }
        zeror[deg - s.nn + 1] = zr;
        zeroi[deg - s.nn + 1] = zi;
        --s.nn;
        for (int i = 0; i < s.nn; ++i) {
            s.pr[i] = s.qpr[i];
            s.pi[i] = s.qpi[i];
        }
    }
}

}  // extern "C"
