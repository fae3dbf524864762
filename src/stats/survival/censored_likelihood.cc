// The censored-data log-likelihood.  A row's term is the log-probability of
// what was seen (density, tail or interval) less the log-probability of
// its truncation range; an interval probability is floored at 1e-35 so a
// degenerate interval costs log(1e-35) rather than -Inf.
#include "stats/survival/censored_likelihood.h"

#include <cmath>
#include <cstddef>

#include "stats/survival/censored_families.h"
#include "stats/survival/censored_layout.h"
#include "stats/survival/survival_state.h"

namespace {

struct limits {
    double hard_lo, hard_hi, soft_lo, soft_hi;
};
const limits &limits_of(int32_t kdist) {
    static const limits sev{-18.9, 4.2, -9.5, 2.15}, nor{-7.9, 7.9, -4.0, 4.0}, logi{-18.9, 18.9, -9.5, 9.5};
    if (kdist == 3 || kdist == 4) return nor;
    if (kdist == 5 || kdist == 6) return logi;
    return sev;
}

// z kept where the family's logarithms are finite; soft is the switch that
// the minimiser sets, read once per pass over the rows by the callers.
inline double bounded_z(double z, const limits &l, bool soft) {
    if (soft) {
        // Tends to twice the soft limit: the family's range bound.
        if (z > l.soft_hi) return l.soft_hi + (z - l.soft_hi) / (1 + (z - l.soft_hi) / l.soft_hi);
        if (z <= l.soft_lo) return l.soft_lo + (z - l.soft_lo) / (1 + (z - l.soft_lo) / l.soft_lo);
    }
    if (z > l.hard_hi) return l.hard_hi;
    if (z < l.hard_lo) return l.hard_lo;
    return z;
}

}  // namespace

double ztran_(const double *zp, const int32_t *kdist) {
    return bounded_z(*zp, limits_of(*kdist), survival_st().censored_soft);
}

double flikei_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *kdist) {
    switch (*c) {
        case 2:
        case -3: return fcdfml_(z1, kdist);
        case 3:
        case -2: return phibl_(z1, kdist);
        case 4:
        case -4: {
            double P = phibf_(z2, kdist) - phibf_(z1, kdist);
            if (P < 1e-35) P = 1e-35;
            return std::log(P);
        }
        default: return fpdfl_(z1, lsig, kdist);
    }
}

double fliket_(const int32_t *c, const double *z1, const double *z2, const double *lsig, const int32_t *nty,
               const int32_t *t, const double *tz1, const double *tz2, const int32_t *kdist) {
    double v = flikei_(c, z1, z2, lsig, kdist);
    if (*nty != 0 && *t != 1) {
        const int32_t mt = -*t;
        v -= flikei_(&mt, tz1, tz2, lsig, kdist);
    }
    return v;
}

