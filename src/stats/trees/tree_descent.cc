// Dropping observations down a grown tree: the checked tree table, the
// hard descents (predict, S_zupred1), the descent split by node proportions
// (S_zupred2), the node deviances of observations placed in the tree, and
// the subsetting and renumbering of a list of index vectors (S_assign_sub).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/storage.h"
#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/trees/tree.h"
#include "stats/trees/tree_table.h"

// A tree here is a set of parallel arrays in preorder: a split row is followed by its left
// subtree, then its right. The descents validate that table once with check_tree_table and then
// walk it for one observation after another, reading x by column. Their 1-based rows are what the
// S_zudev routines take as leaf_row; those differ only in their checks and the loss they hand to
// node_deviances, which charges an observation to its row and the rows above it. S_assign_sub uses
// none of this and works on S list objects. Faults in the table or the codes are raised as S
// errors instead of being returned.
KELB_ARG_SIGNATURES(smooth_tree_descent_signatures) = {
    {"predict", "x:dbl[nobs*nvar] split_var:int[nrow] left_label:chr[nrow] right_label:chr[nrow] "
                "levels:int[nvar] node_number:int[nrow] node_count:int[nrow] nrow:int nobs:int nvar:int "
                "leaf_row:int[nobs]"},
    {"S_zupred1", "x:dbl[nobs*nvar] split_var:int[nnode] left_label:chr[nnode] right_label:chr[nnode] "
                  "levels:int[nvar] node_number:int[nnode] u1:any nnode:int nobs:int nvar:int "
                  "leaf_row:int[nobs]"},
    {"S_zupred2", "x:dbl[nobs*nvar] split_var:int[nnode] left_label:chr[nnode] right_label:chr[nnode] "
                  "levels:int[nvar] node_number:int[nnode] node_count:int[nnode] nnode:int nobs:int "
                  "nvar:int membership:real[nobs*nnode]"},
    {"S_zudev1", "nnode:int node_number:int[nnode] parent:int[nnode] node_dev:dbl[nnode] leaf_dev:dbl[nnode] "
                 "y:int[nobs] nobs:int fitted:int[nnode] leaf_row:int[nobs] w:dbl[nobs] nclass:int "
                 "loss:dbl[nclass*nclass]"},
    {"S_zudev2", "nnode:int node_number:int[nnode] parent:int[nnode] node_dev:dbl[nnode] leaf_dev:dbl[nnode] "
                 "y:int[nobs] nobs:int prob:dbl[nnode] leaf_row:int[nobs] w:dbl[nobs]"},
    {"S_zudev3", "nnode:int node_number:int[nnode] parent:int[nnode] node_dev:dbl[nnode] leaf_dev:dbl[nnode] "
                 "y:dbl[nobs] nobs:int fitted:dbl[nnode] leaf_row:int[nobs] w:dbl[nobs]"},
};

[[noreturn]] void tree_error(const std::string &message) { s_error_text(message.c_str(), S_evaluator); }

