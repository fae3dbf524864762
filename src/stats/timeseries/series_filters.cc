// Small filters and scans of regular series called from S: the recursive
// filter, local peaks, complex demodulation with its centring, low-pass
// filter and polar form, the common span free of missing values, and the
// two-sided tabular CUSUM.
#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/missing_values.h"

#include <S.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

KELB_ARG_SIGNATURES(ts_series_filter_signatures) = {
    {"recfil8", "x:dbl[n] f:dbl[nf] init:dbl[nf] n:int[1] nf:int[1] y:dbl[n]"},
    {"peaks", "x:dbl[nrow*ncol] h:int[1] strict:lgl[1] nrow:int[1] ncol:int[1] out:dbl[nrow*ncol]"},
    {"demod18", "x:dbl[n] n:int[1] freq:dbl[1] cutoff:dbl[1] nfilt:int[1] w:dbl[nfilt] re:dbl[n] im:dbl[n]"},
    {"detrnd8", "x:dbl[n] n:int[1] itrend:int[1]"},
    {"demod8", "x:dbl[n] n:int[1] freq:dbl[1] re:dbl[n] im:dbl[n]"},
    {"lopass8", "x:dbl[n] n:int[1] cutoff:dbl[1] h:int[1] w:dbl[2*h+1]"},
    {"polar8", "re:dbl[n] im:dbl[n] n:int[1]"},
    {"tsmiss8", "x:dbl[n*s] n:int[1] s:int[1] first:int[1] len:int[1] ier:int[1]"},
    {"cusum",
     "z:dbl[n] n:int[1] k:dbl[1] h:dbl[1] hl:dbl[1] fir:int[1] head:dbl[1] reset:int[1] ihi:int[n] ilo:int[n] "
     "shi:dbl[n] slo:dbl[n]"},
};

// The text is handed to encs00_ first, because prtfil_ receives nothing but the unit. Its length
// goes twice, by pointer and as a trailing value, as Fortran-style character arguments require.
void print_line(const char *text) {
    const auto length = static_cast<int32_t>(std::strlen(text));
    const int32_t no_quote = 0, unit = 2;
    encs00_(text, &length, &no_quote, std::strlen(text));
    prtfil_(&unit);
}

}  // namespace

