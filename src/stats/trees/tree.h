// Classification and regression trees: growing by recursive partitioning
// (grow, allsplits), dropping observations down a grown tree (predict,
// S_zupred1, S_zupred2) with the node deviances of new data (S_zudev1..3),
// pruning and shrinking (prune, S_zuprune2, shrink), split labels and the
// drawing (prlab, post).  The face of src/stats/trees/: the one header other
// folders include; tree_table.h is the folder's own.
#pragma once

#include <S.h>

#include <cstdint>

// ---- Growing: the tree by recursive partitioning, and the candidate splits
extern "C" {
S_EXPORT void grow(const double *x, const double *y, const double *w, const int32_t *levels,
                   const int32_t *which, const int32_t *nobs, const int32_t *nvar, int32_t *node_number,
                   int32_t *split_var, char **left_label, char **right_label, int32_t *node_count,
                   double *node_dev, double *fitted, double *class_prob, const int32_t *min_node_size,
                   const int32_t *min_child_size, const double *min_dev_fraction, int32_t *nrow,
                   int32_t *leaf_row);
// Every admissible split of the node given by which on one predictor, with
// its deviance improvement; ncand holds the room of the outputs on entry
// and the number of candidates on return.
S_EXPORT void allsplits(const double *x, const double *y, const double *w, const int32_t *nlevels,
                        const int32_t *nclass, const int32_t *which, const int32_t *nobs, char **left_label,
                        char **right_label, double *improvement, double *cut, int32_t *left_count,
                        int32_t *ncand, const int32_t *min_child_size);
// ---- Descent: observations down a grown tree, and the deviances of new data
S_EXPORT void predict(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                      const int32_t *levels, const int32_t *node_number, const int32_t *node_count,
                      const int32_t *nrow, const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row);
S_EXPORT void S_zupred1(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                        const int32_t *levels, const int32_t *node_number, const int32_t *unused1,
                        const int32_t *nnode, const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row);
S_EXPORT void S_zupred2(const double *x, const int32_t *split_var, char **left_label, char **right_label,
                        const int32_t *levels, const int32_t *node_number, const int32_t *node_count,
                        const int32_t *nnode, const int32_t *nobs, const int32_t *nvar, float *membership);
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

// ---- Pruning and shrinking: cost-complexity sequences, snipping, shrunken fits
extern "C" {
S_EXPORT void prune(const int32_t *node_number, const int32_t *node_count, int32_t *split_var, double *fitted,
                    const double *node_dev, const double *ynew, const int32_t *nnew, const int32_t *nclass,
                    const int32_t *where_new, double *cv_k, int32_t *ncv, int32_t *snipped, double *dev,
                    double *newdev, double *kseq, int32_t *size, int32_t *extent, const int32_t *nrow,
                    int32_t *ntree, const int32_t *method);
S_EXPORT void S_zuprune2(int32_t *nrow, const int32_t *node_number, int32_t *leaf, const double *node_dev,
                         const double *leaf_dev, const double *new_node_dev, const double *new_leaf_dev,
                         int32_t *in_tree, const int32_t *order, double *g, int32_t *leaves, double *subtree_dev,
                         double *kseq, int32_t *snipped, int32_t *size, double *dev, double *newdev);
S_EXPORT void shrink(const int32_t *node_number, const int32_t *split_var, const double *node_dev,
                     const int32_t *nrow, const int32_t *nclass, const double *kappa, const int32_t *nkappa,
                     double *q, double *out, double *fitted, const double *ynew, const int32_t *where_new,
                     const int32_t *nnew, double *effective_size, double *newdev);
}

// ---- Lists: the index vectors of a subset
// The index vectors of a list kept where a logical vector is true,
// renumbered 1, 2, ... across the list; emptied vectors dropped.
extern "C" S_EXPORT s_object *S_assign_sub(s_object *unused, s_object *args);

// ---- Labels and drawing
// Split labels with level names, and the PostScript drawing of a tree.
// prlab takes, past the table, the number of predictors and of level names,
// so that no split index or level letter reads outside them.
extern "C" {
S_EXPORT void prlab(char **out, char **left_label, char **right_label, char **level_names,
                    const int32_t *split_var, const int32_t *nlevels, const int32_t *nrow, const int32_t *nvar,
                    const int32_t *nnames);
S_EXPORT void post(const int32_t *split_var, char **left_label, char **right_label, char **centre, char **lower,
                   const void *unused, const int32_t *nrow, char **title, char **file, const double *font_size,
                   double *xpos, double *ypos);
}
