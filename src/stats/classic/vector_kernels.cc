// The vector kernels and ranges.  Running sums are held in double and
// rounded to single once, on return; every sum runs from the first element
// to the last.
#include "stats/classic/classic.h"

#include <algorithm>
#include <cstring>

#include "ffi/ffi.h"

namespace {

constexpr int32_t single_mode = 3;

bool is_missing(const float *v) { return nnatst_(v, &single_mode) != 0; }

void check_count(int32_t n, const char *message) {
    if (n < 0) rtl_abort(message);
}

double plain_sum(const float *x, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; i++) s += x[i];
    return s;
}

// Element i sits at i times the stride, so a stride equal to the leading dimension walks along a
// row of a column-major matrix, as matp_ needs. A negative stride counts backwards from the
// pointer as given; the start isn't moved to the far end as in BLAS.
double dot_sum(const float *x, int32_t incx, int32_t n, const float *y, int32_t incy) {
    double s = 0;
    for (int32_t i = 0; i < n; i++)
        s += static_cast<double>(x[static_cast<long>(i) * incx]) * y[static_cast<long>(i) * incy];
    return s;
}

// ---- in-place transposition --------------------------------------------------

// Values move as bit patterns, so a NaN stays the NaN it was.
struct word_array {
    float *a;
    uint32_t get(long p) const {
        uint32_t w;
        std::memcpy(&w, a + p, sizeof w);
        return w;
    }
    void put(long p, uint32_t w) const { std::memcpy(a + p, &w, sizeof w); }
};

// The transposition by cycles: position p of the n by m result takes the
// value at f(p) = m p mod (mn - 1) of the m by n matrix.  move marks the
// positions below iwrk already moved (2) or fixed (1); longer positions are
// recognised by following their cycle, so a short mark array costs only time.
void transpose_cycles(word_array a, long m, long n, int32_t *move, long iwrk) {
    const long mn = m * n, k = mn - 1;
    // In the source, the value for result position p has row p / n and column p % n, so
    // subtracting k once per row gives the remainder without a division by k. For m = 2, n = 3, k
    // is 5 and the cycle runs 1, 2, 4, 3 and back to 1.
    auto f = [&](long p) { return m * p - k * (p / n); };
    // Positions 0 and mn - 1 never move, so both count as done from the start.
    long count = 2;
    std::fill(move, move + iwrk, 0);
    // Finds the interior positions that map to themselves, where ia (n - 1) = ib (m - 1). For m =
    // 3, n = 5, ia = 1 gives ib = 2 and p = 7, and f(7) = 21 - 14 = 7. They have to be counted
    // here, or count would never reach mn.
    for (long ia = 1; ia <= m - 2; ia++) {
        long ib = ia * (n - 1) / (m - 1);
        if (ia * (n - 1) != ib * (m - 1)) continue;
        count++;
        long p = ia * n + ib;
        if (p <= iwrk) move[p - 1] = 1;
    }
    // Since f(k - p) = k - f(p), each cycle through i is mirrored by one through kmi = k - i. The
    // two may be the same cycle, as for 2 by 3, or separate: 2 by 4 has 1, 2, 4 and its mirror 6,
    // 5, 3.
    long kmi = k - 1, max = mn, i = 1, i1 = 1, i2 = 0;
    bool rearrange = true;
    for (;;) {
        if (rearrange) {
            // One cycle (and, when it has one, its companion through kmi).
            uint32_t hold = a.get(i1);
            for (;;) {
                i2 = f(i1);
                if (i1 <= iwrk) move[i1 - 1] = 2;
                count++;
                // Reaching kmi before returning to i shows that the cycle is its own mirror.
                // Setting max to kmi records this, so no second pass is made for the companion.
                if (i2 == i || i2 >= kmi) {
                    if (max == kmi || i2 == i) break;
                    max = kmi;
                }
                a.put(i1, a.get(i2));
                i1 = i2;
            }
            // The first value was overwritten at the start of the cycle, so its held copy closes
            // it.
            a.put(i1, hold);
            if (count >= mn) return;
            // The cycle closed without meeting kmi, so the companion is still unmoved and the loop
            // runs once more from there.
            if (!(i2 == max || max == kmi)) {
                max = kmi;
                i1 = max;
                continue;
            }
        }
        // The search for the next cycle.
        max = k - i;
        // After this step max is the mirror of the previous i, so positions from max upwards have
        // already been dealt with.
        i++;
        kmi = k - i;
        if (i > max) rtl_abort("Error: Transposition error");
        rearrange = false;
        if (i <= iwrk) {
            rearrange = move[i - 1] < 1;
        } else {
            // Beyond the marks, i starts a new cycle only if following it leads back to i without
            // leaving the open range between i and max. Stepping outside means the cycle was moved
            // earlier. A fixed point gives j == i at once and is left alone, having been counted
            // already.
            long j = f(i);
            if (j > i && j < max) {
                while (j > i && j < max) j = f(j);
                rearrange = j == i;
            }
        }
        i1 = i;
    }
}

}  // namespace