namespace {

// A split node k has children 2k and 2k+1. At this limit 2 * 1073741823 + 1 = 2147483647, the
// largest int32_t, so the int32_t node numbers can still hold both children.
constexpr long largest_split_node = 1073741823; // children stay below 2^31

[[noreturn]] void corrupt() { tree_error("corrupt tree"); }

// The row after the subtree rooted at row; raises on any fault.
long check_subtree(const int32_t *node_number, const int32_t *split_var, char **left_label,
                   char **right_label, const int32_t *levels, long nrow, long nvar, long row) {
    // split_var is 1-based with 0 for a leaf, so the range test must come before j - 1 indexes
    // levels. The node limit also ends the recursion on bad input: numbers start at 1 and at least
    // double per level, so no split lies deeper than level 29.
    const long j = split_var[row];
    if (j < 0 || j > nvar) corrupt();
    if (j == 0) return row + 1;
    const long k = node_number[row];
    if (k > largest_split_node || !left_label[row] || !right_label[row]) corrupt();
    // A predictor with 0 levels is numeric and is split by the number in its left label alone, so
    // only that label has to parse. For a factor, both labels need only be present.
    if (levels[j - 1] == 0 && (left_label[row][0] != '<' || std::isnan(label_cut(left_label[row]))))
        corrupt();
    // The left child must be the very next row. The row after its subtree, returned by the
    // recursion, must then be the right child. Numbers 1, 2, 4, 5, 3 pass if rows 0 and 1 split:
    // row 1 ends its subtree at row 4, which holds 2 * 1 + 1 = 3.
    if (row + 1 >= nrow || node_number[row + 1] != 2 * k) corrupt();
    const long right = check_subtree(node_number, split_var, left_label, right_label, levels, nrow, nvar, row + 1);
    if (right >= nrow || node_number[right] != 2 * k + 1) corrupt();
    return check_subtree(node_number, split_var, left_label, right_label, levels, nrow, nvar, right);
}

// The first later row holding number (nrow when there is none).
long row_of(const int32_t *node_number, long nrow, long from, long number) {
    for (long r = from; r < nrow; r++)
        if (node_number[r] == number) return r;
    return nrow;
}

// Children rows of every split row, found by number.
struct child_rows {
    std::vector<long> left, right;
    // Leaves keep the value nnode in both vectors, as does a child that is not found; the descents
    // test for it before reading a row. The search starts after the parent because children follow
    // it in preorder.
    child_rows(const int32_t *node_number, const int32_t *split_var, long nnode)
        : left(nnode, nnode), right(nnode, nnode) {
        for (long r = 0; r < nnode; r++) {
            if (split_var[r] <= 0) continue;
            left[r] = row_of(node_number, nnode, r + 1, 2L * node_number[r]);
            right[r] = row_of(node_number, nnode, r + 1, 2L * node_number[r] + 1);
        }
    }
};

// parent rows (0-based, -1 for the root) written 1-based into parent.
std::vector<long> parent_rows(const int32_t *node_number, int32_t *parent, long nnode) {
    std::vector<long> up(nnode, -1);
    // Integer halving gives the parent's number for left and right children alike: 4 / 2 and 5 / 2
    // are both 2. Only earlier rows are searched, so a parent's row is always smaller than its
    // child's and a walk upwards must end. Numbers 1, 2, 4, 5, 3 give the parent column -1, 1, 2,
    // 2, 1.
    for (long r = 1; r < nnode; r++) {
        for (long s = 0; s < r; s++)
            if (node_number[s] == node_number[r] / 2) {
                up[r] = s;
                break;
            }
        if (up[r] < 0) corrupt();
    }
    for (long r = 0; r < nnode; r++) parent[r] = up[r] < 0 ? -1 : static_cast<int32_t>(up[r] + 1);
    return up;
}

// loss(i, s) is the unweighted loss of observation i under the fit of row s. It is called for the
// observation's own row and for the rows above it, so fits must be valid for inner rows too.
template <class Loss>
void node_deviances(long nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
                    double *leaf_dev, long nobs, const int32_t *leaf_row, const double *w, Loss loss) {
    if (nnode < 1) corrupt();
    const std::vector<long> up = parent_rows(node_number, parent, nnode);
    std::fill(node_dev, node_dev + nnode, 0.0);
    std::fill(leaf_dev, leaf_dev + nnode, 0.0);
    for (long i = 0; i < nobs; i++) {
        // leaf_row is 1-based and may name an inner row, where S_zupred1 stops on a missing value.
        // The -1 that predict can store is refused here.
        const long r = leaf_row[i] - 1;
        if (r < 0 || r >= nnode) corrupt();
        const double d = w[i] * loss(i, r);
        leaf_dev[r] += d;
        node_dev[r] += d;
        // The loss is computed again at each ancestor with that ancestor's own fit, not carried up
        // from below. node_dev[s] is therefore the deviance the subtree at s would have if it were
        // cut back to s, while leaf_dev counts only observations placed in the row itself.
        for (long s = up[r]; s >= 0; s = up[s]) node_dev[s] += w[i] * loss(i, s);
    }
}

} // namespace

