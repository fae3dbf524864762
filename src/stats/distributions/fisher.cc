// Fisher's exact test for r x c tables by the network algorithm: columns are
// the stages, a node is the multiset of row totals still to fill, an arc is
// one column of counts.  Each node keeps its past path values (merged within
// 0.001) with their frequencies; bounds on the value the remaining columns
// can add decide whether all, none or only some completions of a node count.
// An optional hybrid mode replaces the enumeration below a node by a
// chi-square probability where Cochran's conditions hold.
#include <S.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "numerical/elementary/elementary.h"
#include "core/evaluator.h"
#include "core/core.h"
#include "stats/distributions/fisher_bounds.h"
#include "stats/distributions/fisher_network.h"
#include "stats/distributions/kernels.h"

namespace {

using fisher::max_dim;
constexpr int max_total = 200;   // the log tables' reach
constexpr int32_t empty_key = -9999;

// Error codes beyond the network's own (-1, k, 10 k).
constexpr int32_t code_too_large = -2;   // more than 10 rows or columns, a total above 200, a negative count
constexpr int32_t code_count_overflow = -3;  // a path frequency passed the 32-bit range

struct network {
    double F[max_total + 1];  // log i!
    double G[max_total + 1];  // log i (G[0] unused)
    int ncol = 0;
    int c[max_dim + 1];        // sorted column totals, c[1] largest
    int D[max_dim + 1];        // running sums of c
    double A[max_dim + 1];     // F[D(k)]
    double B[max_dim + 1];     // F[c(1)] + ... + F[c(k)]
    double L0 = 0, OBS = 0, pre = 0;
    bool hybrid = false;
    int32_t base = 0, hash = 0, capacity = 0;
    int32_t *keys, *heads, *links, *counts;
    double *values;
    int32_t entries[2] = {0, 0};
    int32_t code = 0;
    // Path bounds (vmax, vmin) of the remaining subtables of the current
    // stage by node key: many arcs of a stage lead to the same remainder.
    std::unordered_map<int32_t, std::pair<double, double>> bounds;
    std::vector<double> mass;  // prefix masses of the node being expanded
};

}  // namespace

namespace fisher {

void dfexsort_(const int *x, int *out, int n, int *count) {
    for (int i = 0; i < n; i++) {
        int v = x[i], j = i;
        while (j > 0 && out[j - 1] < v) out[j] = out[j - 1], j--;
        out[j] = v;
    }
    int m = 0;
    while (m < n && out[m] > 0) m++;
    *count = m;
}

// Lx is formed afresh from the arc each time rather than carried from the
// last one, so that equal arcs get equal values however they were reached.
void dfexgenr_(const double *F, int *rem, const int *s, int ck, int n, int *first, int *done, double *Lx) {
    *done = 0;
    // Rows from `from` on take greedily what is left; what they could not take.
    auto refill = [&](int from, int left) {
        for (int i = from; i < n; i++) {
            int x = std::min(s[i], left);
            rem[i] = s[i] - x;
            left -= x;
        }
        return left;
    };
    auto value = [&] {
        *Lx = F[ck];
        for (int i = 0; i < n; i++) *Lx -= F[s[i] - rem[i]];
    };
    if (*first) {
        *first = 0;
        if (refill(0, ck) > 0) *done = 1;
        else value();
        return;
    }
    // Pass back over the rows that are full, then the row found; the nearest
    // row above that still takes something gives one unit, and the rows
    // below it are filled again with what was collected and that unit.
    int i = n - 1, collected = 0;
    for (; i >= 0 && rem[i] == 0; i--) collected += s[i];
    if (i < 0 || collected == ck) {
        *done = 1;
        return;
    }
    collected += s[i] - rem[i];
    int j = i - 1;
    while (j >= 0 && rem[j] == s[j]) j--;
    if (j < 0) {
        *done = 1;
        return;
    }
    rem[j]++;
    refill(j + 1, collected + 1);
    value();
}

bool dfexhybrid_(const double *G, const int *r, int n, const int *c, int kk, int N, double obs, double V,
                 double Lrem, double *pv) {
    int small = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < kk; j++) {
            double e = static_cast<double>(r[i] * c[j]) / N;
            if (e < 1) return false;
            if (e < 5) small++;
        }
    if (100 * small / (n * kk) >= 20) return false;
    double df = static_cast<double>((n - 1) * (kk - 1));
    double sc = 0, sr = 0;
    for (int j = 0; j < kk; j++) sc += G[c[j]];
    for (int i = 0; i < n; i++) sr += G[r[i]];
    double W = df * 1.837877 + (n - 1) * sc + (kk - 1) * sr - (n * kk - 1) * G[N];
    double X = -W - 2 * (obs - V - Lrem);
    *pv = X <= 0 ? 1 : 1 - S_pchisq(X, df);
    return true;
}

}  // namespace fisher

