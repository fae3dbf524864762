// Dissimilarities of the cluster analyses: the packed pair index, the
// mixed-kind and numeric dissimilarities with coded missing values, and the
// double-precision distance kernels with missing values as NA.  Every
// argument by address; indices inside are 64-bit.
#pragma once
#ifndef KELB_IN_STATS_CLUSTER
#error "stats/cluster/dissimilarity.h is private to src/stats/cluster/: include stats/cluster/cluster.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
S_EXPORT int32_t meet_(const int32_t *l, const int32_t *j);
S_EXPORT void daisy_(const int32_t *n, const int32_t *p, const double *x, const double *misval,
                     const int32_t *misflag, const char *datakind, const char *vartype,
                     const int32_t *metric, double *diss, size_t datakind_len, size_t vartype_len);
S_EXPORT void dysta_(const int32_t *n, const int32_t *p, const double *x, double *diss,
                     const int32_t *metric, const int32_t *misflag, const double *misval,
                     int32_t *halt);
S_EXPORT void dysta3_(const int32_t *n, const int32_t *p, const double *x, double *diss,
                      const int32_t *metric, const int32_t *misflag, const double *misval,
                      int32_t *halt);
S_EXPORT void dysta4_(const int32_t *n, const int32_t *p, const double *x, double *diss,
                      const int32_t *metric, const int32_t *misflag, const double *misval,
                      int32_t *halt);
S_EXPORT void dysta2_(const int32_t *m, const int32_t *p, const int32_t *sel, const double *x,
                      const int32_t *n, double *diss, const int32_t *metric,
                      const int32_t *misflag, const double *misval, int32_t *halt);
using ddist_kernel = double (*)(const double *x, const int32_t *incx, const double *y,
                                const int32_t *incy, const int32_t *m);
S_EXPORT double ddiseuc_(const double *x, const int32_t *incx, const double *y,
                         const int32_t *incy, const int32_t *m);
S_EXPORT double ddisman_(const double *x, const int32_t *incx, const double *y,
                         const int32_t *incy, const int32_t *m);
S_EXPORT double ddismax_(const double *x, const int32_t *incx, const double *y,
                         const int32_t *incy, const int32_t *m);
S_EXPORT double ddisbin_(const double *x, const int32_t *incx, const double *y,
                         const int32_t *incy, const int32_t *m);
S_EXPORT void ddistan_(const double *x, const int32_t *n, const int32_t *p, double *diss,
                       ddist_kernel kernel);
S_EXPORT void ddistca_(const double *x, const int32_t *n, const int32_t *p, double *diss,
                       const int32_t *method);
// Between the meet layout (to) and the column-wise layout of dist objects
// (from), both ways: to = 1 writes meet from cols, otherwise cols from meet.
S_EXPORT void meetcols_(const int32_t *n, double *meet, double *cols, const int32_t *to);
}

namespace cluster {

// Position (from 0) of the pair (i, j), objects from 1, in the meet layout:
// element 0 is the object with itself, then (2,1), (3,1), (3,2), (4,1) ...
inline int64_t meet_offset(int64_t i, int64_t j) {
    if (i == j) return 0;
    int64_t a = i > j ? i : j, b = i > j ? j : i;
    return (a - 1) * (a - 2) / 2 + b;
}

// Position (from 0) of the pair (i, j), i != j, in the column-wise layout
// (d(1,2), d(1,3) ... d(1,n), d(2,3) ...).
inline int64_t column_offset(int64_t n, int64_t i, int64_t j) {
    int64_t a = i < j ? i : j, b = i < j ? j : i;
    return (a - 1) * n - a * (a + 1) / 2 + b - 1;
}

// Reads a meet-layout vector as d(i, j).
struct meet_view {
    const double *d;
    double operator()(int64_t i, int64_t j) const { return d[meet_offset(i, j)]; }
};

// Reads a column-wise vector of n objects as d(i, j); d(i, i) = 0.
struct column_view {
    const double *d;
    int64_t n;
    double operator()(int64_t i, int64_t j) const { return i == j ? 0.0 : d[column_offset(n, i, j)]; }
};

// The largest of 0 and the count values of d.
double largest_dissimilarity(const double *d, int64_t count);

// The 32-bit float nearest 1.1, the factor of every "larger than any
// dissimilarity" start value.
constexpr double single_1_1 = static_cast<double>(1.1f);

}  // namespace cluster
