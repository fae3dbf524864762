// Hierarchical clustering.  While hcp_ runs, each live cluster is known by
// the number of one of its objects (a merged cluster takes the higher of
// the two); size(k) > 0 while cluster k lives; rowmin(i) is the smallest
// d(i, j) over the live j > i, or the sentinel when stale or absent.  The
// sentinel 1e38 is above every dissimilarity the command lets through.
#include "stats/cluster/hierarchical.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ffi/ffi.h"
#include "stats/classic/classic_state.h"
#include "stats/classic/classic.h"
#include "stats/cluster/interrupts.h"

namespace {

// Builds a merge tree from packed single-precision dissimilarities and answers questions about it.
// zhclus_ checks the arguments and calls hcp_, which makes n - 1 merges and uses d as its work
// area; hcp_ writes the two sides of a merge as object numbers. tree_ then rewrites them so that
// -a means object a and a positive s means the result of merge s, and derives the leaf order.
// cutree_ and subtre_ read that signed form, so they must not be given hcp_'s direct output.
constexpr float sentinel = 1e38f;

// Position (from 0) of the pair i < j, both from 1, in the packed layout.
long packed(long i, long j, long n) { return (i - 1) * n - i * (i - 1) / 2 + j - i - 1; }

// Takes the two objects in either order, but they must differ: the layout has no place for a
// diagonal.
float &pair(float *d, long n, long a, long b) { return d[a < b ? packed(a, b, n) : packed(b, a, n)]; }

// Merges cluster i into j: for the other live clusters k, the rule's value from d(k, i) and d(k,
// j) replaces d(k, j). Entries of i stay behind and are skipped from then on because its size is
// 0.
template <typename Rule>
void update_with(float *d, long n, long i, long j, float *size, Rule rule) {
    for (long k = 1; k <= n; k++) {
        if (k == i || k == j || !(size[k - 1] > 0.5f)) continue;
        float &kj = pair(d, n, k, j);
        kj = rule(pair(d, n, k, i), kj, size[i - 1], size[j - 1]);
    }
    // Sizes change after the loop because the rule weighs by the sizes before the merge.
    size[j - 1] += size[i - 1];
    size[i - 1] = 0;
}

}  // namespace

// Gives the smallest value, not its place; hcp_ looks up the partner later. Without a live j > i,
// as for i = n, the sentinel comes back.
float newmin_(const float *d, const int32_t *n, const float *size, const int32_t *i) {
    float best = sentinel;
    for (long j = *i + 1; j <= *n; j++)
        if (size[j - 1] > 0 && d[packed(*i, j, *n)] < best) best = d[packed(*i, j, *n)];
    return best;
}

// Average linkage weighted by cluster size: sizes 2 for i and 1 for j, with distances 3 and 6,
// give (1 * 6 + 2 * 3) / 3 = 4.
void hcmavm_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size) {
    update_with(d, *n, *i, *j, size, [](float ki, float kj, float si, float sj) {
        return static_cast<float>((static_cast<long double>(sj) * kj + static_cast<long double>(si) * ki) /
                                  (static_cast<long double>(si) + sj));
    });
}

// Single linkage: the nearer of the two distances survives, whatever the sizes.
void hcmmim_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size) {
    update_with(d, *n, *i, *j, size, [](float ki, float kj, float, float) { return std::min(ki, kj); });
}

// Complete linkage: the farther of the two distances survives.
void hcmmam_(float *d, const int32_t *n, const int32_t *i, const int32_t *j, float *size) {
    update_with(d, *n, *i, *j, size, [](float ki, float kj, float, float) { return std::max(ki, kj); });
}

