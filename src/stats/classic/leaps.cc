// Leaps and bounds.  A screen by forward selection finds the variables
// that can enter (the rest are reported and dropped); the search then
// walks a tree of nodes, each a set S of variables with its residual sum,
// pairing the subsets S - {w} (the inverse tree, from S's swept matrix)
// with the growing subsets B + {w1 .. wj} (the forward tree, from the
// matrix swept on the base set B), and skips every node whose sum cannot
// improve the kept lists.  Subsets are labelled by the sum of their
// variables' codes 2^(m - j).
//
// The kept lists: column k of valtab/labtab holds the best subsets of size
// k, column m + 1 the best by the criterion over all sizes (methods 2 and
// 3); rows 1..nbest in non-increasing order (row 1 the worst kept, the
// entry threshold), row nbest + 1 the sentinel -BIG.
#include "stats/classic/leaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"

KELB_ARG_SIGNATURES(classic_leaps_signatures) = {
    {"leaps_", "a:real[ld*(m+1)] m:int ld:int df:int method:int nbest:int tol:real[1] labels:int[nbest*m] "
               "crit:real[nbest*m] sizes:int[nbest*m] count:int[1] "
               "rwork:real[(m+1)*(m+2)/2+3*ld+2*((m+1)*(m+2)*(m+3)/6)+(nbest+1)*(m+1)] "
               "iwork:int[4*ld*ld+8*ld+(nbest+1)*ld]"},
    // map's entries are places in the packed matrix, its leading extent
    // ld at least the order n; a kept list holds nbest entries of a
    // column of ldb.
    {"pivot_", "w:real[n*(n+1)/2] n:int k:int[1]{1:n} map:int[ld*ld]{1:n*(n+1)/2} ld:int{n:ld} p:int[1]"},
    {"vexalleapsstore_", "value:real[1] label:int[1] nbest:int{0:ldb} labtab:int[ldb*ld] valtab:real[ldb*ld] "
                         "col:int[1]{1:ld} ldb:int ld:int"},
    {"back_", "wsrc:real[n*(n+1)/2] wdst:real[n*(n+1)/2] n:int map:int[ld*ld]{1:n*(n+1)/2} ld:int{n:ld} "
              "pivots:int[npiv] npiv:int tree:int[1] rss0:real[1] rss:real[npiv] var:int[1] last_rss:real[1] "
              "thresholds:real[n] eligible:lgl[1] copy:lgl[1] first:int[1]{1:npiv+1} ierr:int[1]"},
};

namespace {

struct packed_matrix {
    float *w;
    const int32_t *map;
    long ld;
    float &operator()(long i, long j) const { return w[map[(i - 1) + (j - 1) * ld] - 1]; }
};

// The kept lists and the criterion of one search.
struct kept_lists {
    float *valtab;
    int32_t *labtab;
    int32_t nbest, ldb, ld, method, df, m;
    float twice_variance = 0;  // V, for Cp

