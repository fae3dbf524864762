// Growing classification and regression trees by recursive partitioning:
// node summaries, the stopping rules, the best split of a node on each
// predictor (numeric cuts, factor levels ordered by mean for a numeric
// response, every level subset in Gray-code order for a factor one).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/core.h"
#include "ffi/ffi_types.h"
#include "stats/trees/tree.h"
#include "stats/trees/tree_table.h"

KELB_ARG_SIGNATURES(smooth_tree_grow_signatures) = {
    {"allsplits", "x:dbl[nobs] y:dbl[nobs] w:dbl[nobs] nlevels:int nclass:int which:int[nobs] nobs:int "
                  "left_label:chr[ncand] right_label:chr[ncand] improvement:dbl[ncand] cut:dbl[ncand] "
                  "left_count:int[ncand] ncand:int min_child_size:int"},
    {"grow", "x:dbl[nobs*nvar] y:dbl[nobs] w:dbl[nobs] levels:int[nvar+1] which:int[nobs] nobs:int nvar:int "
             "node_number:int[2*nobs] split_var:int[2*nobs] left_label:chr[2*nobs] right_label:chr[2*nobs] "
             "node_count:int[2*nobs] node_dev:dbl[2*nobs] fitted:dbl[2*nobs] class_prob:dbl[2*nobs] "
             "min_node_size:int min_child_size:int min_dev_fraction:dbl[1] nrow:int[1] leaf_row:int[nobs]"},
};

void grayrep(uint64_t g, long nbits, signed char *bit) {
    const uint64_t code = g ^ (g >> 1);
    for (long k = 0; k < nbits; k++) bit[k] = static_cast<signed char>((code >> k) & 1);
}

void indexx(long n, const double *value, long *index) {
    auto less = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
    for (long j = 1; j <= n; j++) index[j - 1] = j;
    if (n < 2) return;
    long l = n / 2 + 1, ir = n;
    // A heap of a million indices takes a good part of a second.
    for (unsigned long steps = 0;; steps++) {
        if ((steps & 65535) == 65535) check_signals(S_evaluator);
        long indxt;
        double q;
        if (l > 1) {
            indxt = index[--l - 1];
            q = value[indxt - 1];
        } else {
            indxt = index[ir - 1];
            q = value[indxt - 1];
            index[ir - 1] = index[0];
            if (--ir == 1) {
                index[0] = indxt;
                return;
            }
        }
        long i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && less(value[index[j - 1] - 1], value[index[j] - 1])) j++;
            if (less(q, value[index[j - 1] - 1])) {
                index[i - 1] = index[j - 1];
                i = j;
                j += j;
            } else {
                j = ir + 1;
            }
        }
        index[i - 1] = indxt;
    }
}

namespace {

constexpr long most_levels = 32;
constexpr long most_classes = 128;
constexpr long largest_split_node = 1073741823;

// The weighted running mean and sum of squares of a group of values.
struct moments {
    double weight = 0, mean = 0, ss = 0;
    // Pools a group of weight w, mean m and sum of squares s.
    void add(double w, double m, double s = 0) {
        const double total = weight + w;
        ss += s + weight * w / total * (m - mean) * (m - mean);
        mean = (w * m + weight * mean) / total;
        weight = total;
    }
    void remove(double w, double m, double s = 0) {
        ss -= s + (m - mean) * (m - mean) * weight * w / (weight - w);
        mean = (mean * weight - w * m) / (weight - w);
        weight -= w;
    }
};

std::string format_cut(char side, double c) {
    char text[40];
    std::snprintf(text, sizeof text, "%c%.6g", side, c);
    return text;
}

// The letters of the levels on one side (1 left, -1 right) of a factor
// split, in increasing level order; btoa puts ":" before them.
std::string btoa2(const std::vector<signed char> &side, signed char which) {
    std::string text;
    for (size_t v = 0; v < side.size(); v++)
        if (side[v] == which) text += level_char(static_cast<long>(v) + 1);
    return text;
}
std::string btoa(const std::vector<signed char> &side, signed char which) {
    return ":" + btoa2(side, which);
}

// The levels ordered by the means of their groups, levels without
// observations last (keyed by the largest double); ties keep level order.
std::vector<long> orderd(const std::vector<moments> &group, const std::vector<long> &count) {
    std::vector<long> order(group.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](long v) { return count[v] ? group[v].mean : std::numeric_limits<double>::max(); };
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) { return key(a) < key(b); });
    return order;
}

