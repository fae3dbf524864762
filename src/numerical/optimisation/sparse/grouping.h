// Column grouping of a sparse matrix for difference Jacobians: columns of
// one group share no row, so one evaluation estimates a whole group.
// 1-based arrays; logical mark vectors hold -1 (true) or 0 (false).
#pragma once
#ifndef KELB_IN_NUMERICAL_OPTIMISATION
#error "numerical/optimisation/sparse/grouping.h is private to src/numerical/optimisation/: include numerical/optimisation/optimisation.h"
#endif

#include <cstdint>

#include "S.h"

extern "C" {
// On success row holds the rows column by column under colptr, and col the columns row by row
// under rowptr, without duplicates. status is 1 then, 0 for bad sizes or liw below max(m, 6n), and
// -k if pair k is out of range.
S_EXPORT void dsm_(const int32_t *m, const int32_t *n, const int32_t *pairs, int32_t *row,
                   int32_t *col, int32_t *group, int32_t *ngroups, int32_t *lbound,
                   int32_t *status, int32_t *rowptr, int32_t *colptr, int32_t *iw,
                   const int32_t *liw, int32_t *mark);
// colptr needs n + 1 entries; the order of rows within a column is not kept.
S_EXPORT void s7rtdt_(const int32_t *n, const int32_t *cnt, int32_t *row, int32_t *col,
                      int32_t *colptr, int32_t *iw);
// rowptr needs m + 1 entries and iw needs m.
S_EXPORT void s7etr_(const int32_t *m, const int32_t *n, const int32_t *row,
                     const int32_t *colptr, int32_t *col, int32_t *rowptr, int32_t *iw);
// Expects both the column and the row lists; degrees lie in 0..n-1.
S_EXPORT void d7egr_(const int32_t *n, const int32_t *row, const int32_t *colptr,
                     const int32_t *col, const int32_t *rowptr, int32_t *degree, int32_t *iw,
                     int32_t *mark);
// head needs n entries; on return seq(k) is the column in place k.
S_EXPORT void m7slo_(const int32_t *n, const int32_t *row, const int32_t *colptr,
                     const int32_t *col, const int32_t *rowptr, const int32_t *degree,
                     int32_t *seq, int32_t *clique, int32_t *head, int32_t *prev, int32_t *next,
                     int32_t *iw, int32_t *mark);
S_EXPORT void i7do_(const int32_t *m, const int32_t *n, const int32_t *row,
                    const int32_t *colptr, const int32_t *col, const int32_t *rowptr,
                    const int32_t *degree, int32_t *seq, int32_t *clique, int32_t *head,
                    int32_t *prev, int32_t *next, int32_t *iw, int32_t *mark);
// seq must be a permutation of 1..n.
S_EXPORT void m7seq_(const int32_t *n, const int32_t *row, const int32_t *colptr,
                     const int32_t *col, const int32_t *rowptr, const int32_t *seq,
                     int32_t *group, int32_t *ngroups, int32_t *iw, int32_t *mark);
// Values must lie in 0..vmax, and first needs vmax + 1 entries.
S_EXPORT void n7msrt_(const int32_t *n, const int32_t *vmax, const int32_t *val,
                      const int32_t *dir, int32_t *out, int32_t *first, int32_t *link);
}
