// The column operations of the eigenvalue iterations, where they spend their
// time: plane rotations, the double-shift reflections (one at a time and in
// runs), scaled additions and column combinations.  Each is built for
// AVX-512, for AVX2 and for the plain x86-64 set.
// Every element goes through the same operations in the same order as the
// one-by-one loops they replace (no multiply-add is fused, no sum is split),
// so the results are equal to the bit on every processor.
#pragma once
#ifndef KELB_IN_NUMERICAL_LINEAR_ALGEBRA
#error "numerical/linear_algebra/eigen_kernels.h is private to src/numerical/linear_algebra/: include numerical/linear_algebra/linear_algebra.h"
#endif

namespace eigen_kernels {

// For k < n, with y0 the old y[k]: y[k] = s x[k] + c y0; x[k] = c x[k] - s y0.
void rotate(double *x, double *y, long n, double c, double s);

// The double-shift reflection applied to the rows of two or three columns
// (c null: two), for k < n: p = x a[k] + y b[k] (+ zz c[k]); c[k] -= p r;
// a[k] -= p; b[k] -= p q.
void reflect(double *a, double *b, double *c, long n, double x, double y, double zz, double q, double r);

// Rotations t = cnt - 1 down to 0, the t-th on the columns t (x) and t + 1
// (y), ld apart, of n rows with c[t] and s[t], as rotate does them one by
// one; each element is loaded and stored once per piece of the run.
void rotate_run(double *z, long ld, long n, const double *c, const double *s, long cnt);

// One reflection of a double-shift sweep, as the sweep computes it.
struct Reflection {
    double x, y, zz;  // the row part's weights; the column part takes p from them
    double q, r;      // the column part's weights; the row part takes p from them
};

// A run of cnt reflections of one sweep, the t-th on the rows (or columns) t,
// t + 1 and t + 2 of a block, each on three but the last one, which is on
// two unless last_three.  Every element takes the run's operations in the
// order of the run, as when the reflections are applied one by one.
//
// The row part on nc columns of ld apart, from the block's first row h:
// p = h[t] + q h[t + 1] (+ r h[t + 2]; h[t + 2] -= p zz); h[t] -= p x;
// h[t + 1] -= p y.
void reflect_rows(double *h, long ld, long nc, const Reflection *run, long cnt, bool last_three);
// The column part on n rows of the columns ld apart from h, as reflect does.
void reflect_columns(double *h, long ld, long n, const Reflection *run, long cnt, bool last_three);

// y[k] -= a x[k] and y[k] += a x[k], for k < n.
void subtract_scaled(double *y, const double *x, long n, double a);
void add_scaled(double *y, const double *x, long n, double a);

// y[k] = (((y[k] + a[0] x0[k]) + a[1] x1[k]) + a[2] x2[k]) + a[3] x3[k], for k < n.
void add_scaled4(double *y, const double *x0, const double *x1, const double *x2, const double *x3, long n,
                 const double *a);

// m[k] = (m[k] - f e[k]) - g d[k], for k < n.
void rank_two(double *m, const double *e, const double *d, long n, double f, double g);

// g[j] += u[k] z[k + j ld] for k < n, each sum taken in the order of k, for
// j < nc.
void dots(const double *u, const double *z, long ld, long n, long nc, double *g);

// out[i] = sum over k < kn of z[i + k ld] h[k] (each sum taken in the order
// of k, from 0), for i < n.
void combine(const double *z, long ld, const double *h, long kn, double *out, long n);

}  // namespace eigen_kernels