void check_tree_table(const int32_t *node_number, const int32_t *split_var, char **left_label,
                      char **right_label, const int32_t *levels, long nrow, long nvar) {
    if (nrow < 1 || node_number[0] != 1) corrupt();
    // The root's subtree has to end exactly at nrow, which also rejects extra rows after a
    // complete tree.
    if (check_subtree(node_number, split_var, left_label, right_label, levels, nrow, nvar, 0) != nrow) corrupt();
}

bool label_has_level(const char *label, double code) {
    // NaN and out-of-range codes must be turned away before the cast, which is undefined for
    // values a long cannot hold. A fractional code is truncated, so 2.7 is looked up as level 2.
    if (std::isnan(code) || code < 1 || code >= 33) return false;
    return std::strchr(label, level_char(static_cast<long>(code))) != nullptr;
}

double label_cut(const char *label) {
    // The first character is skipped whatever it is, and text after the number is ignored: "<2.5"
    // gives 2.5, and "<" alone gives NaN because strtod consumes nothing. Callers that need a real
    // cut must test for NaN, as check_subtree does.
    if (!label || !*label) return std::nan("");
    char *end = nullptr;
    const double c = std::strtod(label + 1, &end);
    return end == label + 1 ? std::nan("") : c;
}

long right_child_row(const int32_t *node_number, long nrow, long row) {
    const long left = row + 1;
    // Rows inside the left subtree have larger numbers than the left child, so they are passed
    // over until its number plus one turns up. With numbers 1, 2, 4, 5, 3 and row 0, the scan
    // passes 4 and 5 and returns row 4. A smaller number means the subtree has ended without a
    // right sibling.
    for (long r = left + 1; r < nrow; r++) {
        if (node_number[r] == node_number[left] + 1) return r;
        if (node_number[r] < node_number[left]) break;
    }
    corrupt();
}