    float worst(long col) const { return valtab[(col - 1) * ldb]; }
    void offer(float value, int32_t label, int32_t col) {
        vexalleapsstore_(&value, &label, &nbest, labtab, valtab, &col, &ldb, &ld);
    }
    float criterion(float rss, long k) const {
        return method == 2 ? rss / static_cast<float>(df - k) : rss + static_cast<float>(k) * twice_variance;
    }
    // A subset of size k with residual sum rss, to its column and (methods
    // 2 and 3) to the column of all sizes.
    void consider(float rss, int32_t label, long k) {
        if (rss < worst(k)) offer(rss, label, static_cast<int32_t>(k));
        if (method == 1) return;
        float c = criterion(rss, k);
        if (c < worst(m + 1)) offer(c, label, m + 1);
    }
    // May a node whose largest subset has residual sum r improve size k?
    bool may_improve(float r, long k) const {
        if (method == 1) return r < worst(k);
        return criterion(r, k) < worst(m + 1);
    }
};

// A node of the search: its set S = B + D + {z}, with matrices derived
// from its parent's (stored at parent_depth) by sweeping `removed` out of
// the inverse matrix and `entered` into the forward one.
struct search_node {
    int parent_depth;
    float rss;
    int32_t s_label, b_label, s_size, b_size;
    std::vector<int32_t> d, entered;
    int32_t removed;
};

struct ranked {
    int32_t var;
    float rss;
};

// Depth first from the root S (the retained variables), the children of a
// node on a stack in the order of their removed variable, so that the last
// is visited first with its whole subtree.  inverse and forward hold one
// packed matrix per depth (depth 1 the root's).
void search(kept_lists &kept, const int32_t *codes, const int32_t *map, int32_t ld, int32_t n1, long psize,
            std::vector<float> &inverse, std::vector<float> &forward, long p, float rss_all,
            const std::vector<int32_t> &retained, const float *thresholds) {
    auto inverse_at = [&](int depth) { return inverse.data() + static_cast<size_t>(depth) * psize; };
    auto forward_at = [&](int depth) { return forward.data() + static_cast<size_t>(depth) * psize; };
    std::vector<float> scratch(psize);
    // The sums of S without each of vars, largest first (stable).
    auto rank = [&](int depth, float rss, const std::vector<int32_t> &vars) {
        packed_matrix Wi{inverse_at(depth), map, ld};
        std::vector<ranked> r;
        for (int32_t x : vars) r.push_back({x, rss - Wi(x, n1) * Wi(x, n1) / Wi(x, x)});
        std::stable_sort(r.begin(), r.end(), [](const ranked &u, const ranked &v) { return u.rss > v.rss; });
        return r;
    };
    std::vector<search_node> stack;
    // The pairs of a node, then its children.
    auto expand = [&](int depth, const search_node &node, const std::vector<ranked> &w,
                      const std::vector<int32_t> &rest) {
        std::copy(forward_at(depth), forward_at(depth) + psize, scratch.data());
        packed_matrix Wf{scratch.data(), map, ld};
        float f_rss = Wf(n1, n1);
        int32_t f_label = node.b_label;
        const long c = static_cast<long>(w.size());
        for (long j = 0; j < c; j++) {
            const ranked &u = w[j];
            kept.consider(u.rss, node.s_label - codes[u.var - 1], node.s_size - 1);
            const float e = Wf(u.var, u.var), b = Wf(u.var, n1);
            f_rss -= b * b / e;
            pivot_(scratch.data(), &n1, &u.var, map, &ld, &n1);
            f_label += codes[u.var - 1];
            kept.consider(f_rss, f_label, node.b_size + j + 1);
        }
        int32_t b_label = node.b_label;
        for (long j = 0; j < c; j++) {
            search_node child;
            child.parent_depth = depth;
            child.rss = w[j].rss;
            child.s_label = node.s_label - codes[w[j].var - 1];
            child.b_label = b_label;
            child.s_size = node.s_size - 1;
            child.b_size = node.b_size + static_cast<int32_t>(j);
            for (long i = j + 1; i < c; i++) child.d.push_back(w[i].var);
            child.d.insert(child.d.end(), rest.begin(), rest.end());
            for (long i = 0; i < j; i++) child.entered.push_back(w[i].var);
            child.removed = w[j].var;
            b_label += codes[w[j].var - 1];
            if (!child.d.empty()) stack.push_back(std::move(child));
        }
    };

    search_node root;
    root.rss = rss_all;
    root.s_label = root.b_label = 0;
    for (int32_t x : retained) root.s_label += codes[x - 1];
    root.s_size = static_cast<int32_t>(p);
    root.b_size = 0;
    std::vector<ranked> u = rank(1, rss_all, retained);
    u.pop_back();  // z, the variable sorted last, is never deleted
    expand(1, root, u, {});

    while (!stack.empty()) {
        search_node node = std::move(stack.back());
        stack.pop_back();
        long best = 0;
        for (long k = node.s_size - 1; k >= node.b_size + 1; k--)
            if (kept.may_improve(node.rss, k)) {
                best = k;
                break;
            }
        if (best == 0) continue;
        const int depth = node.parent_depth + 1;
        const int32_t yes = 1, inverse_tree = 1, forward_tree = 2, one = 1;
        int32_t var = 0, eligible = 0, ierr = 0, npiv = 1;
        float last = 0, rss0 = 0;
        std::vector<float> steps(std::max<size_t>(node.entered.size(), 1));
        back_(inverse_at(node.parent_depth), inverse_at(depth), &n1, map, &ld, &node.removed, &npiv, &inverse_tree,
              &rss0, steps.data(), &var, &last, thresholds, &eligible, &yes, &one, &ierr);
        npiv = static_cast<int32_t>(node.entered.size());
        back_(forward_at(node.parent_depth), forward_at(depth), &n1, map, &ld, node.entered.data(), &npiv,
              &forward_tree, &rss0, steps.data(), &var, &last, thresholds, &eligible, &yes, &one, &ierr);
        const long c = best - node.b_size;
        std::vector<int32_t> examined(node.d.begin(), node.d.begin() + c), rest(node.d.begin() + c, node.d.end());
        expand(depth, node, rank(depth, node.rss, examined), rest);
    }
}

void out_of_bounds() { rtl_abort("Error: leaps2: Input parameter out of bounds"); }

}  // namespace