float dot_(const float *s0, const float *x, const int32_t *incx, const int32_t *n, const float *y,
           const int32_t *incy) {
    // An empty product returns the start value unread through x or y, so matp_ with no inner
    // columns fills z with zeros.
    if (*n < 1) return *s0;
    return static_cast<float>(*s0 + dot_sum(x, *incx, *n, y, *incy));
}

float dotv_(const float *x, const int32_t *n, const float *y) {
    check_count(*n, "Error: dotv: number of items < 0");
    return static_cast<float>(dot_sum(x, 1, *n, y, 1));
}

float sum_(const float *x, const int32_t *n) {
    check_count(*n, "Error: sum: no. of items < 0");
    return static_cast<float>(plain_sum(x, *n));
}

float sumxy_(const float *x, const float *y, const int32_t *n) {
    check_count(*n, "Error: sumxy: no. of items < 0");
    return static_cast<float>(dot_sum(x, 1, *n, y, 1));
}

float mean_(const float *x, const int32_t *n) {
    check_count(*n, "Error: mean: Number of items < 0");
    return static_cast<float>(plain_sum(x, *n) / *n);  // n = 0: 0/0, a NaN
}

float var_(const float *x, const int32_t *n) {
    check_count(*n, "Error: var: no. of items < 0");
    if (*n < 2) return 0;
    // The mean stays in double for the second pass, so deviations aren't taken from a rounded
    // value. For 1, 2, 3, 4 it is 2.5, the squares sum to 5 and the result is 5 / 3.
    const double mean = plain_sum(x, *n) / *n;
    double ss = 0;
    for (int32_t i = 0; i < *n; i++) ss += (x[i] - mean) * (x[i] - mean);
    return static_cast<float>(ss / (*n - 1));
}

void matp_(const float *x, const int32_t *nrx, const int32_t *ldx, const int32_t *ncx,
           const float *y, const int32_t *ldy, const int32_t *ncy, float *z, const int32_t *ldz) {
    const float zero = 0;
    const int32_t one = 1;
    for (int32_t j = 0; j < *ncy; j++)
        for (int32_t i = 0; i < *nrx; i++)
            z[i + static_cast<long>(j) * *ldz] =
                dot_(&zero, x + i, ldx, ncx, y + static_cast<long>(j) * *ldy, &one);
}

// Forms the product of x transposed with y, so both operands are read down their columns at stride
// 1. n is the shared row count and z is ncx by ncy.
void matpt_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncx,
            const float *y, const int32_t *ldy, const int32_t *ncy, float *z, const int32_t *ldz) {
    for (int32_t j = 0; j < *ncy; j++)
        for (int32_t i = 0; i < *ncx; i++)
            z[i + static_cast<long>(j) * *ldz] =
                dotv_(x + static_cast<long>(i) * *ldx, n, y + static_cast<long>(j) * *ldy);
}