// The 0-based permutation that sorts value ascending.
std::vector<long> order(long n, const double *value) {
    std::vector<long> index(static_cast<size_t>(n));
    indexx(n, value, index.data());
    for (long &i : index) i -= 1;
    return index;
}

struct split_choice {
    bool found = false;    // an admissible candidate was met
    double criterion = 0;
    double cut = 0;
    std::vector<signed char> side; // factor: per level 1 left, -1 right, 0 absent
};

struct grower {
    const double *x, *y, *w;
    const int32_t *levels;
    long nobs, nvar, nclass;
    int32_t *node_number, *split_var, *node_count;
    char **left_label, **right_label;
    double *node_dev, *fitted, *class_prob;
    long min_node_size, min_child_size;
    double min_dev_fraction, root_dev = 0;
    std::vector<double> nlogn_table;
    std::vector<int32_t> cls;          // class codes 0..K-1
    std::vector<int32_t> level;        // level codes 0..L-1, column-major, factors only
    std::vector<char> goes_left;       // per observation, for the partition

    double xv(long i, long j) const { return x[i + j * nobs]; }

    char *stored(const std::string &text) {
        char *s = static_cast<char *>(S_alloc(static_cast<long>(text.size()) + 1, 1, S_evaluator));
        std::memcpy(s, text.c_str(), text.size() + 1);
        return s;
    }

    // The node's weighted moments (regression) or class counts and its
    // deviance.
    double node_summary(const std::vector<int32_t> &obs, moments &m, std::vector<long> &counts) const {
        if (nclass == 0) {
            for (int32_t i : obs) m.add(w[i], y[i]);
            return m.ss;
        }
        const double n = static_cast<double>(obs.size());
        counts.assign(nclass, 0);
        for (int32_t i : obs) counts[cls[i]]++;
        double dev = 0;
        for (long c : counts)
            if (c) dev -= 2 * c * std::log(c / n);
        return dev;
    }

    // Node summary into the row; returns the node's deviance.
    double summarise(long row, const std::vector<int32_t> &obs, moments &m, std::vector<long> &counts) {
        const long n = static_cast<long>(obs.size());
        const double dev = node_summary(obs, m, counts);
        if (nclass == 0) {
            fitted[row] = m.mean;
        } else {
            long best = 0;
            for (long k = 0; k < nclass; k++) {
                const long c = counts[k];
                class_prob[row * nclass + k] = c ? static_cast<double>(c) / n : 0.0;
                if (c > counts[best]) best = k;
            }
            fitted[row] = static_cast<double>(best + 1);
        }
        node_dev[row] = dev;
        node_count[row] = static_cast<int32_t>(n);
        return dev;
    }

    double entropy_terms(const std::vector<long> &counts) const {
        double s = 0;
        for (long c : counts) s += nlogn_table[c];
        return s;
    }

    // The searches below call visit(c) for every admissible candidate of
    // one node on one predictor, in the order the split rules fix; c.sides()
    // gives a factor candidate's level sides while the visit lasts.
    struct candidate {
        double pooled;    // regression: the two sides' sums of squares; classification: the entropy sum
        double weight;    // regression: the two sides' total weight
        long left_count;  // observations on the left
        double cut;       // numeric predictors
        const std::vector<long> *levels_in_order = nullptr;
        long first_right = 0;  // ordered levels: the first i go left
        uint64_t gray = 0;     // Gray-code step of a factor response
        long nlev = 0;

        std::vector<signed char> sides() const {
            std::vector<signed char> side(nlev, 0);
            const std::vector<long> &order = *levels_in_order;
            const long m = static_cast<long>(order.size());
            if (gray) {
                std::vector<signed char> bit(m);
                grayrep(gray, m - 1, bit.data());
                for (long t = 0; t < m; t++) side[order[t]] = (t < m - 1 && bit[t]) ? 1 : -1;
            } else {
                for (long t = 0; t < m; t++) side[order[t]] = t < first_right ? 1 : -1;
            }
            return side;
        }
    };