namespace {


// ---- the stage stores -------------------------------------------------------
// Store s uses column s of each work table: keys and heads hash entries,
// links, counts and values capacity entries.  A node's entries form a list
// in ascending order of value.

// Key of totals s[0..n-1] (descending): digits in the key base, the largest
// total least significant.  Returns false when the key passes 32 bits.
bool node_key(const network &net, const int *s, int n, int32_t *key) {
    int64_t k = 0;
    for (int i = n - 1; i >= 0; i--) {
        k = k * net.base + s[i];
        if (k > INT32_MAX) return false;
    }
    *key = static_cast<int32_t>(k);
    return true;
}

int decode_key(const network &net, int32_t key, int *s) {
    int n = 0;
    while (key > 0 && n < max_dim) {
        s[n++] = key % net.base;
        key /= net.base;
    }
    return n;
}

// A new entry of store t; false (and the stage's code) when it is full.
bool new_entry(network &net, int t, int k, double V, int32_t f, int32_t link, int32_t *at) {
    if (net.entries[t] >= net.capacity) {
        net.code = 10 * k;
        return false;
    }
    int32_t e = net.entries[t]++;
    int64_t i = static_cast<int64_t>(t) * net.capacity + e;
    net.values[i] = V;
    net.counts[i] = f;
    net.links[i] = link;
    *at = e;
    return true;
}

// Where the last value put on a node stopped: every entry up to `prev` is
// more than 0.001 below it, so a larger value put next may walk on from there.
struct cursor {
    int32_t slot = -1;  // the node's key slot, once found
    int32_t prev = -1;  // entry before the last stop, -1 for the head
};

// Puts the past value V with frequency f on node key of store t.  Values put
// through one cursor must ascend.
bool put_node(network &net, int t, int k, int32_t key, double V, int32_t f, cursor &at) {
    int32_t *keys = net.keys + static_cast<int64_t>(t) * net.hash;
    int32_t *heads = net.heads + static_cast<int64_t>(t) * net.hash;
    int32_t *links = net.links + static_cast<int64_t>(t) * net.capacity;
    int32_t *counts = net.counts + static_cast<int64_t>(t) * net.capacity;
    double *values = net.values + static_cast<int64_t>(t) * net.capacity;
    int32_t slot = at.slot;
    if (slot < 0) {
        int32_t start = key % net.hash;
        for (int32_t probe = 0; probe < net.hash; probe++) {
            int32_t i = (start + probe) % net.hash;
            if (keys[i] == empty_key || keys[i] == key) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            net.code = k;
            return false;
        }
        at.slot = slot;
        if (keys[slot] == empty_key) {
            keys[slot] = key;
            return new_entry(net, t, k, V, f, -1, &heads[slot]);
        }
    }
    int32_t prev = at.prev;
    for (int32_t e = prev < 0 ? heads[slot] : links[prev]; e >= 0; prev = e, e = links[e]) {
        if (std::fabs(V - values[e]) <= 0.0010000000474974513) {
            if (counts[e] > INT32_MAX - f) {
                net.code = code_count_overflow;
                return false;
            }
            counts[e] += f;
            at.prev = prev;
            return true;
        }
        if (values[e] >= V) break;
    }
    at.prev = prev;
    int32_t next = prev < 0 ? heads[slot] : links[prev], e;
    if (!new_entry(net, t, k, V, f, next, &e)) return false;
    if (prev < 0) heads[slot] = e;
    else links[prev] = e;
    return true;
}

// ---- one node ---------------------------------------------------------------

// The largest (vmax) and smallest (vmin) value the columns c(1..kk) can add
// to a node with remaining rows r (n, descending, positive).
void path_bounds(const network &net, const int *r, int n, int kk, double *vmax, double *vmin) {
    const int *c = net.c + 1;
    while (kk > 0 && c[kk - 1] == 0) kk--;  // zero columns add nothing
    *vmax = *vmin = net.B[kk];
    if (net.hybrid) fisher::dfexmini_(net.F, r, c, n, kk, net.D[kk], vmax);
    else fisher::dfexminil_(net.F, r, c, n, kk, net.D[kk], vmax);
    fisher::dfexmaxi_(net.F, r, c, n, kk, vmin);
}

struct past {
    double value;
    int32_t count;
};

// Expands a node of stage k (totals s[0..n-1]) with its past entries over
// every column vector x of total c(k), x_i <= s_i, in decreasing
// lexicographic order; the daughters go to store t.
bool expand_node(network &net, int k, const int *s, int n, const std::vector<past> &entries, int t) {
    const int ck = net.c[k];
    // mass[i]: the entries before i weighted by exp(value - top); when the
    // values spread too far for that to stay in range, each entry is summed
    // on its own.
    double top = entries.back().value;
    bool massed = entries.front().value - top > -700;
    std::vector<double> &mass = net.mass;
    mass.assign(entries.size() + 1, 0.0);
    for (size_t e = 0; massed && e < entries.size(); e++)
        mass[e + 1] = mass[e] + entries[e].count * std::exp(entries[e].value - top);
    auto arc = [&](const int *rem, double Lx) {
        int sorted[max_dim], m;
        fisher::dfexsort_(rem, sorted, n, &m);
        double Lrem = net.A[k - 1];
        for (int i = 0; i < m; i++) Lrem -= net.F[sorted[i]];
        double vmax, vmin;
        int32_t key = 0;
        bool keyed = node_key(net, sorted, m, &key);
        if (k - 1 == 1) {
            vmax = vmin = Lrem;
        } else if (auto hit = keyed ? net.bounds.find(key) : net.bounds.end(); hit != net.bounds.end()) {
            vmax = hit->second.first;
            vmin = hit->second.second;
        } else {
            path_bounds(net, sorted, m, k - 1, &vmax, &vmin);
            if (keyed) net.bounds.emplace(key, std::make_pair(vmax, vmin));
        }
        // The entries ascend in value, so those whose every completion counts
        // form a prefix (one exp for them all, from the masses) and those
        // that no completion reaches a suffix.
        const double obs = net.OBS * 1.0000100135803223;
        auto first = entries.begin();
        auto kept = std::partition_point(first, entries.end(),
                                         [&](const past &p) { return p.value + Lx + vmax <= obs; });
        auto dropped = std::partition_point(kept, entries.end(),
                                            [&](const past &p) { return !(p.value + Lx + vmin > obs); });
        size_t all = kept - first;
        if (all > 0 && massed) {
            net.pre += std::exp(top + Lx + Lrem + net.L0) * mass[all];
        } else {
            for (auto p = first; p != kept; ++p) net.pre += p->count * std::exp(p->value + Lx + Lrem + net.L0);
        }
        cursor at;
        // Cochran's conditions depend on the subtable alone: once declined,
        // the test is not tried again for this arc.
        bool hybrid = net.hybrid && k - 1 > 1;
        for (auto p = kept; p != dropped; ++p) {
            double V = p->value + Lx, pv;
            if (hybrid && fisher::dfexhybrid_(net.G, sorted, m, net.c + 1, k - 1, net.D[k - 1], net.OBS, V, Lrem, &pv)) {
                net.pre += p->count * std::exp(V + Lrem + net.L0) * pv;
                continue;
            }
            hybrid = false;
            if (!keyed) {
                net.code = -1;
                return false;
            }
            if (!put_node(net, t, k, key, V, p->count, at)) return false;
        }
        return true;
    };
    int rem[max_dim], first = 1, done = 0;
    double Lx = net.F[ck];
    for (;;) {
        fisher::dfexgenr_(net.F, rem, s, ck, n, &first, &done, &Lx);
        if (done) return true;
        if (!arc(rem, Lx)) return false;
    }
}

}  // namespace

