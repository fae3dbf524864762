// The tree table shared by the growing and the descent routines: the check
// that a table handed back from S is a well-formed preorder tree, the hard
// descent of one observation and the error exit of the tree routines.
#pragma once
#ifndef KELB_IN_STATS_TREES
#error "stats/trees/tree_table.h is private to src/stats/trees/: include stats/trees/tree.h"
#endif

#include <cstdint>
#include <string>

// Raises the S error with this message.
[[noreturn]] void tree_error(const std::string &message);

// Raises "corrupt tree" unless the nrow rows form one binary tree in
// preorder rooted at node 1, children of k numbered 2k and 2k+1, with
// split_var within 0..nvar, no split below node 2^30 - 1 and every split
// row carrying labels (a numeric one "<" and its cut).
void check_tree_table(const int32_t *node_number, const int32_t *split_var, char **left_label,
                      char **right_label, const int32_t *levels, long nrow, long nvar);

// The classic indexed heapsort on 1-based arrays: index(1..n) becomes the
// permutation that puts value ascending (not stable; a missing value sorts
// after every number).
void indexx(long n, const double *value, long *index);

// The bits of the Gray code of step g: bit k = bit k of g xor g/2, for
// k = 0 .. nbits-1.
void grayrep(uint64_t g, long nbits, signed char *bit);

// The character that names level v (1..32) in a factor split label.
inline char level_char(long v) { return static_cast<char>(static_cast<unsigned char>(96 + v)); }

// Whether label (":" and level characters, or the letters alone) holds
// level v; codes outside 1..32 and missing codes are in no label.
bool label_has_level(const char *label, double code);

// The numeric cut written in a "<c" label.
double label_cut(const char *label);

// The 0-based row reached from row 0 by the observation whose predictor j
// is value(j) (0-based j), in a table that passed check_tree_table; a
// missing numeric value goes left, a factor level in neither label stops.
template <class Value>
long descend_table(const int32_t *node_number, const int32_t *split_var, char **left_label,
                   char **right_label, const int32_t *levels, long nrow, Value value);

long right_child_row(const int32_t *node_number, long nrow, long row);

template <class Value>
long descend_table(const int32_t *node_number, const int32_t *split_var, char **left_label,
                   char **right_label, const int32_t *levels, long nrow, Value value) {
    long row = 0;
    for (;;) {
        const long j = split_var[row];
        if (j < 0) return -1;
        if (j == 0) return row;
        const double v = value(j - 1);
        bool left;
        if (levels[j - 1] == 0) {
            left = !(v >= label_cut(left_label[row]));
        } else if (label_has_level(left_label[row], v)) {
            left = true;
        } else if (label_has_level(right_label[row], v)) {
            left = false;
        } else {
            return row;
        }
        row = left ? row + 1 : right_child_row(node_number, nrow, row);
    }
}