    // Numeric predictor j over its sorted node list.  With exact, a cut is
    // met wherever the value changes; otherwise only where the midpoint
    // differs from both values.
    template <class Visit>
    void numeric_cuts(long j, const std::vector<int32_t> &sorted, const moments &node,
                      const std::vector<long> &counts, bool exact, Visit visit) {
        const long n = static_cast<long>(sorted.size());
        double prev = xv(0, j); // the first observation of the data set
        moments left, right = node;
        std::vector<long> lc(nclass, 0), rc = counts;
        double sl = 0, sr = nclass ? entropy_terms(counts) : 0;
        for (long i = 0; i < n; i++) {
            const int32_t o = sorted[i];
            const double xi = xv(o, j);
            const double c = (prev + xi) / 2;
            const bool cuts = exact ? xi != prev : c != prev && c != xi;
            if (cuts && !std::isnan(c) && i >= min_child_size && n - i >= min_child_size) {
                candidate cand{nclass ? nlogn_table[i] + nlogn_table[n - i] - sl - sr : left.ss + right.ss,
                               left.weight + right.weight, i, c};
                visit(cand);
            }
            prev = xi;
            if (nclass) {
                const long k = cls[o];
                sl += nlogn_table[lc[k] + 1] - nlogn_table[lc[k]];
                sr += nlogn_table[rc[k] - 1] - nlogn_table[rc[k]];
                lc[k]++;
                rc[k]--;
            } else {
                left.add(w[o], y[o]);
                if (n - i > 1) right.remove(w[o], y[o]);
                else right.weight -= w[o];
            }
        }
    }

    // Factor predictor, numeric response: levels ordered by their means.
    template <class Visit>
    void ordered_level_cuts(const int32_t *code, const std::vector<int32_t> &obs, long nlev, Visit visit) {
        std::vector<moments> group(nlev);
        std::vector<long> count(nlev, 0);
        for (int32_t i : obs) {
            const long v = code[i];
            group[v].add(w[i], y[i]);
            count[v]++;
        }
        std::vector<long> order = orderd(group, count);
        const long present = std::count_if(count.begin(), count.end(), [](long c) { return c > 0; });
        if (present < 2) return;
        order.resize(present);
        moments left, right;
        for (long v : order) right.add(group[v].weight, group[v].mean, group[v].ss);
        const long n = static_cast<long>(obs.size());
        long nl = 0;
        for (long i = 1; i < present; i++) {
            const long v = order[i - 1];
            left.add(group[v].weight, group[v].mean, group[v].ss);
            right.remove(group[v].weight, group[v].mean, group[v].ss);
            nl += count[v];
            if (nl < min_child_size || n - nl < min_child_size) continue;
            candidate cand{left.ss + right.ss, left.weight + right.weight, nl, 0, &order, i, 0, nlev};
            visit(cand);
        }
    }


    // Factor predictor, factor response: every two-way partition of the
    // present levels, one level moving per step.
    template <class Visit>
    void gray_code_cuts(const int32_t *code, const std::vector<int32_t> &obs, long nlev,
                        const std::vector<long> &counts, Visit visit) {
        std::vector<long> count(nlev, 0), table(nlev * nclass, 0);
        for (int32_t i : obs) {
            const long v = code[i];
            count[v]++;
            table[v * nclass + cls[i]]++;
        }
        std::vector<long> present;
        for (long v = 0; v < nlev; v++)
            if (count[v]) present.push_back(v);
        const long m = static_cast<long>(present.size());
        if (m < 2) return;
        // The nonzero (class, count) pairs of each present level.
        std::vector<std::vector<std::pair<long, long>>> pairs(m);
        for (long t = 0; t < m; t++)
            for (long k = 0; k < nclass; k++)
                if (long c = table[present[t] * nclass + k]) pairs[t].push_back({k, c});
        const long n = static_cast<long>(obs.size());
        std::vector<long> lc(nclass, 0), rc = counts;
        double sl = 0, sr = entropy_terms(counts);
        long nl = 0;
        const uint64_t steps = (uint64_t{1} << (m - 1)) - 1;
        for (uint64_t g = 1; g <= steps; g++) {
            const int t = __builtin_ctzll(g);
            const bool to_left = ((g >> (t + 1)) & 1) == 0;
            for (auto [k, c] : pairs[t]) {
                sl -= nlogn_table[lc[k]];
                sr -= nlogn_table[rc[k]];
                if (to_left) lc[k] += c, rc[k] -= c;
                else lc[k] -= c, rc[k] += c;
                sl += nlogn_table[lc[k]];
                sr += nlogn_table[rc[k]];
            }
            nl += to_left ? count[present[t]] : -count[present[t]];
            if (nl < min_child_size || n - nl < min_child_size) continue;
            candidate cand{nlogn_table[nl] + nlogn_table[n - nl] - sl - sr, 0, nl, 0, &present, 0, g, nlev};
            visit(cand);
        }
    }