void pivot_(float *w, const int32_t *n, const int32_t *k, const int32_t *map, const int32_t *ld, const int32_t *) {
    packed_matrix W{w, map, *ld};
    const long order = *n, kk = *k;
    const float d = W(kk, kk);
    W(kk, kk) = -1 / d;
    for (long i = 1; i <= order; i++) {
        if (i == kk) continue;
        const float wik = W(i, kk);
        for (long j = i; j <= order; j++)
            if (j != kk) W(i, j) -= wik * W(kk, j) / d;
    }
    for (long i = 1; i <= order; i++)
        if (i != kk) W(i, kk) = -W(i, kk) / d;
}

void vexalleapsstore_(const float *value, const int32_t *label, const int32_t *nbest, int32_t *labtab, float *valtab,
                      const int32_t *col, const int32_t *ldb, const int32_t *) {
    float *vals = valtab + static_cast<long>(*col - 1) * *ldb;
    int32_t *labs = labtab + static_cast<long>(*col - 1) * *ldb;
    for (long i = 0; i < *nbest; i++)
        if (labs[i] == *label) return;
    // Row nbest + 1 holds -BIG, which stops the walk; the column's end
    // stops it where no such row was made.
    long i = 0;
    while (i + 1 < *ldb && *value <= vals[i + 1]) {
        vals[i] = vals[i + 1];
        labs[i] = labs[i + 1];
        i++;
    }
    vals[i] = *value;
    labs[i] = *label;
}

void back_(const float *wsrc, float *wdst, const int32_t *n, const int32_t *map, const int32_t *ld,
           const int32_t *pivots, const int32_t *npiv, const int32_t *tree, const float *rss0, float *rss,
           int32_t *var, float *last_rss, const float *thresholds, int32_t *eligible, const int32_t *copy,
           const int32_t *first, int32_t *ierr) {
    const long packed = static_cast<long>(*n) * (*n + 1) / 2;
    if (*copy) std::copy(wsrc, wsrc + packed, wdst);
    packed_matrix W{wdst, map, *ld};
    *ierr = 0;
    *eligible = 1;
    float current = *rss0;
    for (long t = *first; t <= *npiv; t++) {
        const int32_t x = pivots[t - 1];
        if (x < 1 || x >= *n) {
            *ierr = 1;
            return;
        }
        const float e = W(x, x), b = W(x, *n);
        if (*tree == 2 ? !(e >= thresholds[x - 1]) : !(e < 0)) *eligible = 0;
        current -= b * b / e;
        rss[t - 1] = current;
        pivot_(wdst, n, &x, map, ld, n);
        *var = x;
    }
    *last_rss = current;
}