extern "C" {

// Positions from 1 up are outputs already computed; position 0 and below come from init, which
// runs backwards in time. Position 0 is init[0], the value just before the series, and position -1
// is init[1].
S_EXPORT double filterval8_(const int32_t *i, const double *y, const double *init) {
    return *i >= 1 ? y[*i - 1] : init[-*i];
}

S_EXPORT void recfil8_(const double *x, const double *f, const double *init, const int32_t *n_, const int32_t *nf_,
                       double *y) {
    const int32_t n = *n_, nf = *nf_;
    // The start-up pass covers positions 1..nf whatever n is.
    if (n < nf)
        rtl_abort(("Error: recfil8: the series (" + std::to_string(n) + " values) is shorter than the filter (" +
                   std::to_string(nf) + ")")
                      .c_str());
    // The first nf outputs reach back before the series. With nf = 2, output 1 uses init[0] and
    // init[1], and output 2 uses y[0] and init[0]. The outputs must be computed in ascending
    // order, as later ones feed on earlier ones.
    for (int32_t i = 1; i <= nf; ++i) {
        double acc = 0;
        for (int32_t k = 1; k <= nf; ++k) {
            const int32_t j = i - k;
            acc += f[k - 1] * filterval8_(&j, y, init);
        }
        y[i - 1] = acc + x[i - 1];
    }
    // From here on every lag falls inside y, so the start-up lookup is no longer needed.
    for (int32_t i = nf + 1; i <= n; ++i) {
        double acc = 0;
        for (int32_t k = 1; k <= nf; ++k) acc += f[k - 1] * y[i - k - 1];
        y[i - 1] = acc + x[i - 1];
    }
}

// A value is a peak when it is the largest of the 2h + 1 values centred
// on it; the first and last h values of a column are none.  A comparison
// with a missing value on either side is false and so never disqualifies:
// a missing value inside the rows is a peak, and so is a value whose other
// neighbours it exceeds.  Only the peaks are marked (1.0).
S_EXPORT void peaks_(const double *x, const int32_t *h_, const int32_t *strict, const int32_t *nrow_,
                     const int32_t *ncol_, double *out) {
    // A negative h counts as 0, and then no neighbour is compared and every value is a peak.
    const long h = std::max(*h_, 0), nrow = *nrow_, ncol = *ncol_;
    // Strictness decides ties. In {1, 3, 3, 1} with h = 1, both threes are peaks when ties are
    // allowed and neither is when strict.
    const bool strictly = (*strict & 1) != 0;
    for (long c = 0; c < ncol; ++c) {
        const double *col = x + c * nrow;
        double *mark = out + c * nrow;
        for (long i = h; i + h < nrow; ++i) {
            const double v = col[i];
            bool peak = true;
            for (long j = i - h; j <= i + h && peak; ++j)
                if (j != i && (strictly ? v <= col[j] : v < col[j])) peak = false;
            // Other entries of out keep what the caller put there, so it should arrive filled with
            // zeros.
            if (peak) mark[i] = 1.0;
        }
    }
}

// With itrend below 1 only the mean is removed; otherwise a least-squares line is. The series is
// changed in place.
S_EXPORT void detrnd8_(double *x, const int32_t *n_, const int32_t *itrend) {
    const int32_t n = *n_;
    if (n <= 0) return;
    double m = 0;
    for (int32_t t = 0; t < n; ++t) m += x[t];
    m /= n;
    for (int32_t t = 0; t < n; ++t) x[t] -= m;
    if (*itrend < 1) return;
    // c is the mean of the times 1..n and d the sum of their squared distances from it: for n = 5,
    // c = 3 and d = 120 / 12 = 10. The product is formed in double because n cubed would overflow
    // 32 bits. For n = 1, d is 0 and the slope stays 0.
    const double c = (n + 1) / 2.0, d = (static_cast<double>(n) * n * n - n) / 12;
    double b = 0;
    if (d != 0) {
        for (int32_t t = 1; t <= n; ++t) b += (t - c) * x[t - 1];
        b /= d;
    }
    for (int32_t t = 1; t <= n; ++t) x[t - 1] -= (t - c) * b;
}

// Multiplying by 2 exp(-i freq t), with t from 0, moves the component at freq down to frequency
// zero, where a low-pass filter can keep it. The factor 2 preserves its amplitude: A cos(freq t)
// gives a real part of A plus a term at twice the frequency.
S_EXPORT void demod8_(const double *x, const int32_t *n, const double *freq, double *re, double *im) {
    double counter = 0;
    for (int32_t t = 0; t < *n; ++t, counter += 1) {
        const double angle = counter * *freq;
        // An angle too large, or NaN, is treated as zero, giving cosine 1 and sine 0.
        const bool usable = std::fabs(angle) < 9.223372036854775808e18;  // 2^63
        re[t] = 2 * x[t] * (usable ? std::cos(angle) : 1.0);
        im[t] = -2 * x[t] * (usable ? std::sin(angle) : 0.0);
    }
}

S_EXPORT void lopass8_(double *x, const int32_t *n_, const double *cutoff_, const int32_t *h_, double *w) {
    const int32_t n = *n_, h = *h_;
    // A series of exactly 2h values is accepted: no position has a full window, and the whole
    // series ends up missing.
    if (h < 0 || n < 2 * h)
        rtl_abort(("Error: lopass8: a filter of half-length " + std::to_string(h) + " needs at least " +
                   std::to_string(2L * h) + " values, not " + std::to_string(n))
                      .c_str());
    const double pi = 3.1415927410125732, two_pi = 6.2831854820251465, cutoff = *cutoff_;
    const double a = cutoff / pi;
    double sum = a;
    // w(h + 1 + k) holds weight k while the filter runs; w(h + 1) the centre.
    double *wk = w + h;
    // Each weight is the ideal low-pass weight, sin(k cutoff) / (k pi), tapered by a second sine
    // ratio that falls towards zero at the ends of the filter.
    for (int32_t k = 1; k <= h; ++k) {
        const double u = k * cutoff, v = k * two_pi / (2 * h + 1);
        wk[k] = a * (std::sin(u) / u) * (std::sin(v) / v);
        sum += 2 * wk[k];
    }
    // Dividing by the sum of the centre and both sides makes the weights add to 1, so a constant
    // series passes unchanged.
    const double w0 = a / sum;
    for (int32_t k = 1; k <= h; ++k) wk[k] /= sum;
    // The filter runs in place. The result for position t + h is stored h places early, at t,
    // which later windows no longer read.
    for (int32_t t = 1; t <= n - 2 * h; ++t) {
        double y = w0 * x[t + h - 1];
        for (int32_t k = 1; k <= h; ++k) y += wk[k] * (x[t + h + k - 1] + x[t + h - k - 1]);
        x[t - 1] = y;
    }
    // The results move back to their centres from the last to the first, so none is overwritten
    // before it is moved. With n = 7 and h = 2, results in x[0..2] go to x[2..4], and two values
    // at either end become missing.
    for (int32_t t = n - 2 * h; t >= 1; --t) x[t + h - 1] = x[t - 1];
    for (int32_t t = 0; t < h; ++t) ts_set_missing(x[t]), ts_set_missing(x[n - 1 - t]);
    wk[0] = w0;
    for (int32_t k = 1; k <= h; ++k) wk[-k] = wk[k];
}

// The real part becomes the amplitude and the imaginary part the phase in radians. If either is
// missing, both become so; a pair of zeros stays as it is.
S_EXPORT void polar8_(double *re, double *im, const int32_t *n) {
    for (int32_t t = 0; t < *n; ++t) {
        if (ts_missing(re[t]) || ts_missing(im[t])) {
            ts_set_missing(re[t]), ts_set_missing(im[t]);
        } else if (re[t] != 0 || im[t] != 0) {
            // The amplitude waits in r because the phase still needs the old real part.
            const double r = std::sqrt(re[t] * re[t] + im[t] * im[t]);
            im[t] = std::atan2(im[t], re[t]);
            re[t] = r;
        }
    }
}

S_EXPORT void demod18_(double *x, const int32_t *n, const double *freq, const double *cutoff, const int32_t *nfilt,
                       double *w, double *re, double *im) {
    // An even nfilt gives the same filter as the odd number below it: 7 and 8 both give h = 3 and
    // fill seven weights.
    const int32_t h = (*nfilt - 1) / 2, mean_only = 0;
    // The mean has to go first, or demodulation would shift it to freq, where it could leak into
    // the result. This alters the caller's x.
    detrnd8_(x, n, &mean_only);
    demod8_(x, n, freq, re, im);
    lopass8_(re, n, cutoff, &h, w);
    lopass8_(im, n, cutoff, &h, w);
    polar8_(re, im, n);
}

S_EXPORT void tsmiss8_(const double *x, const int32_t *n_, const int32_t *s_, int32_t *first_, int32_t *len_,
                       int32_t *ier) {
    const long n = *n_, s = *s_;
    long first = 1, last = n, len = n;
    *ier = 0;
    for (long j = 0; j < s; ++j) {
        const double *col = x + j * n;
        // The search starts from the span the previous columns left, so the span can only shrink.
        // If column one has values at 2..6 and column two at 1..4, the result is first = 2 and a
        // length of 3.
        long f = first, l = last, seen = 0;
        while (seen < len && ts_missing(col[f - 1])) ++f, ++seen;
        if (seen == len) {
            *ier = 1, *first_ = static_cast<int32_t>(first), *len_ = 0;
            print_line("no nonmissing values in time series");
            return;
        }
        while (ts_missing(col[l - 1])) --l;
        // The backward scan just above needs no lower bound, because the forward scan has already
        // found a value present at f.
        first = f, last = l, len = last - first + 1;
    }
    *first_ = static_cast<int32_t>(first);
    // The check waits for the final span, since a later column can move an end onto a gap in an
    // earlier one. If column one lacks position 3 and column two starts there, the outcome is ier
    // = 2 with a length of 0.
    for (long j = 0; j < s; ++j)
        for (long i = first; i < first + len; ++i)
            if (ts_missing(x[j * n + i - 1])) {
                *ier = 2, *len_ = 0;
                print_line("missing values in midst of time series");
                return;
            }
    *len_ = static_cast<int32_t>(len);
}

// Two one-sided sums are kept, both as non-negative numbers, with k as the allowance per step. The
// lower one is negated before it is compared with hl, so hl is given as a negative limit: with hl
// = -4, slo = 4.5 signals. The arrays ihi and ilo hold the 1-based position of a signal and 0
// elsewhere.
S_EXPORT void cusum_(const double *z, const int32_t *n_, const double *k_, const double *h_, const double *hl_,
                     const int32_t *fir, const double *head_, const int32_t *reset, int32_t *ihi, int32_t *ilo,
                     double *shi, double *slo) {
    const int32_t n = *n_;
    const double k = *k_, h = *h_, hl = *hl_, head = *head_;
    std::fill(ihi, ihi + n, 0), std::fill(ilo, ilo + n, 0);
    std::fill(shi, shi + n, 0.0), std::fill(slo, slo + n, 0.0);
    if (n < 1) return;
    shi[0] = std::max(0.0, z[0] - k);
    slo[0] = std::max(0.0, -z[0] - k);
    if (shi[0] >= h) ihi[0] = 1;
    if (-slo[0] <= hl) ilo[0] = 1;
    for (int32_t t = 2; t <= n; ++t) {
        const double zt = z[t - 1];
        double s;
        // The value right after position reset starts from zero, and this takes precedence over
        // the head start. Otherwise, with fir set, a signal at the previous value restarts the sum
        // from head. With k = 0.5, h = 4, head = 2, a previous sum of 4.5 and z = 1, the new sum
        // is 2.5; without fir it is 5.
        if (t - 1 == *reset) s = zt - k;
        else if (*fir == 1 && shi[t - 2] >= h) s = zt - k + head;
        else s = zt - k + shi[t - 2];
        shi[t - 1] = std::max(0.0, s);
        if (shi[t - 1] >= h) ihi[t - 1] = t;
        if (t - 1 == *reset) s = -(zt + k);
        else if (*fir == 1 && -slo[t - 2] <= hl) s = head - (zt + k);
        else s = slo[t - 2] - (zt + k);
        slo[t - 1] = std::max(0.0, s);
        if (-slo[t - 1] <= hl) ilo[t - 1] = t;
    }
}

}  // extern "C"