namespace {

// The standardised values of row i (0-based) at location mu and scale sigma.
struct row_values {
    int32_t c = 0, t = 1;
    double jac = 0, z1 = 0, z2 = 0, tz1 = 0, tz2 = 0;
};

template <typename T>
inline row_values row_at(size_t i, int32_t c, double mu, double sigma, const T *y, const int32_t *nty, const T *ty,
                         const float *tcodes, int32_t nrow, int32_t ny, const int32_t *kdist, const limits &l,
                         bool soft) {
    row_values r;
    r.c = c;
    const double delta = c == 5 ? 0.0001 : 0;
    if ((*kdist % 2) == 0 && c == 1) r.jac = -y[i];
    r.z1 = bounded_z((y[i] - mu - delta) / sigma, l, soft);
    if (c >= 4) r.z2 = bounded_z((y[i + static_cast<size_t>(ny - 1) * nrow] - mu + delta) / sigma, l, soft);
    if (*nty > 0) {
        r.tz1 = bounded_z((ty[i] - mu) / sigma, l, soft);
        r.t = censored_code(tcodes[i]);
        if (r.t == 4) r.tz2 = bounded_z((ty[i + static_cast<size_t>(nrow)] - mu) / sigma, l, soft);
    }
    return r;
}

void trace_beta(const double *gam, const double *dvec, const double *tmat, const int32_t *nparm, double *beta,
                double sigma, double q) {
    if (survival_st().censored_kprint < 4) return;
    combet_(gam, dvec, tmat, nparm, beta);
    beta[0] -= sigma * q;
}

template <typename T>
double flike_t(const T *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
               const T *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
               const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
               const int32_t *nparm, const double *q) {
    const double lsig = gam[*nparm - 1];
    if (lsig < -39 || lsig > 39) return 1e15;
    const double sigma = std::exp(lsig);
    const limits &l = limits_of(*kdist);
    const bool soft = survival_st().censored_soft;
    double sum = 0;
    for (int32_t i = 0; i < *nrow; i++) {
        const int32_t c = censored_code(codes[i]);
        if (c == 0) continue;
        const double mu = censored_mu(i, xnew, *nrow, *nter, gam, *q, sigma);
        const row_values r = row_at(i, c, mu, sigma, y, nty, ty, tcodes, *nrow, *ny, kdist, l, soft);
        sum += (fliket_(&r.c, &r.z1, &r.z2, &lsig, nty, &r.t, &r.tz1, &r.tz2, kdist) + r.jac) * weights[i];
    }
    if (beta) trace_beta(gam, dvec, tmat, nparm, beta, sigma, *q);
    return -sum;
}

}  // namespace

double flike_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
              const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
              const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
              const int32_t *nparm, const double *q) {
    return flike_t(y, xnew, codes, weights, nty, ty, tcodes, nrow, nter, ny, dvec, tmat, beta, kdist, gam, nparm, q);
}

double flike_double(const double *y, const double *xnew, const float *codes, const float *weights,
                    const int32_t *nty, const double *ty, const float *tcodes, const int32_t *nrow,
                    const int32_t *nter, const int32_t *ny, const int32_t *kdist, const double *gam,
                    const int32_t *nparm, const double *q) {
    return flike_t(y, xnew, codes, weights, nty, ty, tcodes, nrow, nter, ny, nullptr, nullptr, nullptr, kdist, gam,
                   nparm, q);
}

namespace {

void tail_upper(double *d, double z, double f, double fp, double S) {
    const double r = f / S, s = fp / S;
    d[0] = r;
    d[1] = z * r;
    d[2] = r * r + s;
    d[3] = z * s + r + r * d[1];
    d[4] = d[1] * d[1] + z * z * s + 2 * d[1];
}

void tail_lower(double *d, double z, double f, double fp, double F) {
    const double r = -f / F, s = fp / F;
    d[0] = r;
    d[1] = z * r;
    d[2] = r * r - s;
    d[3] = r - z * s + r * d[1];
    d[4] = d[1] * d[1] + 2 * d[1] - z * z * s;
}

void density(double *d, double z, const int32_t *kdist) {
    if (*kdist == 3 || *kdist == 4) {
        d[0] = z, d[1] = z * z - 1, d[2] = 1, d[3] = 2 * z, d[4] = 3 * z * z - 1;
    } else if (*kdist == 5 || *kdist == 6) {
        double F, S, f, fp;
        phiall_(&F, &S, &f, &fp, &z, kdist);
        const double g = -fp / f, h = (fp - 2 * (f * f + fp * F)) / f;
        d[0] = g;
        d[1] = g * z - 1;
        d[2] = g * g - h;
        d[3] = g - h * z + g * g * z;
        d[4] = (g * z) * (g * z) + 2 * g * z - h * z * z - 1;
    } else if (*kdist != 7) {
        const double e = std::exp(z);
        d[0] = e - 1;
        d[1] = z * e - z - 1;
        d[2] = e;
        d[3] = z * e + e - 1;
        d[4] = 2 * d[1] + e * z * z + 1;
    }
}

}  // namespace

