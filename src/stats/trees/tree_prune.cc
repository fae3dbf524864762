// Cost-complexity pruning of a grown tree: the sequence of subtrees made by
// snipping the weakest link, with the deviance of new data for each and the
// lookup of complexity values that cross-validation uses (prune); the same
// sequence for a tree given by node numbers and node deviances
// (S_zuprune2); fitted values shrunken towards their parents' (shrink).
#include <cmath>
#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "ffi/ffi_types.h"
#include "stats/trees/tree.h"
#include "stats/trees/tree_table.h"

// A row of fitted values holds max(K, 1) doubles: K + 1/(K + 1) in integer
// arithmetic.  shrink's new-data deviance is per row with one parameter and
// per parameter with more: 2/(m + 1) is 1 for m = 1 and 0 above.
KELB_ARG_SIGNATURES(smooth_tree_prune_signatures) = {
    {"prune", "node_number:int[nrow] node_count:int[nrow] split_var:int[nrow] "
              "fitted:dbl[nrow*(nclass+1/(nclass+1))] "
              "node_dev:dbl[nrow] ynew:dbl[nnew] nnew:int nclass:int where_new:int[nnew] cv_k:dbl[ncv] "
              "ncv:int snipped:int[nrow] dev:dbl[nrow] newdev:dbl[nrow+ncv] kseq:dbl[nrow] size:int[nrow+ncv] "
              "extent:int[nrow] nrow:int ntree:int[1] method:int"},
    {"shrink", "node_number:int[nrow] split_var:int[nrow] node_dev:dbl[nrow] nrow:int nclass:int "
               "kappa:dbl[nkappa] nkappa:int q:dbl[nrow] out:dbl[nrow] fitted:dbl[nrow*(nclass+1/(nclass+1))] "
               "ynew:dbl[nnew] where_new:int[nnew] nnew:int effective_size:dbl[nkappa] "
               "newdev:dbl[nrow*(2/(nkappa+1))+nkappa*(1-2/(nkappa+1))]"},
    {"S_zuprune2", "nrow:int node_number:int[nrow] leaf:int[nrow] node_dev:dbl[nrow] leaf_dev:dbl[nrow] "
                   "new_node_dev:dbl[nrow] new_leaf_dev:dbl[nrow] in_tree:int[nrow] order:int[nrow] g:dbl[nrow] "
                   "leaves:int[nrow] subtree_dev:dbl[nrow] kseq:dbl[nrow] snipped:int[nrow] size:int[nrow] "
                   "dev:dbl[nrow] newdev:dbl[nrow]"},
};

namespace {

// Prunes a preorder table in place: walk finds the split with the smallest deviance rise per leaf
// removed, snip turns that row into a leaf, and new_deviance then reads the overwritten fits.
// cursor, best_row and best_g must be reset before a walk from the root.
struct pruner {
    const int32_t *node_number, *node_count;
    // extent[r] is how many rows the walk moves past at row r: 1 for an unsnipped row, the size of
    // the former subtree for a snipped one.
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

    // Consumes one subtree in preorder from cursor and returns its summed leaf deviance and leaf
    // count. The left call leaves cursor at the right child, so no row lookup is needed.
    subtree walk() {
        const long row = cursor;
        if (row >= nrow) tree_error("corrupt tree");
        cursor += extent[row];
        if (split_var[row] == 0) return {node_dev[row], 1};
        const long left_row = cursor;
        const subtree l = walk();
        const long right_row = cursor;
        const subtree r = walk();
        const subtree s{l.dev + r.dev, l.leaves + r.leaves};
        // Without any_split a row competes only when both children are leaves; s.leaves is then 2
        // and g is the plain rise in deviance.
        if (any_split || (split_var[left_row] == 0 && split_var[right_row] == 0)) {
            // With node deviance 20, leaf deviances summing to 14 and 3 leaves, g is 6 / 2 = 3. A
            // split has at least two leaves, so the divisor is never 0.
            const double g = (node_dev[row] - s.dev) / static_cast<double>(s.leaves - 1);
            // A g that is not a number fails this test and is never chosen. A negative g is stored
            // as 0, so a later zero does not displace it but a later negative one does.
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
        // Descendants of node k > 1 are numbered above k + 1, while the row after its subtree is k
        // + 1 or smaller: under node 4, rows 8 and 9 are passed and 5 stops the scan. The root's
        // left child is 2 = k + 1, so its end is set directly.
        if (row == 0) end = nrow;
        else
            while (end < nrow && node_number[end] > node_number[row] + 1) end++;
        extent[row] = static_cast<int32_t>(end - row);
        const long width = nclass ? nclass : 1;
        // Observations keep the row they were first sent to, so copying the fit down lets
        // new_deviance score the smaller tree without sending them down again.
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
                double p = fitted[r * nclass + static_cast<long>(y[i]) - 1];
                // A zero probability would make the loss infinite. A row with 20 observations uses
                // 1 / 200 instead, which adds about 10.6.
                if (p == 0) p = 1 / (10.0 * node_count[r]);
                d -= 2 * std::log(p);
            }
        }
        return d;
    }
};

} // namespace