void leaps2_(float *a, const int32_t *m_, const int32_t *ld_, const int32_t *df_, const int32_t *method_,
             const int32_t *nbest_, const float *tol, int32_t *labels, float *crit, int32_t *sizes, int32_t *count,
             const int32_t *ldb_, float *packed, float *thresholds, float *, float *, float *, float *, float *valtab,
             int32_t *, int32_t *map, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *,
             int32_t *, int32_t *, int32_t *labtab, int32_t *codes) {
    const int32_t m = *m_, ld = *ld_, df = *df_, method = *method_, nbest = *nbest_, ldb = *ldb_;
    if (m < 3 || ld <= m || df <= m || nbest < 1 || nbest > ldb - 1 || method < 1 || method > 3) out_of_bounds();
    const int32_t n1 = m + 1;
    auto A = [&](long i, long j) -> float & { return a[(i - 1) + (j - 1) * static_cast<long>(ld)]; };
    const float tss = A(n1, n1);
    float scale = tss / 100;
    if (method == 2) scale /= static_cast<float>(df);
    if (!(scale > 0)) rtl_abort("Error: leaps2: Diagonal element <= 0");
    for (long j = 1; j <= n1; j++) {
        thresholds[j - 1] = *tol * A(j, j);
        if (!(thresholds[j - 1] > 0)) rtl_abort("Error: leaps2: Diagonal element <= 0");
    }
    // The upper triangle is the input; the lower becomes its mirror.
    for (long j = 1; j <= n1; j++)
        for (long i = j + 1; i <= n1; i++) A(i, j) = A(j, i);
    const float big = static_cast<float>(df) * (2 * tss);
    for (long c = 0; c < n1; c++)
        for (long r = 0; r < ldb; r++) {
            valtab[r + c * ldb] = r < nbest ? big : -big;
            labtab[r + c * ldb] = 0;
        }
    long position = 0;
    for (long i = 1; i <= n1; i++)
        for (long c = i; c <= n1; c++) {
            position++;
            map[(i - 1) + (c - 1) * ld] = map[(c - 1) + (i - 1) * ld] = static_cast<int32_t>(position);
            packed[position - 1] = A(i, c);
        }
    const long psize = position;
    for (long j = 1; j <= m; j++) codes[j - 1] = m - j <= 31 ? static_cast<int32_t>(uint32_t{1} << (m - j)) : 0;

    kept_lists kept{valtab, labtab, nbest, ldb, ld, method, df, m};
    packed_matrix W{packed, map, ld};
    std::vector<int32_t> order(m);
    for (long j = 0; j < m; j++) order[j] = static_cast<int32_t>(j + 1);

    // The screen: forward selection, one variable per step.
    int32_t label = 0;
    long p = m;
    for (long s = 1; s <= m; s++) {
        long choice = 0;
        for (long t = s; t <= m; t++) {
            const int32_t v = order[t - 1];
            if (!(W(v, v) >= thresholds[v - 1])) continue;
            const float rss = W(n1, n1) - W(v, n1) * W(v, n1) / W(v, v);
            if (rss < valtab[nbest - 1 + (s - 1) * ldb]) choice = t;
            if (rss < kept.worst(s)) kept.offer(rss, label + codes[v - 1], static_cast<int32_t>(s));
        }
        if (choice == 0 || valtab[nbest - 1 + (s - 1) * ldb] == big) {
            p = s - 1;
            break;
        }
        std::swap(order[choice - 1], order[s - 1]);
        label += codes[order[s - 1] - 1];
        pivot_(packed, &n1, &order[s - 1], map, ld_, &n1);
    }
    if (p < m) {
        const int32_t no = 0, free = not_given_marker;
        const char *head = "Screen-matrix singular: Variables";
        int32_t len = 33;
        encs00_(head, &len, &no, 33);
        for (long t = p + 1; t <= m; t++) enci00_(&order[t - 1], &free);
        len = 8;
        encs00_(" deleted", &len, &no, 8);
        const int32_t message_unit = 2;
        prtfil_(&message_unit);
    }
    if (p < 3) {
        // No result: count stays as the caller set it, and labels name the
        // deleted variables so that the caller can say which they are.
        for (long t = p + 1; t <= m; t++) labels[t - p - 1] = order[t - 1];
        return;
    }

    const float rss_all = W(n1, n1);
    kept.twice_variance = 2 * rss_all / static_cast<float>(df - p);
    const float V = kept.twice_variance;
    if (method != 1)
        for (long k = 1; k <= p; k++)
            for (long r = 0; r < nbest; r++) {
                const float rss = valtab[r + (k - 1) * ldb];
                if (rss == big) continue;
                const float c = kept.criterion(rss, k);
                if (c < kept.worst(n1)) kept.offer(c, labtab[r + (k - 1) * ldb], n1);
            }

    // Matrices per depth: the inverse one (swept on S) and the forward one
    // (swept on B); depth 1 is the root.
    std::vector<float> inverse(static_cast<size_t>(psize) * (p + 1)), forward(inverse.size());
    std::copy(packed, packed + psize, inverse.data() + psize);
    position = psize;
    for (long i = 1; i <= n1; i++)
        for (long c = i; c <= n1; c++) forward[position++] = A(i, c);

    bool any = false;
    for (long k = p - 1; k >= 1 && !any; k--) any = kept.may_improve(rss_all, k);
    if (any) search(kept, codes, map, ld, n1, psize, inverse, forward, p, rss_all,
                    std::vector<int32_t>(order.begin(), order.begin() + p), thresholds);

    *count = 0;
    for (long k = 1; k <= p; k++)
        for (long r = nbest - 1; r >= 0; r--) {
            const float rss = valtab[r + (k - 1) * ldb];
            if (rss == big) break;
            const long at = (*count)++;
            labels[at] = labtab[r + (k - 1) * ldb];
            sizes[at] = static_cast<int32_t>(k);
            if (method == 1) crit[at] = 100 - rss / scale;
            else if (method == 2) crit[at] = 100 - (rss / static_cast<float>(df - k)) / scale;
            else crit[at] = 2 * (rss + static_cast<float>(k) * V) / V - static_cast<float>(df) + 1;
        }
}