    // Every admissible candidate of the node obs on predictor j with nlev
    // levels (0 numeric); sorted is the node list in ascending order of a
    // numeric predictor.
    template <class Visit>
    void each_candidate(long j, long nlev, const std::vector<int32_t> &obs,
                        const std::vector<int32_t> &sorted, const moments &node, const std::vector<long> &counts,
                        bool exact, Visit visit) {
        if (nlev > most_levels)
            tree_error("no factor predictor can have more than " + std::to_string(most_levels) + " levels");
        if (nlev == 0) numeric_cuts(j, sorted, node, counts, exact, visit);
        else if (nclass == 0) ordered_level_cuts(level.data() + j * nobs, obs, nlev, visit);
        else gray_code_cuts(level.data() + j * nobs, obs, nlev, counts, visit);
    }

    split_choice vsplit(long j, const std::vector<int32_t> &obs, const std::vector<int32_t> &sorted,
                        const moments &node, const std::vector<long> &counts) {
        split_choice best;
        const long nlev = levels[j];
        each_candidate(j, nlev, obs, sorted, node, counts, false, [&](const candidate &c) {
            const double crit = nclass ? c.pooled : c.pooled / c.weight;
            if (best.found && !(crit < best.criterion)) return;
            best.found = true;
            best.criterion = crit;
            best.cut = c.cut;
            if (nlev) best.side = c.sides();
        });
        best.criterion = best.found ? std::max(best.criterion, 0.0) / static_cast<double>(obs.size()) : -1;
        return best;
    }

    void make_leaf(long row) {
        split_var[row] = 0;
        left_label[row] = stored("");
        right_label[row] = stored("");
    }

    // Grows the node numbered k in row; returns the next free row.
    long splitvar(long k, long row, std::vector<int32_t> obs, std::vector<std::vector<int32_t>> sorted) {
        moments node;
        std::vector<long> counts;
        const double dev = summarise(row, obs, node, counts);
        node_number[row] = static_cast<int32_t>(k);
        if (row == 0) root_dev = dev;
        const long n = static_cast<long>(obs.size());
        if (n < min_node_size || dev < min_dev_fraction * root_dev || k > largest_split_node) {
            make_leaf(row);
            return row + 1;
        }
        if (nclass > most_classes)
            tree_error("factor response cannot have more than " + std::to_string(most_classes) + " levels");
        long best_j = -1;
        split_choice best;
        // A candidate split is O(node size) work (more for a factor of many
        // levels): the interrupt is tested before each.
        for (long j = 0; j < nvar; j++) {
            check_signals(S_evaluator);
            split_choice s = vsplit(j, obs, sorted[j], node, counts);
            if (s.criterion < 0 || s.criterion == dev) continue;
            if (best_j < 0 || s.criterion < best.criterion) {
                best_j = j;
                best = std::move(s);
            }
        }
        if (best_j < 0) {
            make_leaf(row);
            return row + 1;
        }
        split_var[row] = static_cast<int32_t>(best_j + 1);
        const bool numeric = levels[best_j] == 0;
        for (int32_t i : obs)
            goes_left[i] = numeric ? xv(i, best_j) < best.cut : best.side[level[i + best_j * nobs]] != -1;
        if (numeric) {
            left_label[row] = stored(format_cut('<', best.cut));
            right_label[row] = stored(format_cut('>', best.cut));
        } else {
            left_label[row] = stored(btoa(best.side, 1));
            right_label[row] = stored(btoa(best.side, -1));
        }
        const auto divide = [&](std::vector<int32_t> &list, std::vector<int32_t> &l, std::vector<int32_t> &r) {
            for (int32_t i : list) (goes_left[i] ? l : r).push_back(i);
            std::vector<int32_t>().swap(list);
        };
        std::vector<int32_t> lobs, robs;
        divide(obs, lobs, robs);
        std::vector<std::vector<int32_t>> lsorted(nvar), rsorted(nvar);
        for (long j = 0; j < nvar; j++)
            if (levels[j] == 0) divide(sorted[j], lsorted[j], rsorted[j]);
        const long next = splitvar(2 * k, row + 1, std::move(lobs), std::move(lsorted));
        return splitvar(2 * k + 1, next, std::move(robs), std::move(rsorted));
    }

