// Singleton's quicksort with a median-of-three dividing value, carrying a
// companion array along on request.  The smaller part of each division is
// sorted first, so at most log2(n) segments wait: 64 places serve every
// length an int can hold.
#include <utility>

#include "numerical/linear_algebra/linear_algebra.h"

namespace {

struct sorter {
    double *dx, *dy;  // 0-based here
    bool carry;
    void move(long to, long from) {
        dx[to] = dx[from];
        if (carry) dy[to] = dy[from];
    }
    void exchange(long a, long b) {
        std::swap(dx[a], dx[b]);
        if (carry) std::swap(dy[a], dy[b]);
    }
    // Puts the value at a in place of ij's while t (ij's old value, with
    // its companion) goes to a; returns the new dividing value.
    double rotate(long a, long ij, double t, double ty) {
        move(ij, a);
        dx[a] = t;
        if (carry) dy[a] = ty;
        return dx[ij];
    }
    void sort(long n);
};

void sorter::sort(long n) {
    const double r = 0.4140625;
    long stack_lo[64], stack_hi[64];
    int depth = 0;
    long i = 0, j = n - 1;
    for (;;) {
        if (j - i >= 1) {
            long k = i, ij = i + static_cast<long>(static_cast<double>(j - i) * r);
            double t = dx[ij];
            if (!(dx[i] <= t)) t = rotate(i, ij, t, carry ? dy[ij] : 0);
            long l = j;
            if (!(dx[j] >= t)) {
                t = rotate(j, ij, t, carry ? dy[ij] : 0);
                if (!(dx[i] <= t)) t = rotate(i, ij, t, carry ? dy[ij] : 0);
            }
            for (;;) {
                do l--; while (l > i && dx[l] > t);
                do k++; while (k < j && dx[k] < t);
                if (k > l) break;
                exchange(k, l);
            }
            if (l - i > j - k) {
                stack_lo[depth] = i, stack_hi[depth] = l, depth++;
                i = k;
            } else {
                stack_lo[depth] = k, stack_hi[depth] = j, depth++;
                j = l;
            }
            continue;
        }
        if (depth == 0) return;
        depth--;
        i = stack_lo[depth];
        j = stack_hi[depth];
    }
}

}  // namespace

extern "C" void dsort_(double *dx, double *dy, const int *n, const int *kflag) {
    const long N = *n;
    const bool decreasing = *kflag <= 0;
    if (N <= 0) return;
    if (decreasing)
        for (long i = 0; i < N; i++) dx[i] = -dx[i];
    sorter s{dx, dy, *kflag == 2 || *kflag == -2};
    if (N > 1) s.sort(N);
    if (decreasing)
        for (long i = 0; i < N; i++) dx[i] = -dx[i];
}