extern "C" {

void predict(const double *x, const int32_t *split_var, char **left_label, char **right_label,
             const int32_t *levels, const int32_t *node_number, const int32_t *, const int32_t *nrow,
             const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row) {
    // The check has to run before any descent, since the walk relies on its index ranges and label
    // formats.
    check_tree_table(node_number, split_var, left_label, right_label, levels, *nrow, *nvar);
    const long n = *nobs;
    for (long i = 0; i < n; i++) {
        const long r = descend_table(node_number, split_var, left_label, right_label, levels, *nrow,
                                     [&](long j) { return x[i + j * n]; });
        // A negative result of descend_table is stored as -1, and other rows become 1-based.
        leaf_row[i] = static_cast<int32_t>(r < 0 ? -1 : r + 1);
    }
}

void S_zupred1(const double *x, const int32_t *split_var, char **left_label, char **right_label,
               const int32_t *levels, const int32_t *node_number, const int32_t *, const int32_t *nnode,
               const int32_t *nobs, const int32_t *nvar, int32_t *leaf_row) {
    check_tree_table(node_number, split_var, left_label, right_label, levels, *nnode, *nvar);
    const long n = *nobs, m = *nnode;
    // Child rows are looked up once per tree, so the loop over observations does no searching.
    const child_rows child(node_number, split_var, m);
    for (long i = 0; i < n; i++) {
        long r = 0;
        for (;;) {
            if (r >= m) corrupt();
            const long j = split_var[r];
            if (j == 0) break;
            const double v = x[i + (j - 1) * n];
            // A missing value ends the descent at the current node, as does a factor level found
            // in neither label below. The row reported may then be an inner node, not a leaf.
            if (std::isnan(v)) break;
            if (levels[j - 1] == 0) {
                // A value equal to the cut goes right, in keeping with the "<" of the left label.
                r = v >= label_cut(left_label[r]) ? child.right[r] : child.left[r];
            } else if (label_has_level(left_label[r], v)) {
                r = child.left[r];
            } else if (label_has_level(right_label[r], v)) {
                r = child.right[r];
            } else {
                break;
            }
        }
        leaf_row[i] = static_cast<int32_t>(r + 1);
    }
}

void S_zupred2(const double *x, const int32_t *split_var, char **left_label, char **right_label,
               const int32_t *levels, const int32_t *node_number, const int32_t *node_count,
               const int32_t *nnode, const int32_t *nobs, const int32_t *nvar, float *membership) {
    check_tree_table(node_number, split_var, left_label, right_label, levels, *nnode, *nvar);
    const long n = *nobs, m = *nnode;
    const child_rows child(node_number, split_var, m);
    std::vector<float> left_share(m, 0.0f);
    for (long r = 0; r < m; r++)
        if (split_var[r] > 0) {
            // The share is the left child's part of the two children's counts: 30 and 10 give 30 /
            // 40 = 0.75.
            const float l = static_cast<float>(node_count[child.left[r]]);
            left_share[r] = l / (l + static_cast<float>(node_count[child.right[r]]));
        }
    // Rows still to visit with the share of the observation that reaches
    // them; depth is at most 31, so the stack stays small.
    std::vector<std::pair<long, float>> todo;
    for (long i = 0; i < n; i++) {
        for (long r = 0; r < m; r++) membership[i + r * n] = 0.0f;
        todo.assign(1, {0, 1.0f});
        while (!todo.empty()) {
            // The pair is copied out because pop_back destroys the element that back refers to.
            const auto [r, w] = todo.back();
            todo.pop_back();
            if (r >= m) corrupt();
            // Inner rows on the way receive their share as well, so the root's column is 1 and
            // only the leaf columns add up to 1, within rounding. An observation missing the
            // root's variable, with child counts 30 and 10, gets 1 at the root, 0.75 on the left
            // and 0.25 on the right.
            membership[i + r * n] += w;
            const long j = split_var[r];
            if (j == 0) continue;
            const double v = x[i + (j - 1) * n];
            float p;
            // A missing value or a level in neither label divides the observation by left_share,
            // where S_zupred1 would stop. Otherwise p is 1 or 0 and only one child is pushed.
            if (std::isnan(v)) p = left_share[r];
            else if (levels[j - 1] == 0) p = v >= label_cut(left_label[r]) ? 0.0f : 1.0f;
            else if (label_has_level(left_label[r], v)) p = 1.0f;
            else if (label_has_level(right_label[r], v)) p = 0.0f;
            else p = left_share[r];
            if (p < 1) todo.push_back({child.right[r], (1 - p) * w});
            if (p > 0) todo.push_back({child.left[r], p * w});
        }
    }
}

void S_zudev1(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
              double *leaf_dev, const int32_t *y, const int32_t *nobs, const int32_t *fitted,
              const int32_t *leaf_row, const double *w, const int32_t *nclass, const double *loss) {
    const long K = *nclass;
    // Fitted classes of inner rows are checked too, because the loss is also taken at ancestors.
    // Both sets of codes index the loss matrix, so they are tested before any output is written.
    for (long r = 0; r < *nnode; r++)
        if (fitted[r] < 1 || fitted[r] > K) corrupt();
    for (long i = 0; i < *nobs; i++)
        if (y[i] < 1 || y[i] > K) tree_error("class code outside 1.." + std::to_string(K));
    // The loss matrix is stored by column, true class down and fitted class across. With K = 3,
    // true class 2 and fitted class 3 read entry 1 + 2 * 3 = 7.
    node_deviances(*nnode, node_number, parent, node_dev, leaf_dev, *nobs, leaf_row, w,
                   [&](long i, long s) { return loss[(y[i] - 1) + (fitted[s] - 1) * K]; });
}

void S_zudev2(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
              double *leaf_dev, const int32_t *y, const int32_t *nobs, const double *prob,
              const int32_t *leaf_row, const double *w) {
    const long m = *nnode;
    // prob holds nnode rows of K classes; the signature checks one column,
    // the codes are held to the columns the caller sized.
    for (long i = 0; i < *nobs; i++)
        if (y[i] < 1) tree_error("class code outside 1..K");
    // Row s and class y are found at s + (y - 1) * m: with 5 nodes, row 1 and class 3 read entry
    // 11. The sums are of w * log(p), neither negated nor scaled here, and a probability of zero
    // contributes minus infinity.
    node_deviances(m, node_number, parent, node_dev, leaf_dev, *nobs, leaf_row, w, [&](long i, long s) {
        const double p = prob[s + (y[i] - 1) * m];
        return p > 0 ? std::log(p) : -HUGE_VAL;
    });
}

void S_zudev3(const int32_t *nnode, const int32_t *node_number, int32_t *parent, double *node_dev,
              double *leaf_dev, const double *y, const int32_t *nobs, const double *fitted,
              const int32_t *leaf_row, const double *w) {
    // The loss is the squared residual from the fit of the row in question, so node_dev becomes a
    // weighted residual sum of squares per node.
    node_deviances(*nnode, node_number, parent, node_dev, leaf_dev, *nobs, leaf_row, w, [&](long i, long s) {
        const double d = y[i] - fitted[s];
        return d * d;
    });
}
}

