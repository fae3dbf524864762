// The classic statistics library: what the rest of the engine sees of
// src/stats/classic/.  The old-S command protocol the classic commands share
// with the graphics commands, the single-precision vector kernels, order
// statistics, the interpolating spline and the distances that the graphics,
// smoothing, clustering and time-series code call directly.  The record
// that keeps the commands' interned names is the folder's types header,
// classic_state.h.
#pragma once

#include <S.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct engine_record;

// ---- The old-S command protocol of the classic commands (command_args.cc)
// What the classic statistics commands share of the old-S command
// protocol: the clean-up calls, arguments looked up by name, abbreviation
// or position, the check for arguments nobody took, strings of the
// argument directory, and the command's error line.
// One call of an old-S command.  open() answers the clean-up calls (1:
// print "Error in " and the name of the last regular call; 2: nothing) and
// returns false for them; for a regular call it keeps the name for the
// command's messages and empties the output line.
struct command_call {
    int32_t args = 0;                 // the argument directory
    int32_t name = 0;                 // string index of the command's name
    std::vector<int32_t> formals;     // string indices of the formal names

    bool open(const int32_t *argdir, int32_t &saved_name, std::initializer_list<const char *> names);
    // The entry of formal k (from 0), or 0 when absent, given empty or NULL.
    // partial: also a unique abbreviation, else the first unnamed argument.
    int32_t find(int k, bool partial = true);
    // The command's error line ("Error in " name ": " text); returns 3.
    int32_t fail(const std::string &text) const;
    // 0 when every argument was taken or given empty, else the error's 3.
    int32_t check_leftovers() const;
};

// The first element of a character entry (coerced, missing values refused)
// as its string index.
int32_t first_string(int32_t *entry);
// The position (from 1) of the string with this index among names by the
// rule of match_: exact, else the one entry it is a prefix of; -1 otherwise.
int32_t match_name(int32_t name, std::initializer_list<const char *> table);
// A string index for a C string.
int32_t old_s_string(const char *text);
// The values of a vector entry.
float *single_values(int32_t entry);
int32_t *integer_values(int32_t entry);
// A vector argument converted in place to mode (missing values refused);
// its number of values.
int32_t coerced_vector(int32_t entry, int32_t mode);
int32_t entry_length(int32_t entry);
// Appends entry to the result directory under name and returns it; a full
// directory is replaced by a larger copy, so result is updated.
int32_t add_component(int32_t &result, int32_t &count, int32_t entry, const char *name);

// ---- Single-precision vector kernels (vector_kernels.cc)
// The single-precision vector kernels of the classic statistics library:
// dot products, sums, mean and variance, matrix products, ranges, scaling
// into the unit interval and in-place transposition.  The graphics,
// smoothing and time-series code call them directly; S code reaches them
// with .Fortran.  Every argument is passed by address; the kernels that
// yield one number return it (a REAL function of compiled code).
extern "C" {
S_EXPORT float dot_(const float *s0, const float *x, const int32_t *incx, const int32_t *n,
                    const float *y, const int32_t *incy);
S_EXPORT float dotv_(const float *x, const int32_t *n, const float *y);
S_EXPORT float sum_(const float *x, const int32_t *n);
S_EXPORT float sumxy_(const float *x, const float *y, const int32_t *n);
S_EXPORT float mean_(const float *x, const int32_t *n);
S_EXPORT float var_(const float *x, const int32_t *n);
S_EXPORT void matp_(const float *x, const int32_t *nrx, const int32_t *ldx, const int32_t *ncx,
                    const float *y, const int32_t *ldy, const int32_t *ncy, float *z,
                    const int32_t *ldz);
S_EXPORT void matpt_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncx,
                     const float *y, const int32_t *ldy, const int32_t *ncy, float *z,
                     const int32_t *ldz);
S_EXPORT void zrange_(const float *x, const int32_t *n, float *lo, float *hi,
                      const int32_t *fresh);
S_EXPORT void rangev_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void rangec_(const float *x, const int32_t *n, float *lo, float *hi);
S_EXPORT void rangem_(const float *x, const int32_t *n, const int32_t *ldx, const int32_t *ncol,
                      float *lo, float *hi);
S_EXPORT void uscale_(const float *x, const int32_t *n, float *y);
S_EXPORT void tranr_(float *a, const int32_t *m, const int32_t *n, const int32_t *mn,
                     int32_t *move, const int32_t *iwrk, int32_t *iok);
S_EXPORT void transr_(float *x, int32_t *nrow, int32_t *ncol);
}

// ---- Order statistics (order_statistics.cc)
// Order statistics of the classic statistics library: sample quantiles of
// sorted data, the normal quantile by a rational approximation, the median
// of unsorted data, and trimmed means and variances with fractional
// trimming.  Single precision unless a name ends in 8; every argument by
// address.
extern "C" {
S_EXPORT void qantle_(const float *x, const int32_t *n, float *q, const float *p,
                      const int32_t *np);
S_EXPORT float qnorms_(const float *p);
S_EXPORT float xmedu_(float *x, const int32_t *n);
S_EXPORT float trmean_(const float *x, const int32_t *n, const float *alpha);
S_EXPORT double trmean8_(const double *x, const int32_t *n, const double *alpha);
S_EXPORT double trmnu8_(double *x, const int32_t *n, const double *trim);
S_EXPORT float trvar_(const float *x, const int32_t *n, const float *alpha);
S_EXPORT float trvaru_(float *x, const int32_t *n, const float *trim);
}

// ---- The interpolating cubic spline (spline.cc)
// The interpolating cubic spline: the old-S command behind spline, the
// solver of the tridiagonal (cyclic for periodic data) system for the
// second derivatives with its curve produced in one backward sweep, and
// the times of a regular series that a single argument is spread over.
extern "C" {
S_EXPORT int32_t zsplin_(int32_t *argdir);
S_EXPORT void spline_(const float *x, const float *y, const int32_t *m, float *d, float *e,
                      const float *boundary, const int32_t *periodic, const float *xmin,
                      const float *xmax, const int32_t *nint, float *xout, float *yout,
                      int32_t *nmax);
S_EXPORT void tsvecz_(float *t, const float *start, const float *end, const float *frequency,
                      const int32_t *n);
}

// ---- Distances between the rows of a matrix (distances.cc)
// Distances between the rows of a matrix, packed as the strict lower
// triangle by columns: the old-S command behind dist, the worker and its
// four metrics.  Single precision; every argument by address.
extern "C" {
using distance_metric = float (*)(const float *x, const int32_t *incx, const float *y,
                                  const int32_t *incy, const int32_t *p);
S_EXPORT int32_t zdist_(int32_t *argdir);
S_EXPORT void distan_(const float *x, const int32_t *n, const int32_t *p, float *d,
                      distance_metric metric);
S_EXPORT float diseuc_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float dismax_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float disman_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
S_EXPORT float disbin_(const float *x, const int32_t *incx, const float *y, const int32_t *incy,
                       const int32_t *p);
}

// ---- State: the folder's record of one engine (classic_state.h)
// Frees the engine's record of this folder (null leaves it alone).
void drop_classic_state(engine_record &engine);
