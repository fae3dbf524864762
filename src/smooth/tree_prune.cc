// Cost-complexity pruning of a grown tree: the sequence of subtrees made by
// snipping the weakest link, with the deviance of new data for each and the
// lookup of complexity values that cross-validation uses.
#include <cmath>
#include <limits>
#include <vector>

#include "ffi/arg_signatures.h"
#include "smooth/tree.h"
#include "smooth/tree_table.h"

KELB_ARG_SIGNATURES(smooth_tree_prune_signatures) = {
    {"prune", "node_number:int[nrow] node_count:int[nrow] split_var:int[nrow] fitted:dbl[nrow] "
              "node_dev:dbl[nrow] ynew:dbl[nnew] nnew:int nclass:int where_new:int[nnew] cv_k:dbl[ncv] "
              "ncv:int snipped:int[nrow] dev:dbl[nrow] newdev:dbl[nrow+ncv] kseq:dbl[nrow] size:int[nrow+ncv] "
              "extent:int[nrow] nrow:int ntree:int[1] method:int"},
};

namespace {

// Works directly on the caller's arrays. cursor and the best_ fields belong to a single walk:
// cursor, best_row and best_g must be reset before the next one.
struct pruner {
    const int32_t *node_number, *node_count;
    int32_t *split_var, *extent;
    double *fitted;
    const double *node_dev;
    long nrow, nclass;
    bool any_split; // method 1: every split row may be snipped
    long cursor = 0, best_row = -1, best_leaves = 0;
    double best_g = std::numeric_limits<double>::max();

    struct subtree {
        double dev;
        long leaves;
    };

    // Reads the preorder table recursively: a split row is followed by its whole left subtree,
    // then its right one. Returns the summed deviance and number of leaves below the row, and on
    // the way back up records the weakest link.
    subtree walk() {
        const long row = cursor;
        if (row >= nrow) tree_error("corrupt tree");
        // A snipped row's extent covers its former subtree: extent 3 at row 1 moves the cursor to
        // row 4, past the dead rows.
        cursor += extent[row];
        if (split_var[row] == 0) return {node_dev[row], 1};
        const long left_row = cursor;
        const subtree l = walk();
        const long right_row = cursor;
        const subtree r = walk();
        const subtree s{l.dev + r.dev, l.leaves + r.leaves};
        if (any_split || (split_var[left_row] == 0 && split_var[right_row] == 0)) {
            // The deviance gained per leaf given up: a row of deviance 10 over two leaves of 3 and
            // 4 gives (10 - 7) / 1 = 3. A split has at least two leaves, so the divisor is never
            // zero.
            const double g = (node_dev[row] - s.dev) / static_cast<double>(s.leaves - 1);
            if (g < best_g) {
                best_g = std::max(g, 0.0);
                best_row = row;
                best_leaves = s.leaves;
            }
        }
        return s;
    }

    // The snipped row takes its whole former subtree as extent, and every
    // row of it the snipped row's fit.
    void snip(long row) {
        split_var[row] = 0;
        long end = row + 1;
        // With the children of node k numbered 2k and 2k + 1, descendants of node 2 (4, 5, ...)
        // exceed 3 and the scan stops at its sibling 3. The root needs its own case because its
        // child 2 does not exceed 1 + 1.
        if (row == 0) end = nrow;
        else
            while (end < nrow && node_number[end] > node_number[row] + 1) end++;
        extent[row] = static_cast<int32_t>(end - row);
        const long width = nclass ? nclass : 1;
        // New observations keep pointing at their old rows, so those rows must carry the new
        // leaf's fit for new_deviance to be right.
        for (long r = row + 1; r < end; r++)
            for (long k = 0; k < width; k++) fitted[r * width + k] = fitted[row * width + k];
    }

    double new_deviance(const double *y, const int32_t *where, long n) const {
        double d = 0;
        for (long i = 0; i < n; i++) {
            const long r = where[i] - 1;
            if (nclass == 0) {
                d += (y[i] - fitted[r]) * (y[i] - fitted[r]);
            } else {
                // Fits lie row by row and class codes start at 1: with 3 classes, r = 2 and class
                // 2 read fitted[7].
                double p = fitted[r * nclass + static_cast<long>(y[i]) - 1];
                // A zero probability would make the logarithm infinite; a node of 5 observations
                // uses 1 / 50 instead.
                if (p == 0) p = 1 / (10.0 * node_count[r]);
                d -= 2 * std::log(p);
            }
        }
        return d;
    }
};

} // namespace