void leaps_(float *a, const int32_t *m, const int32_t *ld, const int32_t *df, const int32_t *method,
            const int32_t *nbest, const float *tol, int32_t *labels, float *crit, int32_t *sizes, int32_t *count,
            float *rwork, int32_t *iwork) {
    if (*m < 3 || *ld <= *m || *nbest < 1) out_of_bounds();
    const long n1 = *m + 1, l = *ld, rows = *nbest + 1;
    const long packed = n1 * (n1 + 1) / 2, store = n1 * (n1 + 1) * (n1 + 2) / 6;
    float *r = rwork;
    float *w = r, *thresholds = w + packed, *forward_store = thresholds + l, *inverse_store = forward_store + store,
          *inverse_rss = inverse_store + store, *forward_rss = inverse_rss + l, *valtab = forward_rss + l;
    int32_t *forward_vars = iwork, *map = forward_vars + l * l, *inverse_order = map + l * l,
            *forward_order = inverse_order + l * l, *node_stack = forward_order + l * l, *node_count = node_stack + l,
            *inverse_deepest = node_count + l, *forward_deepest = inverse_deepest + l,
            *offsets = forward_deepest + l, *forward_labels = offsets + l, *inverse_labels = forward_labels + l,
            *labtab = inverse_labels + l, *codes = labtab + rows * l;
    const int32_t ldb = static_cast<int32_t>(rows);
    leaps2_(a, m, ld, df, method, nbest, tol, labels, crit, sizes, count, &ldb, w, thresholds, forward_store,
            inverse_store, inverse_rss, forward_rss, valtab, forward_vars, map, inverse_order, forward_order,
            node_stack, node_count, inverse_deepest, forward_deepest, offsets, forward_labels, inverse_labels,
            labtab, codes);
}
