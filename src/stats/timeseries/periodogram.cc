// The smoothed periodogram of one or more series (`pgram8_`): tapered
// transforms, kernel-smoothed spectra and cross-spectra, squared coherency,
// phase and the integrated coherency of each pair, in decibels on the
// Fourier frequencies, with the estimate's degrees of freedom and bandwidth;
// and the unpacking of that packed array (`spcout8_`) with phases made
// continuous across frequency.
//
// The packed array spec(nfreq + 1, nser, nser): (k, i, i) the spectrum of
// series i, (k, i, j) for i < j the squared coherency, (k, j, i) the phase,
// and row nfreq + 1 of (i, j) the integrated value of the pair.
#include "stats/timeseries/periodogram.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/missing_values.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The work of pgram8_ runs in an order that its shared arrays dictate. Each series is copied,
// tapered and transformed into its own column of re and im, and its smoothed power goes on the
// diagonal of spec; the pairs are then formed from those kept transforms and divided by the still
// linear diagonal. Only after that are the coherencies integrated and the diagonal turned into
// decibels. Until the frequencies are written near the end, freq serves as the output buffer of
// the smoother, with work as its input. spcout8_ later copies the packed result into separate
// arrays, leaving its input untouched.
KELB_ARG_SIGNATURES(ts_spectrum_signatures) = {
    {"fillw8", "x:dbl[n] value:dbl[1] n:int[1]"},
    {"movew8", "x:dbl[n] y:dbl[n] n:int[1]"},
    {"pgram8",
     "x:dbl[ldx*nser] ldx:int[1] n:int[1] nfft:int[1] nser:int[1] kernel:dbl[nkernel] nkernel:int[1] "
     "taper:dbl[1] spec:dbl[(nfft/2+2)*nser*nser] dt:dbl[1] re:dbl[nfft*nser] im:dbl[nfft*nser] "
     "freq:dbl[nfft] work:dbl[nfft] df:dbl[1] bandwidth:dbl[1] ierr:int[1]"},
    {"spcout8",
     "spec3:dbl[(nfreq+1)*nser*nser] nfreq:int[1] nser:int[1] spec:dbl[nfreq*nser] "
     "coh:dbl[nfreq*(nser*(nser-1)/2)] phase:dbl[nfreq*(nser*(nser-1)/2)] integ:dbl[nser*(nser-1)/2]"},
    {"phscont8", "ph:dbl[n] n:int[1]"},
};

// The noreturn mark relies on rtl_abort not coming back; the size checks in pgram8_ have no other
// exit.
[[noreturn]] void refuse(const std::string &what) { rtl_abort(("Error: pgram8: " + what).c_str()); }

}  // namespace