void hcp_(float *d, const int32_t *n, const int32_t *isdist, cluster_update update, int32_t *left,
          int32_t *right, float *height, float *size, float *rowmin) {
    const long nn = *n;
    const int32_t pairs = static_cast<int32_t>(nn * (nn - 1) / 2);
    // Only the lowest bit counts, so -1 and 1 both mean distances.
    const bool distances = *isdist & 1;
    if (!distances) negate_(d, &pairs);  // the most similar pair is then the smallest
    for (long k = 0; k < nn; k++) size[k] = 1;
    for (int32_t r = 1; r < nn; r++) rowmin[r - 1] = newmin_(d, n, size, &r);
    for (long s = 1; s <= nn - 1; s++) {
        cluster_check_interrupt();
        // Finds the row with the smallest minimum; the strict comparison lets the lowest row win a
        // tie.
        long i = 1;
        float m = rowmin[0];
        for (long r = 2; r <= nn - 1; r++)
            if (rowmin[r - 1] < m) {
                m = rowmin[r - 1];
                i = r;
            }
        // rowmin holds no partner, so the first live j that reaches the minimum is sought again.
        // The search ends at n without testing it, as a row with a minimum must have a partner.
        long j = i + 1;
        while (j < nn && !(size[j - 1] > 0 && d[packed(i, j, nn)] <= m)) j++;
        height[s - 1] = m;
        left[s - 1] = static_cast<int32_t>(i);
        right[s - 1] = static_cast<int32_t>(j);
        // Rows whose minimum the merge may change (values before the update).
        for (long r = 1; r < j; r++) {
            if (r == i) continue;
            // The rules give a value between the two old ones. For r < i both old values lie in
            // row r, so its minimum can change only if one of them equalled it. For i < r < j the
            // value d(i, r) lies outside row r and may bring in something smaller. Rows beyond j
            // hold neither cluster and need no check.
            const bool stale = r > i ? d[packed(r, j, nn)] == rowmin[r - 1] || d[packed(i, r, nn)] < rowmin[r - 1]
                                     : d[packed(r, j, nn)] == rowmin[r - 1] || d[packed(r, i, nn)] == rowmin[r - 1];
            if (stale) rowmin[r - 1] = sentinel;
        }
        const int32_t ci = static_cast<int32_t>(i), cj = static_cast<int32_t>(j);
        update(d, n, &ci, &cj, size);
        // The last merge needs no refreshed minima. Heights of similarities were made from negated
        // values, so their sign is turned back here.
        if (s == nn - 1) {
            if (!distances)
                for (long k = 0; k < nn - 1; k++) height[k] = -height[k];
            return;
        }
        size[i - 1] = 0;
        // Keeps the dead row out of the search for the smallest minimum.
        rowmin[i - 1] = sentinel;
        // The rescan must follow update, so that it sees the new distances and sizes.
        for (int32_t r = 1; r < j; r++)
            if (size[r - 1] > 0 && rowmin[r - 1] == sentinel) rowmin[r - 1] = newmin_(d, n, size, &r);
        // The whole of row j was rewritten by the merge, so its minimum is taken afresh; row n has
        // no pairs of its own.
        if (j < nn) rowmin[j - 1] = newmin_(d, n, size, &cj);
    }
}

// work[a - 1] remembers the latest merge that object number a took part in. Merges (1,2) and (2,3)
// become (-1,-2) and (1,-3): the second 2 stands for the cluster made in step 1.
void treebd_(int32_t *left, int32_t *right, const int32_t *n, int32_t *work) {
    std::fill(work, work + *n, 0);
    for (int32_t s = 1; s < *n; s++) {
        for (int32_t *side : {left, right}) {
            const int32_t a = side[s - 1];
            side[s - 1] = work[a - 1] ? work[a - 1] : -a;
            work[a - 1] = s;
        }
    }
}

// Puts the side with the lower height on the left, a single object counting as height 0. Equal
// heights keep their order.
void treecn_(int32_t *left, int32_t *right, const float *height, const int32_t *n) {
    for (long s = 0; s < *n - 1; s++) {
        const float hl = left[s] > 0 ? height[left[s] - 1] : 0;
        const float hr = right[s] > 0 ? height[right[s] - 1] : 0;
        if (hl > hr) std::swap(left[s], right[s]);
    }
}

// work is a stack of right sides still to visit. With merges (-1,-2) and (-3,1) the walk starts at
// merge 2, places 3, takes up merge 1 and places 1 and 2, giving 3, 1, 2. At least two objects are
// needed.
void treelv_(const int32_t *left, const int32_t *right, const int32_t *n, int32_t *order, int32_t *work) {
    long pending = 0, placed = 0;
    int32_t t = *n - 1;
    for (;;) {
        while (t > 0) {
            work[pending++] = right[t - 1];
            t = left[t - 1];
        }
        order[placed++] = -t;
        if (pending == 0) return;
        t = work[--pending];
    }
}

void tree_(int32_t *left, int32_t *right, const float *height, const int32_t *n, int32_t *order,
           int32_t *work) {
    // The order matters: the later two steps read the signs set here, and swapping sides changes
    // the leaf order.
    treebd_(left, right, n, work);
    treecn_(left, right, height, n);
    treelv_(left, right, n, order, work);
}

