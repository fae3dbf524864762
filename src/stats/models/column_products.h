// Row-wise products of the columns of two blocks (the interaction columns
// of a model matrix), with the near-zero dropping and sum-to-zero steps,
// and the two rearrangements of a sparse design given as a fixed number of
// (index, value) cells per row.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/column_products.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>
#include <vector>

// Product flags of column_products.
inline constexpr int PRODUCT_DROP_ZERO = 4;  // drop columns near zero in every row
inline constexpr int PRODUCT_SUM_ZERO = 2;   // differences from the group's last kept column

// Multiplies the q columns of piece into the p columns of block (rows each,
// column-major); block has room for p * q columns.  The previous columns
// vary slowest.  Labels are joined when labels is given.  Returns the count
// kept in p.
void column_products(double *block, const double *piece, long *p, long q, long rows,
                     std::vector<std::string> *labels, const std::vector<std::string> &piece_labels,
                     int flags);

extern "C" {

S_EXPORT s_object *S_ColumnProds(s_object *left, s_object *right, s_object *flags);
S_EXPORT void S_Zcol(int32_t *nrow, int32_t *ncol, int32_t *nnz, int32_t *counts, int32_t *rows,
                     double *values, int32_t *columns, double *cells, int32_t *offsets);
S_EXPORT void S_Zrow(int32_t *nrow, int32_t *ncol, int32_t *nnz, int32_t *integers, double *values,
                     int32_t *cell_integers, double *cells, int32_t *offsets);
S_EXPORT void Zcol(int32_t nrow, int32_t ncol, int32_t nnz, int32_t *counts, int32_t *rows, double *values,
                   const int32_t *columns, const double *cells, int32_t *offsets);
S_EXPORT void Zrow(int32_t nrow, int32_t ncol, int32_t nnz, int32_t *integers, double *values,
                   const int32_t *cell_integers, const double *cells, int32_t *offsets);

}  // extern "C"
