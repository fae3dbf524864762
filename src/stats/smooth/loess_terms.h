// Loess terms of additive models: one term smoothed over the distinct
// points of its loess variables through the loess engine, with the term's
// constant, linear and further parametric part taken off (lo0_ from S, the
// term smoother of the loess backfit).
#pragma once
#ifndef KELB_IN_STATS_SMOOTH
#error "stats/smooth/loess_terms.h is private to src/stats/smooth/: include stats/smooth/smooth.h"
#endif

#include <S.h>

#include <cstdint>

// The views of one loess term.  The term's columns are n by nvar (leading
// dimension n): the first d are the loess variables, the rest further
// parametric columns.  The persistent pieces must outlive the sweeps of
// one backfit: later sweeps refit on the tree and vertex influence stored
// in iv/v at set-up.
struct loess_term {
    const double *x = nullptr;
    long n = 0;
    int d = 0, nvar = 0, degree = 1;
    int32_t nvmax = 0;
    double span = 0.5;
    const int32_t *match = nullptr;
    long ndist = 0;
    // Persistent: distinct points (ndist by d), summed weights (ndist + 1),
    // root weights and their reciprocals (ndist each), the weighted design
    // of the distinct points (ndist by nvar + 1) with its rank, pivot and
    // auxiliary vector (nvar + 1 each).
    double *points = nullptr, *wsum = nullptr, *root = nullptr, *unroot = nullptr, *design = nullptr;
    int32_t *rank = nullptr, *pivot = nullptr;
    double *qraux = nullptr;
    int32_t *iv = nullptr, liv = 0, lv = 0;
    double *v = nullptr;
    // Scratch: 4 (ndist + 1) + 2 (nvar + 1) doubles.
    double *scratch = nullptr;

    // Doubles of the persistent pieces other than rank and pivot, and of
    // the scratch.
    static long persistent_doubles(long ndist, int d, int nvar) {
        return ndist * d + (ndist + 1) + 2 * ndist + ndist * (nvar + 1) + (nvar + 1);
    }
    static long scratch_doubles(long ndist, int nvar) { return 4 * (ndist + 1) + 2 * (nvar + 1); }
};

// Smooths y (n) with weights w (n) over the term.  setup <= 1 sets the
// term up (weights, design, loess tree; setup == 1 also stores the vertex
// influence so that later calls with setup >= 2 can refit) and returns the
// degrees of freedom of the nonlinear part in *df and the variance factors
// per observation in var (n); later calls refit and leave both.  smooth (n)
// receives the term's nonlinear part per observation, coef (nvar + 1) the
// coefficients of the removed part (set-up only).
void loess_term_smooth(const loess_term &t, int setup, const double *y, const double *w, double *df,
                       double *smooth, double *var, double *coef);

// Checks the term's sizes and match numbers against n; an S error names
// the term.
void loess_term_check(const loess_term &t, long term, evaluator_record *ev);

extern "C" {
// The term smoother by reference: lo0_'s first eleven arguments, the
// set-up flag, the four outputs, the persistent pieces, the term's loess
// work spaces, and a work area of 4 (ndist + 1) + 2 (nvar + 1) doubles that
// it cuts into the operator diagonal, the fitted values and the mean
// responses on the distinct points and lo2_'s scratch.
S_EXPORT void lo1_(const double *x, const double *y, const double *w, const int32_t *n,
                   const int32_t *d, const int32_t *nvar, const int32_t *nvmax, const double *span,
                   const int32_t *degree, const int32_t *match, const int32_t *ndist,
                   const int32_t *setup, double *df, double *smooth, double *var, double *coef,
                   double *points, double *wsum, double *root, double *unroot, double *design,
                   int32_t *rank, int32_t *pivot, double *qraux, int32_t *iv, const int32_t *liv,
                   const int32_t *lv, double *v, double *work);
// lo1_ with its work cut: diag, fit and means (ndist + 1 each) and a
// scratch of ndist + 1 + 2 (nvar + 1) doubles.
S_EXPORT void lo2_(const double *x, const double *y, const double *w, const int32_t *n,
                   const int32_t *d, const int32_t *nvar, const int32_t *nvmax, const double *span,
                   const int32_t *degree, const int32_t *match, const int32_t *ndist,
                   const int32_t *setup, double *df, double *smooth, double *var, double *coef,
                   double *points, double *wsum, double *root, double *unroot, double *design,
                   int32_t *rank, int32_t *pivot, double *qraux, int32_t *iv, const int32_t *liv,
                   const int32_t *lv, double *v, double *diag, double *fit, double *means,
                   double *scratch);
// One loess term on its own, always set up: its columns x (n by nvar), y,
// w, the term's sizes, span and degree, match and ndist; out: the degrees
// of freedom of the nonlinear part, the smooth and variance factors per
// observation, the coefficients of the removed part; the loess pools; a
// work area of ndist (d + nvar + 8) + 4 nvar + 8 doubles.
S_EXPORT void lo0_(const double *x, const double *y, const double *w, const int32_t *n, const int32_t *d,
                   const int32_t *nvar, const int32_t *nvmax, const double *span, const int32_t *degree,
                   const int32_t *match, const int32_t *ndist, double *df, double *smooth, double *var,
                   double *coef, int32_t *iv, const int32_t *liv, const int32_t *lv, double *v, double *work);
}