void cutree_(const int32_t *left, const int32_t *right, const float *height, const int32_t *n,
             const int32_t *k, const float *h, int32_t *groups, int32_t *mgroup, float *gheight,
             int32_t *ngroups) {
    const long nn = *n;
    std::fill(groups, groups + nn, 0);
    std::fill(mgroup, mgroup + std::max(nn - 1, 0L), 0);
    long kept = nn - 1;
    if (*k >= 1) {
        // n objects joined by n - k merges leave k groups: n = 5 and k = 2 keep merges 1 to 3.
        kept = nn - *k;
    } else {
        for (long s = 1; s <= nn - 1; s++)
            if (height[s - 1] >= *h) {
                // The first merge at or above h and all later ones are cut, so a height equal to h
                // is not kept.
                kept = s - 1;
                break;
            }
    }
    *ngroups = 0;
    // A merge has a higher number than the merges it joins, so going down, a group number arrives
    // before it is needed. A merge still at 0 is the top of a new group, and its height becomes
    // the group's height.
    for (long s = kept; s >= 1; s--) {
        if (mgroup[s - 1] == 0) {
            mgroup[s - 1] = ++*ngroups;
            gheight[*ngroups - 1] = height[s - 1];
        }
        for (int32_t e : {left[s - 1], right[s - 1]}) {
            if (e < 0)
                groups[-e - 1] = mgroup[s - 1];
            else
                mgroup[e - 1] = mgroup[s - 1];
        }
    }
    // Objects untouched by the kept merges become groups of their own; this covers k = n, where no
    // merge is kept.
    for (long a = 1; a <= nn; a++)
        if (groups[a - 1] == 0) {
            groups[a - 1] = ++*ngroups;
            gheight[*ngroups - 1] = 0;
        }
}

void subtre_(const int32_t *left, const int32_t *right, const float *height, const int32_t *order,
             const int32_t *n, const int32_t *which, const int32_t *m, int32_t *nleft,
             int32_t *nright, float *nheight, int32_t *norder, int32_t *nn, int32_t *wobj,
             int32_t *wmerge) {
    const long objects = *n, chosen = *m;
    long top = objects - 1;
    if (chosen >= 2) {
        // Follows the chosen objects upwards until all lie in one cluster. With merges (-1,-2),
        // (-3,1), (-4,2) and objects 1 and 3, the entries go from -1, -3 to 1, -3 to 2, 2, so the
        // top is merge 2.
        for (long i = 0; i < chosen; i++) wobj[i] = -which[i];
        for (long s = 1; s <= objects - 1; s++) {
            if (std::all_of(wobj, wobj + chosen, [&](int32_t v) { return v == wobj[0]; })) {
                top = s - 1;
                break;
            }
            for (long i = 0; i < chosen; i++)
                if (wobj[i] == left[s - 1] || wobj[i] == right[s - 1]) wobj[i] = static_cast<int32_t>(s);
        }
    } else {
        // A single entry in which is taken as a merge number, not an object.
        top = which[0];
    }
    std::fill(wmerge, wmerge + objects - 1, 0);
    // wobj now becomes a set of flags by object number. A subtree keeps the old object numbers, so
    // they can exceed n when such a tree is passed in; the largest in order sets the extent.
    std::fill(wobj, wobj + *std::max_element(order, order + objects), 0);
    wmerge[top - 1] = 1;
    for (long s = top; s >= 1; s--) {
        if (wmerge[s - 1] == 0) continue;
        for (int32_t e : {left[s - 1], right[s - 1]}) {
            if (e < 0)
                wobj[-e - 1] = 1;
            else
                wmerge[e - 1] = 1;
        }
    }
    int32_t q = 0;
    for (long s = 1; s <= top; s++) {
        if (wmerge[s - 1] == 0) continue;
        // The flag is replaced by the new number. Going upwards, the merges being joined already
        // have theirs: marked merges 1, 3, 4 become 1, 2, 3.
        wmerge[s - 1] = ++q;
        nleft[q - 1] = left[s - 1] < 0 ? left[s - 1] : wmerge[left[s - 1] - 1];
        nright[q - 1] = right[s - 1] < 0 ? right[s - 1] : wmerge[right[s - 1] - 1];
        nheight[q - 1] = height[s - 1];
    }
    *nn = q + 1;
    // Leaves of one subtree stand together in order, so a single run of q + 1 entries copies them.
    long first = 0;
    while (first < objects && wobj[order[first] - 1] == 0) first++;
    for (long k = 0; k < *nn; k++) norder[k] = order[first + k];
}