extern "C" {

// Fisher's exact test of an nrow x ncol table (by columns); see the error
// codes above and the network's own: -1 a key overflow, k a full key table at
// stage k, 10 k full entry arrays at stage k.  On an error pre holds the
// partial sum reached.
S_EXPORT void dfishexact_(int32_t *table, int32_t *nrow, int32_t *ncol, double *pre, int32_t *base,
                          int32_t *hash, int32_t *capacity, int32_t *hybrid, int32_t *keys,
                          int32_t *heads, int32_t *links, int32_t *counts, double *values,
                          int32_t *code) {
    network net;
    *code = 0;
    *pre = 0;
    int nr = *nrow, nc = *ncol;
    if (nr < 1 || nc < 1 || nr > max_dim || nc > max_dim) {
        *code = code_too_large;
        return;
    }
    int r[max_dim] = {}, cols[max_dim] = {};
    int64_t N = 0;
    for (int j = 0; j < nc; j++)
        for (int i = 0; i < nr; i++) {
            int32_t v = table[i + static_cast<int64_t>(j) * nr];
            if (v < 0 || v > max_total) {
                *code = code_too_large;
                return;
            }
            r[i] += v;
            cols[j] += v;
            N += v;
        }
    if (N > max_total || *hash < 1 || *capacity < 1) {
        *code = code_too_large;
        return;
    }
    net.F[0] = 0;
    net.G[0] = 0;
    for (int i = 1; i <= max_total; i++) {
        double arg = i + 1.0;
        net.F[i] = vexallgamma_(&arg);
        net.G[i] = std::log(static_cast<double>(i));
    }
    int m = *std::max_element(r, r + nr);
    if (*base == 0) *base = m + (m % 2) + 11;
    net.base = *base;
    double cells = 0;
    for (int j = 0; j < nc; j++)
        for (int i = 0; i < nr; i++) cells += net.F[table[i + static_cast<int64_t>(j) * nr]];
    // One row, one column or nothing to place: the observed table is the only one.
    if (nr < 2 || nc < 2 || N == 0) {
        *pre = 1;
        return;
    }
    int sorted[max_dim], positive;
    fisher::dfexsort_(cols, sorted, nc, &positive);
    net.ncol = nc;
    net.D[0] = 0;
    net.B[0] = 0;
    for (int k = 1; k <= nc; k++) {
        net.c[k] = sorted[k - 1];
        net.D[k] = net.D[k - 1] + net.c[k];
        net.A[k] = net.F[net.D[k]];
        net.B[k] = net.B[k - 1] + net.F[net.c[k]];
    }
    double rows = 0;
    for (int i = 0; i < nr; i++) rows += net.F[r[i]];
    net.L0 = rows - net.F[N];
    net.OBS = net.B[nc] - cells;
    net.hybrid = *hybrid != 0;
    net.hash = *hash;
    net.capacity = *capacity;
    net.keys = keys;
    net.heads = heads;
    net.links = links;
    net.counts = counts;
    net.values = values;
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(net.hash); i++) keys[i] = empty_key;

    // The first stage: the observed row totals in table order, one past entry.
    int cur = 0;
    std::vector<past> entries{{0.0, 1}};
    bool ok = expand_node(net, nc, r, nr, entries, 1 - cur);
    for (int k = nc - 1; ok && k >= 2; k--) {
        net.entries[cur] = 0;
        net.bounds.clear();
        if (net.entries[1 - cur] == 0) break;
        cur = 1 - cur;
        int32_t *ckeys = keys + static_cast<int64_t>(cur) * net.hash;
        int32_t *cheads = heads + static_cast<int64_t>(cur) * net.hash;
        const int32_t *clinks = links + static_cast<int64_t>(cur) * net.capacity;
        const int32_t *ccounts = counts + static_cast<int64_t>(cur) * net.capacity;
        const double *cvalues = values + static_cast<int64_t>(cur) * net.capacity;
        for (int32_t slot = 0; ok && slot < net.hash; slot++) {
            if (ckeys[slot] == empty_key) continue;
            // Large tables have millions of nodes; the work space is the caller's.
            check_signals(S_evaluator);
            int s[max_dim];
            int n = decode_key(net, ckeys[slot], s);
            ckeys[slot] = empty_key;
            entries.clear();
            for (int32_t e = cheads[slot]; e >= 0; e = clinks[e]) entries.push_back({cvalues[e], ccounts[e]});
            *nrow = n;
            ok = expand_node(net, k, s, n, entries, 1 - cur);
        }
    }
    *pre = net.pre;
    *code = net.code;
}

}  // extern "C"