    // The participating observations in order, the checked class and level
    // codes, the table of k ln k and, per numeric predictor, the
    // participating observations sorted by it.
    void prepare(const int32_t *which, std::vector<int32_t> &obs, std::vector<std::vector<int32_t>> &sorted) {
        const long n = nobs, p = nvar;
        if (nclass < 0) tree_error("negative number of response classes");
        for (long i = 0; i < n; i++)
            if (which[i]) obs.push_back(static_cast<int32_t>(i));
        if (obs.empty()) tree_error("no observations to grow a tree from");
        for (int32_t i : obs)
            if (std::isnan(y[i])) tree_error("missing value in the response");
        if (nclass) {
            cls.assign(n, 0);
            for (int32_t i : obs) {
                if (!(y[i] >= 1 && y[i] < nclass + 1))
                    tree_error("class code outside 1.." + std::to_string(nclass));
                cls[i] = static_cast<int32_t>(y[i]) - 1;
            }
            nlogn_table.resize(obs.size() + 1);
            nlogn_table[0] = 0;
            for (size_t k = 1; k < nlogn_table.size(); k++) nlogn_table[k] = static_cast<double>(k) * std::log(static_cast<double>(k));
        }
        level.assign(n * p, 0);
        sorted.assign(p, {});
        for (long j = 0; j < p; j++) {
            check_signals(S_evaluator);
            const long nlev = levels[j];
            if (nlev < 0) tree_error("negative number of levels");
            if (nlev > 0) {
                for (int32_t i : obs) {
                    const double v = x[i + j * n];
                    if (!(v >= 1 && v < nlev + 1))
                        tree_error("level code outside 1.." + std::to_string(nlev) + " in predictor " +
                                   std::to_string(j + 1));
                    level[i + j * n] = static_cast<int32_t>(v) - 1;
                }
                continue;
            }
            // All observations sorted once, then the participating ones kept.
            for (long i : order(n, x + j * n))
                if (which[i]) sorted[j].push_back(static_cast<int32_t>(i));
        }
    }
};

} // namespace

extern "C" {

void allsplits(const double *x, const double *y, const double *w, const int32_t *nlevels, const int32_t *nclass,
               const int32_t *which, const int32_t *nobs, char **left_label, char **right_label,
               double *improvement, double *cut, int32_t *left_count, int32_t *ncand,
               const int32_t *min_child_size) {
    const long n = *nobs, room = *ncand;
    const int32_t levels[2] = {*nlevels, *nclass};
    grower g{x, y, w, levels, n, 1, *nclass, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, nullptr, 0, *min_child_size, 0, 0, {}, {}, {}, {}};
    if (g.nclass > most_classes)
        tree_error("factor response cannot have more than " + std::to_string(most_classes) + " levels");
    std::vector<int32_t> obs;
    std::vector<std::vector<int32_t>> sorted;
    g.prepare(which, obs, sorted);
    moments node;
    std::vector<long> counts;
    const double dev = g.node_summary(obs, node, counts);
    long found = 0;
    // ncand holds the room of the output columns on entry.
    g.each_candidate(0, *nlevels, obs, sorted[0], node, counts, true, [&](const grower::candidate &c) {
        if (found >= room) tree_error("more candidate splits than the room of " + std::to_string(room));
        improvement[found] = g.nclass ? dev - 2 * c.pooled : node.ss - c.pooled;
        left_count[found] = static_cast<int32_t>(c.left_count);
        if (*nlevels) {
            const std::vector<signed char> side = c.sides();
            left_label[found] = g.stored(btoa2(side, 1));
            right_label[found] = g.stored(btoa2(side, -1));
        } else {
            cut[found] = c.cut;
        }
        found++;
    });
    *ncand = static_cast<int32_t>(found);
}

void grow(const double *x, const double *y, const double *w, const int32_t *levels, const int32_t *which,
          const int32_t *nobs, const int32_t *nvar, int32_t *node_number, int32_t *split_var,
          char **left_label, char **right_label, int32_t *node_count, double *node_dev, double *fitted,
          double *class_prob, const int32_t *min_node_size, const int32_t *min_child_size,
          const double *min_dev_fraction, int32_t *nrow, int32_t *leaf_row) {
    const long n = *nobs, p = *nvar;
    grower g{x, y, w, levels, n, p, levels[p], node_number, split_var, node_count, left_label, right_label,
             node_dev, fitted, class_prob, *min_node_size, *min_child_size, *min_dev_fraction, 0, {}, {}, {}, {}};
    std::vector<int32_t> obs;
    std::vector<std::vector<int32_t>> sorted;
    g.prepare(which, obs, sorted);
    g.goes_left.assign(n, 0);
    const long rows = g.splitvar(1, 0, std::move(obs), std::move(sorted));
    *nrow = static_cast<int32_t>(rows);
    for (long i = 0; i < n; i++) {
        if ((i & 65535) == 65535) check_signals(S_evaluator);
        const long r = descend_table(node_number, split_var, left_label, right_label, levels, rows,
                                     [&](long j) { return x[i + j * n]; });
        leaf_row[i] = static_cast<int32_t>(r + 1);
    }
}
}