int32_t zhclus_(int32_t *argdir) {
    command_call call;
    if (!call.open(argdir, classic_st().hclus_name, {"dist", "method", "sim"})) return 3;
    int32_t dist = call.find(0);
    if (dist) coehis_(&dist, &dist);
    int32_t method = call.find(1);
    const int32_t method_name = method ? first_string(&method) : old_s_string("compact");
    int32_t sim = call.find(2, false);
    if (int32_t bad = call.check_leftovers()) return bad;
    if (!dist && !sim) return call.fail("Must give distance or similarity matrix");
    // A similarity wins if both were given.
    int32_t x = sim ? sim : dist;
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER, refuse = 0;
    const int32_t size_name = old_s_string("Size"), data_name = old_s_string("Data");
    if (sim) coehis_(&x, &x);
    int32_t n = 0, data = 0;
    long given = 0;
    if (int32_t size = xtfrom_(&x, &size_name)) {
        ssrclangcoeves_(&size, &size, &integer, &refuse);
        n = item_address(size)[2] > 0 ? integer_values(size)[0] : 0;
        data = xtfrom_(&x, &data_name);
        if (!data) return call.fail("Invalid dissimilarity structure: no Data");
        ssrclangcoeves_(&data, &data, &single, &refuse);
        given = item_address(data)[2];
    } else {
        int32_t dim = 0;
        coemas_(&x, &data, &dim, &single, &refuse);
        n = integer_values(dim)[0];
        if (integer_values(dim)[1] != n) return call.fail("Distance or similarity matrix must be square");
        float *v = single_values(data);
        const int32_t no = 0;
        // v serves as both source and target, and is afterwards counted as n * (n - 1) / 2 packed
        // values.
        tolowr_(v, &n, &n, v, &no);
        given = static_cast<long>(n) * (n - 1) / 2;
    }
    // What merging could not survive: checked before it starts.
    if (n < 2) return call.fail("Need at least two objects to cluster");
    const long pairs = static_cast<long>(n) * (n - 1) / 2;
    if (given < pairs) return call.fail("Dissimilarities shorter than Size needs");
    float *d = single_values(data);
    // Written as a negated comparison so that NaN is refused too; the absolute value keeps negated
    // similarities below the sentinel as well.
    for (long k = 0; k < pairs; k++)
        if (!(std::fabs(d[k]) < sentinel)) return call.fail("Dissimilarities must be finite and below 1e38");
    // The rules must stand in the order of the names matched below, since kind picks the entry.
    static constexpr cluster_update rules[] = {hcmavm_, hcmmim_, hcmmam_};
    const int32_t kind = match_name(method_name, {"average", "connected", "compact"});
    if (kind < 1) return call.fail("Invalid method");
    const int32_t zero = 0, two = 2, merges = n - 1;
    int32_t merge = alcmasi_(&integer, &merges, &two, nullptr, &zero);
    int32_t heights = alcvesr_(&single, &merges, nullptr, &zero);
    int32_t order = alcvesi_(&integer, &n, nullptr, &zero);
    std::vector<float> size(n), rowmin(n);
    std::vector<int32_t> work(n);
    int32_t *lr = integer_values(xtfrom_(&merge, &data_name));
    float *h = single_values(heights);
    const int32_t isdist = sim ? 0 : -1;
    // The merge matrix has two columns of n - 1 entries, so lr is the left side and lr + merges
    // the right.
    hcp_(d, &n, &isdist, rules[kind - 1], lr, lr + merges, h, size.data(), rowmin.data());
    tree_(lr, lr + merges, h, &n, integer_values(order), work.data());
    int32_t result = alcdir_(&two, &call.name, &zero), count = 0;
    const int32_t merge_name = old_s_string("merge"), height_name = old_s_string("height"),
                  order_name = old_s_string("order");
    zzrtrn_(&result, &count, &merge, &merge_name);
    zzrtrn_(&result, &count, &heights, &height_name);
    zzrtrn_(&result, &count, &order, &order_name);
    item_address(result)[DIR_COUNT] = count;
    return result;
}