extern "C" {

void fillw8_(double *x, const double *value, const int32_t *n) {
    if (*n > 0) std::fill(x, x + *n, *value);
}

void movew8_(const double *x, double *y, const int32_t *n) {
    for (int32_t k = 0; k < *n; ++k) y[k] = x[k];
}

void pgram8_(const double *x, const int32_t *ldx_, const int32_t *n_, const int32_t *nfft_, const int32_t *nser_,
             const double *kernel, const int32_t *nkernel_, const double *taper_, double *spec, const double *dt_,
             double *re, double *im, double *freq, double *work, double *df, double *bandwidth, int32_t *ierr) {
    const int32_t ldx = *ldx_, n = *n_, nfft = *nfft_, nser = *nser_, nkernel = *nkernel_;
    const double taper = *taper_, dt = *dt_;
    if (n < 1 || nfft < n || ldx < nfft)
        refuse("the sizes must satisfy ldx >= nfft >= n >= 1 (ldx " + std::to_string(ldx) + ", nfft " +
               std::to_string(nfft) + ", n " + std::to_string(n) + ")");
    if (nkernel < 1 || nkernel > nfft)
        refuse("the kernel's " + std::to_string(nkernel) + " weights must number 1 to nfft (" +
               std::to_string(nfft) + ")");
    if (nser < 1) refuse("no series");
    *ierr = 0;
    fft_factors f;
    // A length that cannot be transformed is reported through ierr, whatever the fault's code,
    // before any other output has been written.
    if (fft_factor(nfft, f) != 0) {
        *ierr = 1;
        return;
    }
    const int32_t nf = nfft / 2, nfreq = nf + 1;
    const long rows = nfreq + 1;
    // One-based, column-major access with nfreq + 1 rows to a column: nfft = 8 gives 5 frequencies
    // and 6 rows, the last row being kept for the integrated values.
    auto S = [&](int32_t k, int32_t i, int32_t j) -> double & {
        return spec[(k - 1) + (i - 1) * rows + static_cast<long>(j - 1) * rows * nser];
    };
    const double s = std::sqrt(static_cast<double>(nfft));
    const int32_t centred = 2, circular = 1;
    const double zero = 0;
    for (int32_t i = 1; i <= nser; ++i) {
        double *r = re + static_cast<long>(i - 1) * nfft, *m = im + static_cast<long>(i - 1) * nfft;
        // All nfft rows are copied although the series has n values, so rows n + 1 to nfft of x
        // must already hold the padding; hence the demand that ldx be at least nfft.
        movew8_(x + static_cast<long>(i - 1) * ldx, r, &nfft);
        if (taper > 0) spectaper8_(r, &n, &ldx, &taper);
        fillw8_(m, &zero, &nfft);
        // The transform rewrites the factor record: factor afresh each time.
        fft_factor(nfft, f);
        const int32_t isn = -1;
        fftmix8_(r, m, &nfft, &nfft, &nfft, &isn, &f.m, &f.kt, f.nfac);
        // Dividing both parts by the root of nfft makes the power below the squared modulus over
        // nfft, and gives the cross products of the pairs the same scale.
        for (int32_t k = 0; k < nfft; ++k) {
            r[k] /= s, m[k] /= s;
            work[k] = r[k] * r[k] + m[k] * m[k];
        }
        cvm8_(work, kernel, &nfft, &nkernel, &centred, &circular, freq);
        for (int32_t k = 1; k <= nfreq; ++k) S(k, i, i) = freq[k - 1];
    }
    for (int32_t i = 1; i < nser; ++i) {
        const double *ri = re + static_cast<long>(i - 1) * nfft, *mi = im + static_cast<long>(i - 1) * nfft;
        for (int32_t j = i + 1; j <= nser; ++j) {
            const double *rj = re + static_cast<long>(j - 1) * nfft, *mj = im + static_cast<long>(j - 1) * nfft;
            for (int32_t k = 0; k < nfft; ++k) work[k] = ri[k] * rj[k] + mi[k] * mj[k];
            cvm8_(work, kernel, &nfft, &nkernel, &centred, &circular, freq);
            for (int32_t k = 1; k <= nfreq; ++k) S(k, i, j) = freq[k - 1];
            // With the sum above as real part, this is the imaginary part of conj(Xi)·Xj; the
            // minus sign in atan2 below therefore yields the phase of series i less that of series
            // j.
            for (int32_t k = 0; k < nfft; ++k) work[k] = ri[k] * mj[k] - mi[k] * rj[k];
            cvm8_(work, kernel, &nfft, &nkernel, &centred, &circular, freq);
            for (int32_t k = 1; k <= nfreq; ++k) S(k, j, i) = freq[k - 1];
            for (int32_t k = 1; k <= nfreq; ++k) {
                // C and Q are read first because their cells are overwritten with coherency and
                // phase. For C = 3, Q = 4 and d = 100 the cells become 0.25 and about -0.927. A
                // zero spectrum gives 0 for both instead of 0/0.
                const double d = S(k, i, i) * S(k, j, j), C = S(k, i, j), Q = S(k, j, i);
                if (d == 0) {
                    S(k, i, j) = 0, S(k, j, i) = 0;
                } else {
                    S(k, i, j) = (C * C + Q * Q) / d;
                    S(k, j, i) = std::atan2(-Q, C);
                }
            }
        }
    }
    // Ordinate k sits at the Fourier frequency k/(nfft dt): for an odd
    // transform the last one falls short of the Nyquist frequency.
    const double scale = 1 / (nfft * dt);
    for (int32_t i = 1; i < nser; ++i)
        for (int32_t j = i + 1; j <= nser; ++j) {
            double acc = 0;
            bool na = false;
            for (int32_t k = 1; k <= nfreq; ++k) {
                const double c = S(k, i, j);
                // At a coherency of 1 the logarithm below has no finite value, so one such
                // ordinate, or a missing one, makes the whole integral missing.
                if (ts_missing(c) || !(c < 1)) {
                    na = true;
                    break;
                }
                acc -= std::log(1 - c) * 2 * scale;
            }
            if (na) ts_set_missing(S(rows, i, j));
            else S(rows, i, j) = acc;
        }
    // Replaces the division by nfft with one by n: for n = 100 and nfft = 128 it adds about 1.07
    // dB.
    const double corr = 10 * std::log10(static_cast<double>(nfft) / n);
    for (int32_t i = 1; i <= nser; ++i)
        for (int32_t k = 1; k <= nfreq; ++k) {
            double &v = S(k, i, i);
            if (v != 0 && !ts_missing(v)) v = 10 * std::log10(dt * v) + corr;
            else ts_set_missing(v);
        }
    double step = 0;
    for (int32_t k = 1; k <= nfreq; ++k, step += 1.0) freq[k - 1] = step * scale;
    // Offsets are counted from the middle weight, and the 1/12 is the variance of a band one
    // frequency step wide. Weights 0.25, 0.5, 0.25 give s2 = 0.375 and b = 0.5833, so without
    // taper or padding df is 5.33 and the bandwidth 0.764 steps.
    const int32_t c = (nkernel + 1) / 2;
    double s2 = 0, b = 0;
    for (int32_t t = 1; t <= nkernel; ++t) {
        const double js = t - c;
        s2 += kernel[t - 1] * kernel[t - 1];
        b += kernel[t - 1] * (js * js + 1.0 / 12);
    }
    const double u2 = 1 - taper * 5 * 2 * 0.125, u4 = 1 - taper * 93 * 2 * 0.0078125;
    *df = 2 / (u4 * s2 / (u2 * u2)) * n / nfft;
    *bandwidth = std::sqrt(b) * scale;
}

double dfloor_(const double *x) { return std::floor(*x); }

void phscont8_(double *ph, const int32_t *n) {
    const double T = 6.2831854820251465;
    for (int32_t k = 1; k < *n; ++k) {
        if (ts_missing(ph[k - 1]) || ts_missing(ph[k])) continue;
        // The floor counts the whole turns that bring ph[k] to within half a turn of its
        // predecessor, which is already adjusted, so turns accumulate. After 3.0, a value of -3.0
        // gives 1.455, one turn, and becomes 3.283. Beyond a missing value the run starts afresh.
        const double shift = (ph[k - 1] - ph[k]) / T + 0.5;
        ph[k] += T * dfloor_(&shift);
    }
}

void spcout8_(const double *spec3, const int32_t *nfreq_, const int32_t *nser_, double *spec, double *coh,
              double *phase, double *integ) {
    const int32_t nfreq = *nfreq_, nser = *nser_;
    const long rows = nfreq + 1;
    auto S = [&](int32_t k, int32_t i, int32_t j) {
        return spec3[(k - 1) + (i - 1) * rows + static_cast<long>(j - 1) * rows * nser];
    };
    long p = 0;
    // Pairs are numbered by column of the upper triangle: for three series (1,2), (1,3), (2,3)
    // become p = 0, 1, 2.
    for (int32_t j = 2; j <= nser; ++j)
        for (int32_t i = 1; i < j; ++i, ++p) {
            integ[p] = S(nfreq + 1, i, j);
            double *cp = coh + p * nfreq, *pp = phase + p * nfreq;
            for (int32_t k = 1; k <= nfreq; ++k) cp[k - 1] = S(k, i, j), pp[k - 1] = S(k, j, i);
            phscont8_(pp, &nfreq);
        }
    for (int32_t i = 1; i <= nser; ++i)
        for (int32_t k = 1; k <= nfreq; ++k) spec[(k - 1) + static_cast<long>(i - 1) * nfreq] = S(k, i, i);
}

}  // extern "C"
