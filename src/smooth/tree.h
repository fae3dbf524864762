// Classification and regression trees: growing by recursive partitioning
// (grow, allsplits) and dropping observations down a grown tree (predict,
// S_zupred1, S_zupred2) with the node deviances of new data (S_zudev1..3).
#pragma once

#include <S.h>

#include <cstdint>

extern "C" {
// nrow is passed without const here, unlike in predict and prune, so give it a variable of its own
// and not a shared constant.
S_EXPORT void grow(const double *x, const double *y, const double *w, const int32_t *levels,
                   const int32_t *which, const int32_t *nobs, const int32_t *nvar, int32_t *node_number,
                   int32_t *split_var, char **left_label, char **right_label, int32_t *node_count,
                   double *node_dev, double *fitted, double *class_prob, const int32_t *min_node_size,
                   const int32_t *min_child_size, const double *min_dev_fraction, int32_t *nrow,
                   int32_t *leaf_row);
S_EXPORT void predict(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                      const int32_t *levels, const int32_t *node_number, const int32_t *node_count,
                      const int32_t *nrow, const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row);
// unused1 holds the place that node_count has in S_zupred2, which keeps the two argument lists
// aligned up to nvar.
S_EXPORT void S_zupred1(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                        const int32_t *levels, const int32_t *node_number, const int32_t *unused1,
                        const int32_t *nnode, const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row);
// membership is single precision, unlike the double arrays of the other routines here, so it needs
// float storage.
S_EXPORT void S_zupred2(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                        const int32_t *levels, const int32_t *node_number, const int32_t *node_count,
                        const int32_t *nnode, const int32_t *nobs, const int32_t *nvar, float *membership);
// The three S_zudev routines share their outputs (parent, node_dev, leaf_dev) and differ in the
// response: integer y with integer fits and a loss array here, integer y with probabilities in
// S_zudev2, real y with real fits in S_zudev3.
S_EXPORT void S_zudev1(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
                       double *leaf_dev, const int32_t *y, const int32_t *nobs, const int32_t *fitted,
                       const int32_t *leaf_row, const double *w, const int32_t *nclass, const double *loss);
S_EXPORT void S_zudev2(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
                       double *leaf_dev, const int32_t *y, const int32_t *nobs, const double *prob,
                       const int32_t *leaf_row, const double *w);
S_EXPORT void S_zudev3(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
                       double *leaf_dev, const double *y, const int32_t *nobs, const double *fitted,
                       const int32_t *leaf_row, const double *w);
}

extern "C" {
// Works in place: split_var, fitted and extent describe the pruned tree on return, so pass copies
// if the grown tree is still needed. Every extent must be 1 on entry. Deviances are added to
// newdev, so zero it first unless a running total is wanted. With ncv and nnew positive, cv_k is
// overwritten by midpoints, newdev and size then answer for those instead of for the subtrees, and
// ncv comes back one smaller.
S_EXPORT void prune(const int32_t *node_number, const int32_t *node_count, int32_t *split_var, double *fitted,
                    const double *node_dev, const double *ynew, const int32_t *nnew, const int32_t *nclass,
                    const int32_t *where_new, double *cv_k, int32_t *ncv, int32_t *snipped, double *dev,
                    double *newdev, double *kseq, int32_t *size, int32_t *extent, const int32_t *nrow,
                    int32_t *ntree, const int32_t *method);
}