void deriv_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *kdist, const int32_t *) {
    const int32_t a = *c < 0 ? -*c : *c;
    if (a == 0) {
        for (int k = 0; k < 5; k++) d[k] = 0;
        return;
    }
    // A negative code is the truncation term: -2 is the lower tail, -3 the upper.
    int32_t form = a;
    if (*c < 0 && (a == 2 || a == 3)) form = 5 - a;
    if (form > 4) form = 1;
    double F1, S1, f1, fp1;
    switch (form) {
        case 2:
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            tail_upper(d, *z1, f1, fp1, S1);
            return;
        case 3:
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            tail_lower(d, *z1, f1, fp1, F1);
            return;
        case 4: {
            double F2, S2, f2, fp2;
            phiall_(&F1, &S1, &f1, &fp1, z1, kdist);
            phiall_(&F2, &S2, &f2, &fp2, z2, kdist);
            const double P = F2 - F1;
            if (P == 0) {
                for (int k = 0; k < 5; k++) d[k] = 0;
                return;
            }
            const double a1 = *z1, a2 = *z2;
            d[0] = -(f2 - f1) / P;
            d[1] = -(f2 * a2 - f1 * a1) / P;
            d[2] = d[0] * d[0] - (fp2 - fp1) / P;
            d[3] = d[0] - (fp2 * a2 - fp1 * a1) / P + d[0] * d[1];
            d[4] = 2 * d[1] - (fp2 * a2 * a2 - fp1 * a1 * a1) / P + d[1] * d[1];
            return;
        }
        default: density(d, *z1, kdist); return;
    }
}

void derivt_(double *d, const int32_t *c, const double *z1, const double *z2, const int32_t *nty, const int32_t *t,
             const double *tz1, const double *tz2, const int32_t *kdist, const int32_t *order) {
    deriv_(d, c, z1, z2, kdist, order);
    if (*nty != 0 && *t != 1) {
        double dt[5];
        const int32_t mt = -*t;
        deriv_(dt, &mt, tz1, tz2, kdist, order);
        for (int k = 0; k < 5; k++) d[k] -= dt[k];
    }
}

void gtdev_(const float *y, const double *xnew, const float *codes, const float *weights, const int32_t *nty,
            const float *ty, const float *tcodes, const int32_t *nrow, const int32_t *nter, const int32_t *ny,
            const double *dvec, const double *tmat, double *beta, const int32_t *kdist, const double *gam,
            const int32_t *nparm, const double *q, float *devian) {
    const double sigma = gam[*nparm - 1], lsig = std::log(sigma);
    const int32_t two = 2;
    const size_t n = static_cast<size_t>(*nrow);
    const limits &l = limits_of(*kdist);
    const bool soft = survival_st().censored_soft;
    for (int32_t i = 0; i < *nrow; i++) {
        const int32_t c = censored_code(codes[i]);
        if (c == 0) continue;
        const double mu = censored_mu(i, xnew, *nrow, *nter, gam, *q, sigma);
        const row_values r = row_at(i, c, mu, sigma, y, nty, ty, tcodes, *nrow, *ny, kdist, l, soft);
        const double l = fliket_(&r.c, &r.z1, &r.z2, &lsig, nty, &r.t, &r.tz1, &r.tz2, kdist) + r.jac;
        double d[5];
        derivt_(d, &r.c, &r.z1, &r.z2, nty, &r.t, &r.tz1, &r.tz2, kdist, &two);
        devian[n + i] = static_cast<float>(weights[i] * d[0]);
        devian[2 * n + i] = static_cast<float>(weights[i] * d[2]);
        devian[i] = static_cast<float>(weights[i] * l);
    }
    trace_beta(gam, dvec, tmat, nparm, beta, sigma, *q);
}