// ---- Subsetting a list of index vectors ---------------------------------

extern "C" s_object *S_assign_sub(s_object *, s_object *args) {
    evaluator_record *ev = S_evaluator;
    if (!args || args->mode != S_MODE_LIST || args->length != 2)
        s_error(ev, "S_assign_sub needs a list of an index list and a logical vector");
    // Always a deep copy: the caller's list is never changed.
    s_object *list = copy_data(coevec(args->value.tree[0], S_MODE_LIST, 1, 63, ev), nullptr, ev);
    s_object *keep = args->value.tree[1];
    if (!keep || keep->mode != S_MODE_LGL)
        s_error(ev, "subs of mode \"%s\"; should be logical", token_name(keep ? keep->mode : S_MODE_NULL, ev));
    const long n = keep->length;
    // counter is not reset between elements, so the new indices run on through the list. With keep
    // = T, F, T, T the elements (1, 2), (2), (3, 4) become (1) and (2, 3), the middle one being
    // dropped. Numbers go to kept entries in list order, so an index listed twice gets two
    // different numbers.
    long counter = 0, stay = 0;
    for (long e = 0; e < list->length; e++) {
        s_object *element = list->value.tree[e];
        s_object *data = element ? coevec(element, S_MODE_ANY, 0, 0, ev) : nullptr;
        if (!data || (data->mode != S_MODE_INT && data->mode != S_MODE_REAL && data->mode != S_MODE_DOUBLE))
            s_error(ev, "assign subset: element %ld (class \"%s\") should be numeric", e + 1,
                    element ? class_name_of(element) : "NULL");
        // Conversion comes after the mode test, so character or logical elements raise an error
        // and are not turned into numbers.
        if (data->mode != S_MODE_INT) data = coevec(data, S_MODE_INT, 1, 1, ev);
        s_object *names = get_names(element);
        // Names are carried over only when there is one per entry, since they are picked by
        // position below.
        const bool named = names && names != blt_in_NULL && names->mode == S_MODE_CHAR &&
                           names->length == data->length;
        // This holds positions within the element, not the index values, so the matching names can
        // be found later.
        std::vector<long> kept;
        for (long i = 0; i < data->length; i++) {
            const long v = data->value.Long[i];
            // The range test must come before v - 1 indexes keep. One bad entry raises an error
            // for the whole call, even if the other entries are fine.
            if (v == S_NA_WORD || v < 1 || v > n)
                s_error(ev, "assign subset: element %ld has an entry outside 1..%ld", e + 1, n);
            // Only a stored 1 counts as true, so an NA in the logical vector drops the entry.
            if (keep->value.Long[v - 1] == 1) kept.push_back(i);
        }
        if (kept.empty()) continue;
        s_object *renumbered = alcvec(S_MODE_INT, static_cast<long>(kept.size()), ev);
        for (size_t i = 0; i < kept.size(); i++) renumbered->value.Long[i] = static_cast<int32_t>(++counter);
        if (named) {
            s_object *kept_names = alcvec(S_MODE_CHAR, static_cast<long>(kept.size()), ev);
            // The string pointers are shared with the old names; the characters are not
            // duplicated.
            for (size_t i = 0; i < kept.size(); i++) kept_names->value.String[i] = names->value.String[kept[i]];
            set_names(renumbered, kept_names);
        }
        // stay never exceeds e, so compacting in place cannot overwrite an element that is still
        // to be read.
        list->value.tree[stay++] = renumbered;
    }
    list->length = static_cast<int32_t>(stay);
    return list;
}
