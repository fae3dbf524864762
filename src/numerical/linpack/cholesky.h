// The Cholesky factor A = R'R (R^H R for a Hermitian A) by columns: the one
// kernel of the engine's unpivoted Cholesky routines, on full storage
// (dpofa_ and its twins, dpofa1_), on packed storage (dppfa_ and its twins)
// and on the optimisers' packed lower triangle L = R' (dl7srt_).  The
// pivoted dchdc_ family works by outer products instead, in another order
// of arithmetic, and stays apart in cholesky.cc.
#pragma once

#include <cmath>
#include <type_traits>

#include "numerical/linpack/blas_calls.h"

namespace linpack {

// The upper triangle of a column-major array: element (i, j), i <= j, from 1.
template <typename T>
struct full_triangle {
    T *a;
    int ld;
    T &operator()(int i, int j) const { return at(a, ld, i, j); }
    T *column(int j) const { return &at(a, ld, 1, j); }
};

// An upper triangle packed by columns, (i, j) at ap(i + j(j - 1)/2): also a
// lower triangle packed by rows, with i and j exchanged.
template <typename T>
struct packed_triangle {
    T *ap;
    T &operator()(int i, int j) const { return ap[i - 1 + static_cast<long>(j) * (j - 1) / 2]; }
    T *column(int j) const { return &(*this)(1, j); }
};

// The inner product through the BLAS entry points (zdotc_ conjugates the
// first vector), as the LINPACK routines take it.
struct blas_dot {
    template <typename T>
    T operator()(int n, T *x, T *y) const {
        return dot(n, x, y);
    }
};

// Columns first..n of R from those of A, columns 1..first-1 of R being
// given:
//   R(k, j) = (A(k, j) - R(1..k-1, k)^H R(1..k-1, j)) / R(k, k),  k < j,
// then diagonal(j, s) with the reduced diagonal s = Re A(j, j) - sum
// |R(k, j)|^2 stores R(j, j) and returns false to stop at column j.  a is
// read and r written; they may be the same array.  Returns the column at
// which the factor stopped, or 0.
template <typename In, typename Out, typename Dot, typename Diagonal>
int cholesky_columns(int first, int n, const In &a, const Out &r, Dot inner, Diagonal diagonal) {
    using T = std::remove_reference_t<decltype(r(1, 1))>;
    using R = typename real_of<T>::type;
    for (int j = first; j <= n; j++) {
        R s = 0;
        for (int k = 1; k <= j - 1; k++) {
            T t = a(k, j) - inner(k - 1, r.column(k), r.column(j));
            t = quot(t, r(k, k));
            r(k, j) = t;
            s += re(conj(t) * t);
        }
        if (!diagonal(j, re(a(j, j)) - s)) return j;
    }
    return 0;
}

// The LINPACK diagonal step: R(j, j) = sqrt(s), or a stop, R(j, j) left as
// it was, when s is not positive or a complex diagonal element is not real.
template <typename Out>
auto linpack_diagonal(const Out &r) {
    return [r](int j, auto s) {
        if (s <= 0 || has_imag(r(j, j))) return false;
        r(j, j) = std::sqrt(s);
        return true;
    };
}

}  // namespace linpack