// lo and hi are both input and output: unless the low bit of fresh is set, the scan widens the
// range they already hold. With n below 1 they stay as they were.
void zrange_(const float *x, const int32_t *n, float *lo, float *hi, const int32_t *fresh) {
    if (*n < 1) return;
    if (*fresh & 1) *lo = *hi = x[0];
    for (int32_t i = 0; i < *n; i++) {
        if (*lo > x[i]) *lo = x[i];
        if (*hi < x[i]) *hi = x[i];
    }
}

void rangev_(const float *x, const int32_t *n, float *lo, float *hi) {
    const int32_t fresh = -1;
    zrange_(x, n, lo, hi, &fresh);
}

void rangec_(const float *x, const int32_t *n, float *lo, float *hi) {
    const int32_t fresh = 0;
    zrange_(x, n, lo, hi, &fresh);
}

void rangem_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncol, float *lo,
             float *hi) {
    for (int32_t j = 0; j < *ncol; j++) {
        // Only the first column restarts the range; the later ones extend it.
        const int32_t fresh = j == 0 ? -1 : 0;
        zrange_(x + static_cast<long>(j) * *ldx, n, lo, hi, &fresh);
    }
}

void uscale_(const float *x, const int32_t *n, float *y) {
    float lo, hi;
    narang_(x, n, &lo, &hi);
    const float d = hi - lo;
    // Written as a negation so that a NaN width takes this branch along with a zero one, and no
    // division by either follows. Otherwise a range of 2 to 6 sends 3 to 0.25.
    if (!(d > 0)) {
        std::fill(y, y + *n, 0.5f);
        return;
    }
    for (int32_t i = 0; i < *n; i++) {
        if (is_missing(&x[i])) {
            setna2_(&y[i], &single_mode);
            continue;
        }
        float t = (x[i] - lo) / d;
        if (t > 1) t = 1;
        if (t < 0) t = 0;
        y[i] = t;
    }
}

void tranr_(float *a, const int32_t *m, const int32_t *n, const int32_t *mn, int32_t *move,
            const int32_t *iwrk, int32_t *iok) {
    *iok = 0;
    // A single row or column is stored the same way as its transpose, so nothing has to move.
    if (*m < 2 || *n < 2) return;
    if (static_cast<long>(*mn) != static_cast<long>(*m) * *n || *iwrk < 1)
        rtl_abort("Error: bad input values");
    word_array w{a};
    // A square matrix needs only swaps across the diagonal, and move isn't touched.
    if (*m == *n) {
        for (long i = 0; i < *n - 1; i++)
            for (long j = i + 1; j < *n; j++) {
                uint32_t t = w.get(i + j * *n);
                w.put(i + j * *n, w.get(j + i * *n));
                w.put(j + i * *n, t);
            }
        return;
    }
    transpose_cycles(w, *m, *n, move, *iwrk);
}

void transr_(float *x, int32_t *nrow, int32_t *ncol) {
    // Marks for every position up to a bound: the cycle search then seldom
    // has to follow a chain.
    const long mn = static_cast<long>(*nrow) * *ncol;
    // The mark count is held between 100 and 4194304; a 2000 by 3000 matrix has 6000000 cells and
    // gets the upper bound, leaving the rest to cycle following.
    const int32_t marks = static_cast<int32_t>(std::clamp<long>(mn, 100, 1L << 22));
    const int32_t integer_mode = 2, one = 1;
    int32_t *move = item_address(jstkgt_(&marks, &integer_mode));
    const int32_t count = static_cast<int32_t>(mn);
    int32_t iok = 0;
    tranr_(x, nrow, ncol, &count, move, &marks, &iok);
    jstkrl_(&one);
    std::swap(*nrow, *ncol);
}