extern "C" {

void prune(const int32_t *node_number, const int32_t *node_count, int32_t *split_var, double *fitted,
           const double *node_dev, const double *ynew, const int32_t *nnew, const int32_t *nclass,
           const int32_t *where_new, double *cv_k, int32_t *ncv, int32_t *snipped, double *dev, double *newdev,
           double *kseq, int32_t *size, int32_t *extent, const int32_t *nrow, int32_t *ntree,
           const int32_t *method) {
    const long rows = *nrow, K = *nclass, n = *nnew;
    if (K < 0) tree_error("negative number of response classes");
    for (long r = 0; r < rows; r++) {
        if (std::isnan(node_dev[r])) tree_error("missing deviance in the tree");
        if (extent[r] != 1) tree_error("corrupt tree");
    }
    for (long i = 0; i < n; i++) {
        if (where_new[i] < 1 || where_new[i] > rows) tree_error("corrupt tree");
        // Written as a negated range so that a NaN is refused too.
        if (K && !(ynew[i] >= 1 && ynew[i] < K + 1)) tree_error("class code outside 1.." + std::to_string(K));
    }
    // The table must be a preorder tree; the factor labels are not read.
    std::vector<int32_t> no_levels(1, 0);
    std::vector<char *> labels(rows, const_cast<char *>("<0"));
    std::vector<int32_t> numeric_var(split_var, split_var + rows);
    // Every split is mapped to variable 1 of a copy, so the check needs just one variable.
    for (int32_t &v : numeric_var) v = v != 0;
    check_tree_table(node_number, numeric_var.data(), labels.data(), labels.data(), no_levels.data(), rows, 1);

    pruner p{node_number, node_count, split_var, extent, fitted, node_dev, rows, K, *method == 1};
    // A binary tree with 7 rows has 7 / 2 + 1 = 4 leaves.
    size[0] = static_cast<int32_t>(rows / 2 + 1);
    snipped[0] = 0;
    if (n) newdev[0] += p.new_deviance(ynew, where_new, n);
    long t = 0;
    // Each pass measures the current tree, then snips it, so dev[t] is stored before t moves on.
    // snip clears split_var[0] when it reaches the root, which ends the loop.
    while (split_var[0] != 0 && t + 1 < rows) {
        p.cursor = 0;
        p.best_row = -1;
        p.best_g = std::numeric_limits<double>::max();
        const pruner::subtree whole = p.walk();
        dev[t] = whole.dev;
        if (p.best_row < 0) break; // no weakest link (g not a number): the sequence ends
        t++;
        snipped[t] = static_cast<int32_t>(p.best_row + 1);
        // The snipped leaves become one: 4 leaves less a subtree of 2 leave 3.
        size[t] = static_cast<int32_t>(whole.leaves - p.best_leaves + 1);
        p.snip(p.best_row);
        if (n) newdev[t] += p.new_deviance(ynew, where_new, n);
    }
    // The loop stops before walking a tree that is just its root, so its deviance is filled in
    // here.
    if (split_var[0] == 0) dev[t] = node_dev[0];
    *ntree = static_cast<int32_t>(t + 1);
    // Sizes strictly fall, so the divisor is at least 1. kseq[0] is not written: it keeps the
    // caller's value, which the lookup below compares against.
    for (long s = 1; s <= t; s++) kseq[s] = (dev[s] - dev[s - 1]) / (size[s - 1] - size[s]);

    if (*ncv > 0 && n > 0) {
        const long m = *ncv - 1;
        // Geometric midpoint of neighbours: 1 and 4 give 2. Going upwards, cv_k[i + 1] is still
        // the original value when read.
        for (long i = 0; i < m; i++) cv_k[i] = std::sqrt(cv_k[i] * cv_k[i + 1]);
        // Copies are needed because the loop overwrites newdev and size while later lookups still
        // want the per-subtree values.
        const std::vector<double> tree_newdev(newdev, newdev + t + 1);
        const std::vector<int32_t> tree_size(size, size + t + 1);
        for (long i = 0; i < m; i++) {
            const double kappa = cv_k[i];
            long j = 0;
            if (kappa > kseq[0]) {
                j = t;
                // Finds the s with kseq[s] < kappa <= kseq[s + 1]: for kseq 0, 1, 3, a kappa of 2
                // picks subtree 1. Beyond the last value the smallest subtree, t, stands.
                for (long s = 0; s < t; s++)
                    if (kseq[s] < kappa && !(kseq[s + 1] < kappa)) {
                        j = s;
                        break;
                    }
            }
            newdev[i] = tree_newdev[j];
            size[i] = tree_size[j];
        }
        newdev[m] = tree_newdev[t];
        *ncv = static_cast<int32_t>(m);
    }
}
}