extern "C" {

// Alternates walk and snip until the root is a leaf; entry t of the output columns describes the
// tree after t snips. split_var, fitted and extent are overwritten on the way, and newdev is added
// to, so its values on entry count.
void prune(const int32_t *node_number, const int32_t *node_count, int32_t *split_var, double *fitted,
           const double *node_dev, const double *ynew, const int32_t *nnew, const int32_t *nclass,
           const int32_t *where_new, double *cv_k, int32_t *ncv, int32_t *snipped, double *dev, double *newdev,
           double *kseq, int32_t *size, int32_t *extent, const int32_t *nrow, int32_t *ntree,
           const int32_t *method) {
    const long rows = *nrow, K = *nclass, n = *nnew;
    if (K < 0) tree_error("negative number of response classes");
    for (long r = 0; r < rows; r++) {
        if (std::isnan(node_dev[r])) tree_error("missing deviance in the tree");
        // walk advances by extent, so the caller must set it to 1 throughout before the first
        // snip.
        if (extent[r] != 1) tree_error("corrupt tree");
    }
    for (long i = 0; i < n; i++) {
        if (where_new[i] < 1 || where_new[i] > rows) tree_error("corrupt tree");
        if (K && !(ynew[i] >= 1 && ynew[i] < K + 1)) tree_error("class code outside 1.." + std::to_string(K));
    }
    // The table must be a preorder tree; the factor labels are not read.
    std::vector<int32_t> no_levels(1, 0);
    std::vector<char *> labels(rows, const_cast<char *>("<0"));
    std::vector<int32_t> numeric_var(split_var, split_var + rows);
    // Each split is presented as one on a single numeric variable, so one label and one level
    // count serve all rows.
    for (int32_t &v : numeric_var) v = v != 0;
    check_tree_table(node_number, numeric_var.data(), labels.data(), labels.data(), no_levels.data(), rows, 1);

    pruner p{node_number, node_count, split_var, extent, fitted, node_dev, rows, K, *method == 1};
    // A binary tree with L leaves has 2L - 1 rows: 7 rows give 7 / 2 + 1 = 4 leaves.
    size[0] = static_cast<int32_t>(rows / 2 + 1);
    snipped[0] = 0;
    if (n) newdev[0] += p.new_deviance(ynew, where_new, n);
    long t = 0;
    while (split_var[0] != 0 && t + 1 < rows) {
        p.cursor = 0;
        p.best_row = -1;
        p.best_g = std::numeric_limits<double>::max();
        const pruner::subtree whole = p.walk();
        dev[t] = whole.dev;
        if (p.best_row < 0) break; // no weakest link (g not a number): the sequence ends
        t++;
        snipped[t] = static_cast<int32_t>(p.best_row + 1);
        // The snipped subtree's leaves become one: 5 leaves, 3 of them under the snipped row,
        // become 3.
        size[t] = static_cast<int32_t>(whole.leaves - p.best_leaves + 1);
        p.snip(p.best_row);
        if (n) newdev[t] += p.new_deviance(ynew, where_new, n);
    }
    // The loop stops before walking a tree cut back to its root, so that last deviance is filled
    // in here.
    if (split_var[0] == 0) dev[t] = node_dev[0];
    *ntree = static_cast<int32_t>(t + 1);
    // Deviance rise per leaf lost: from 10 at 5 leaves to 16 at 3 leaves gives 3. kseq[0] keeps
    // the caller's value, which the lookup below reads.
    for (long s = 1; s <= t; s++) kseq[s] = (dev[s] - dev[s - 1]) / (size[s - 1] - size[s]);

    if (*ncv > 0 && n > 0) {
        const long m = *ncv - 1;
        // Neighbours are replaced by their geometric mean, 2 and 8 giving 4. Going upwards, cv_k[i
        // + 1] is still unchanged when it is read.
        for (long i = 0; i < m; i++) cv_k[i] = std::sqrt(cv_k[i] * cv_k[i + 1]);
        // The results overwrite newdev and size, which hold the sequence being looked up, so the
        // lookup reads copies.
        const std::vector<double> tree_newdev(newdev, newdev + t + 1);
        const std::vector<int32_t> tree_size(size, size + t + 1);
        for (long i = 0; i < m; i++) {
            const double kappa = cv_k[i];
            long j = 0;
            // Picks tree s with kseq[s] < kappa <= kseq[s + 1], or the last tree when no interval
            // fits. With kseq[1] = 3 and kseq[2] = 7, kappa 4 takes tree 1 and kappa 3 takes tree
            // 0.
            if (kappa > kseq[0]) {
                j = t;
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

// ---- Pruning a tree given by node numbers -------------------------------

namespace {

// The 0-based row of every node number of the table.
std::unordered_map<long, long> rows_by_number(const int32_t *node_number, long nrow) {
    std::unordered_map<long, long> row;
    for (long r = 0; r < nrow; r++) {
        // emplace reports failure for a number already present, so duplicates are refused along
        // with numbers under 1.
        if (node_number[r] < 1 || !row.emplace(node_number[r], r).second) tree_error("corrupt tree");
    }
    return row;
}

// Whether node number a lies in the subtree below node number top.
bool below(long a, long top) {
    // Halving a node number gives its parent: 11, 5, 2 puts 11 below 2, while 7, 3, 1 misses it. A
    // node is not below itself.
    while (a > top) {
        a /= 2;
        if (a == top) return true;
    }
    return false;
}

} // namespace

extern "C" {

// Each round computes g for the remaining splits from the bottom up, then snips those tied for the
// smallest. nrow holds the row count on entry and the number of recorded trees on return; leaf is
// changed too, snipped rows being marked in it.
void S_zuprune2(int32_t *nrow, const int32_t *node_number, int32_t *leaf, const double *node_dev,
                const double *leaf_dev, const double *new_node_dev, const double *new_leaf_dev, int32_t *in_tree,
                const int32_t *order, double *g, int32_t *leaves, double *subtree_dev, double *kseq,
                int32_t *snipped, int32_t *size, double *dev, double *newdev) {
    const long n = *nrow;
    if (n < 1) tree_error("corrupt tree");
    const std::unordered_map<long, long> row = rows_by_number(node_number, n);
    // order must list every row once, each after its parent.
    std::vector<long> place(n, -1);
    for (long i = 0; i < n; i++) {
        const long r = order[i] - 1;
        if (r < 0 || r >= n || place[r] >= 0) tree_error("corrupt tree");
        place[r] = i;
    }
    for (long r = 0; r < n; r++) {
        const auto up = row.find(node_number[r] / 2);
        if (node_number[r] > 1 && up != row.end() && place[up->second] > place[r]) tree_error("corrupt tree");
        if (std::isnan(node_dev[r]) || std::isnan(leaf_dev[r])) tree_error("missing deviance in the tree");
    }
    const auto child = [&](long r, long side) {
        // Children of node k are 2k and 2k + 1; the long factor keeps the product from overflowing
        // 32 bits.
        const auto c = row.find(2L * node_number[r] + side);
        return c == row.end() ? -1L : c->second;
    };
    // The bottom-up pass uses the result of child as an index without a test, so missing children
    // must be refused here.
    for (long r = 0; r < n; r++)
        if (!leaf[r] && (child(r, 0) < 0 || child(r, 1) < 0)) tree_error("corrupt tree");
    std::fill(in_tree, in_tree + n, 1);
    long t = 0;
    // Appends the current tree to the output columns. A leaf contributes its node_dev and a split
    // row its leaf_dev, the same terms subtree_dev sums. One first entry and at most one per split
    // row fit in n.
    const auto record = [&](double k, long node) {
        long leaf_count = 0;
        double d = 0, nd = 0;
        for (long r = 0; r < n; r++) {
            if (!in_tree[r]) continue;
            leaf_count += leaf[r] != 0;
            d += leaf[r] ? node_dev[r] : leaf_dev[r];
            nd += leaf[r] ? new_node_dev[r] : new_leaf_dev[r];
        }
        kseq[t] = k;
        snipped[t] = static_cast<int32_t>(node);
        size[t] = static_cast<int32_t>(leaf_count);
        dev[t] = d;
        newdev[t] = nd;
        t++;
    };
    record(-1e200, 0);
    for (;;) {
        if (std::count(in_tree, in_tree + n, 1) < 2) break;
        for (long r = 0; r < n; r++) subtree_dev[r] = node_dev[r], leaves[r] = 1;
        bool have_min = false;
        double gmin = 0;
        // Reading order backwards meets children before their parent, so both children's sums are
        // final when added.
        for (long i = n - 1; i >= 0; i--) {
            const long r = order[i] - 1;
            if (leaf[r] || !in_tree[r]) continue;
            subtree_dev[r] = leaf_dev[r];
            leaves[r] = 0;
            for (long side = 0; side < 2; side++) {
                const long c = child(r, side);
                subtree_dev[r] += subtree_dev[c];
                leaves[r] += leaves[c];
            }
            g[r] = (node_dev[r] - subtree_dev[r]) / (leaves[r] - 1);
            if (!have_min || g[r] < gmin) gmin = g[r], have_min = true;
        }
        // The remaining rows can all be leaves while more than one is still in the tree.
        if (!have_min) break;
        long snips = 0;
        for (long i = 0; i < n; i++) {
            const long r = order[i] - 1;
            // For gmin 3 the margin is 0.0004. Parents come first and in_tree is read afresh, so a
            // tied split below one just snipped is skipped.
            if (leaf[r] || !in_tree[r] || !(std::fabs(g[r] - gmin) < 0.0001 * (std::fabs(gmin) + 1))) continue;
            leaf[r] = 1;
            for (long s = 0; s < n; s++)
                if (below(node_number[s], node_number[r])) in_tree[s] = 0;
            record(gmin, node_number[r]);
            snips++;
        }
        if (snips == 0) break; // g not a number: no weakest link to snip
    }
    *nrow = static_cast<int32_t>(t);
}
}

// ---- Shrinking ----------------------------------------------------------

namespace {

// Works from the root down, mixing each child's fit and q with those of its already shrunken
// parent. root must run before step, which needs sigma and out[0].
struct shrinker {
    const int32_t *node_number, *split_var;
    const double *node_dev;
    long nrow, nclass;
    double *q, *out, *fit;  // fit: fitted values, or nclass probabilities per row
    double sigma = 0;

    // The class (1-based) of the largest probability of row r, the first
    // winning ties; class 1 when all are 0.
    double top_class(long r) const {
        long best = 0;
        for (long k = 1; k < nclass; k++)
            if (fit[r * nclass + k] > fit[r * nclass + best]) best = k;
        return static_cast<double>(best + 1);
    }

    void root() {
        out[0] = nclass ? top_class(0) : fit[0];
        // With q[0] = 0.01 the divisor is 99, so a root deviance of 198 gives sigma 2.
        sigma = node_dev[0] / (1 / q[0] - 1);
    }

    // a is the share of the child's own fit: own 10, parent 6 and a = 0.25 give 7. Class
    // probabilities are mixed in place, whereas regression leaves fit alone and writes out.
    void child(long r, long c, double a) {
        if (nclass) {
            for (long k = 0; k < nclass; k++)
                fit[c * nclass + k] = a * fit[c * nclass + k] + (1 - a) * fit[r * nclass + k];
            out[c] = top_class(c);
        } else {
            out[c] = (1 - a) * out[r] + a * fit[c];
        }
    }

    // Shrinks the children of split row r and below with parameter kappa.
    void step(long r, double kappa) {
        const long left = r + 1, right = right_child_row(node_number, nrow, r);
        double reduction = node_dev[r] - node_dev[left] - node_dev[right];
        // The negated test also catches a value that is not a number. The ratio in the next
        // statement then becomes 1, given a finite nonzero sigma.
        if (!(reduction >= 0.0001)) reduction = sigma;
        // With sigma 2, reduction 8 and kappa 0.5, a is 1 - 0.25 * 1 = 0.75. A smaller kappa pulls
        // harder towards the parent.
        double a = 1 - (sigma / reduction) * (1 / kappa - 1);
        if (!(a > 0)) a = 0;
        child(r, left, a);
        child(r, right, a);
        // Both q values must be mixed before the recursion, because the grandchildren mix with
        // them in turn.
        q[left] = (1 - a) * q[r] + a * q[left];
        q[right] = a * q[right] + (1 - a) * q[r];
        if (split_var[left]) step(left, kappa);
        if (split_var[right]) step(right, kappa);
    }

    // The loss of a new observation y judged by row r's shrunken fit.
    double loss(double y, long r) const {
        if (nclass == 0) return (y - out[r]) * (y - out[r]);
        const double p = fit[r * nclass + static_cast<long>(y) - 1];
        return p > 0 ? -2 * std::log(p) : HUGE_VAL;
    }
};

} // namespace

extern "C" {

// With one kappa the caller's q and fitted are overwritten and newdev is per row; with more,
// copies are used, newdev and effective_size are per kappa, and out keeps the result of the last.
void shrink(const int32_t *node_number, const int32_t *split_var, const double *node_dev, const int32_t *nrow,
            const int32_t *nclass, const double *kappa, const int32_t *nkappa, double *q, double *out, double *fitted,
            const double *ynew, const int32_t *where_new, const int32_t *nnew, double *effective_size,
            double *newdev) {
    const long rows = *nrow, K = *nclass, n = *nnew, m = *nkappa;
    if (K < 0) tree_error("negative number of response classes");
    if (m < 1) tree_error("no shrinking parameter");
    std::vector<int32_t> no_levels(1, 0);
    std::vector<char *> labels(rows, const_cast<char *>("<0"));
    std::vector<int32_t> numeric_var(split_var, split_var + rows);
    for (int32_t &v : numeric_var) v = v != 0;
    check_tree_table(node_number, numeric_var.data(), labels.data(), labels.data(), no_levels.data(), rows, 1);
    for (long r = 0; r < rows; r++)
        if (std::isnan(node_dev[r]) || !(q[r] > 0)) tree_error("missing deviance or node weight in the tree");
    for (long i = 0; i < n; i++) {
        if (where_new[i] < 1 || where_new[i] > rows) tree_error("corrupt tree");
        if (std::isnan(ynew[i]) || (K && !(ynew[i] >= 1 && ynew[i] < K + 1)))
            tree_error(K ? "class code outside 1.." + std::to_string(K) : std::string("missing value in the response"));
    }
    const std::unordered_map<long, long> row = rows_by_number(node_number, rows);
    const long width = K ? K : 1;
    if (m < 2) {
        shrinker s{node_number, split_var, node_dev, rows, K, q, out, fitted};
        s.root();
        if (split_var[0]) s.step(0, kappa[0]);
        // Every node on an observation's path takes its loss.
        for (long i = 0; i < n; i++)
            for (long a = node_number[where_new[i] - 1]; a >= 1; a /= 2) {
                // An observation in node 5 adds to nodes 5, 2 and 1, judged by each one's own
                // shrunken fit.
                const auto r = row.find(a);
                if (r != row.end()) newdev[r->second] += s.loss(ynew[i], r->second);
            }
        return;
    }
    std::vector<double> qc(q, q + rows), fc(fitted, fitted + rows * width);
    shrinker s{node_number, split_var, node_dev, rows, K, qc.data(), out, fc.data()};
    for (long j = 0; j < m; j++) {
        s.root();
        if (split_var[0]) s.step(0, kappa[j]);
        for (long i = 0; i < n; i++) newdev[j] += s.loss(ynew[i], where_new[i] - 1);
        // A leaf with a = 1 counts 1. Full shrinkage leaves q[0] in each leaf: with q[0] = 0.01
        // and four leaves of q 0.04, the sum is 4 * 0.25 = 1.
        for (long r = 0; r < rows; r++)
            if (split_var[r] == 0) effective_size[j] += qc[r] / q[r];
        // step mixes in place, so the next kappa must start from the unshrunken values.
        std::copy(q, q + rows, qc.begin());
        std::copy(fitted, fitted + rows * width, fc.begin());
    }
}
}
