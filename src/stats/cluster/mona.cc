// Monothetic divisive clustering.  Values are the characters '0' and '1',
// anything else missing; the data are n x p by columns.  Besides the codes
// for missing values, a variable with one state only is refused (code 3)
// for complete data too: splitting on it would give an empty part.
#include "stats/cluster/monothetic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Splits binary data one variable at a time, working in place on a permutation of the objects.
// mona_ checks the data, has fill_missing complete them through the writable x, then cuts order
// into ever smaller segments. A segment is known by its first position, where size holds its
// length, negated once it cannot be split; step and var at the start of a right-hand part tell
// which pass and which variable made the cut. The association computed here serves both to pick
// the source for missing values and to pick the splitting variable.
struct binary_data {
    char *x;
    int64_t n;
    char at(int64_t obj, int64_t v) const { return x[v * n + obj - 1]; }  // obj from 1
    // A.D - B.C over the objects given; a missing u counts with the 0s, a
    // missing v nowhere.
    template <typename Objects>
    int64_t association(int64_t u, int64_t v, const Objects &objs) const {
        // With u = 0011 and v = 1100 the counts are a = 0, b = 2, c = 2, d = 0, giving -4: a
        // negative result means the variables run opposite ways.
        int64_t a = 0, b = 0, c = 0, d = 0;
        for (int64_t o : objs) {
            char cu = at(o, u), cv = at(o, v);
            if (cv != '0' && cv != '1') continue;
            bool one = cu == '1';
            if (cv == '0') one ? c++ : a++;
            else one ? d++ : b++;
        }
        return a * d - b * c;
    }
};

// Fills each incomplete variable from the complete one most associated
// with it; returns the error code of the checks before.
int32_t fill_missing(const binary_data &data, int64_t p, int32_t *missing) {
    const int64_t n = data.n;
    int32_t err = 0;
    int64_t incomplete = 0;
    for (int64_t j = 0; j < p; j++) {
        int64_t zeros = 0, ones = 0;
        for (int64_t i = 1; i <= n; i++) zeros += data.at(i, j) == '0', ones += data.at(i, j) == '1';
        // These counts are not reset after filling, so a filled variable never serves as the
        // source for another one.
        missing[j] = static_cast<int32_t>(n - zeros - ones);
        if (missing[j] > 0) incomplete++;
        // Half or more missing is refused: 2 of 4 or 3 of 5. A later failing variable overwrites
        // the code, and within one variable code 3 wins over 2.
        if (missing[j] >= (n + 1) / 2) err = 2;
        if (zeros == 0 || ones == 0) err = 3;
    }
    if (err) return err;
    if (incomplete == 0) return 0;
    if (incomplete == p) return 4;
    std::vector<int64_t> all(n);
    for (int64_t i = 0; i < n; i++) all[i] = i + 1;
    for (int64_t j = 0; j < p; j++) {
        if (missing[j] == 0) continue;
        int64_t best = -1, from = 0, sign = 1;
        for (int64_t k = 0; k < p; k++) {
            if (missing[k] != 0) continue;
            int64_t a = data.association(j, k, all);
            // Starting from -1 accepts a complete variable even at association 0; on ties the last
            // one wins. The signed value is kept because it decides between copying and flipping
            // below.
            if (std::llabs(a) >= best) best = std::llabs(a), from = k, sign = a;
        }
        for (int64_t i = 1; i <= n; i++) {
            char &c = data.x[j * n + i - 1];
            if (c == '0' || c == '1') continue;
            char src = data.at(i, from);
            c = sign >= 0 ? src : (src == '1' ? '0' : '1');
        }
    }
    return 0;
}

}  // namespace

extern "C" {

int32_t kab_(const int32_t *k) { return *k < 0 ? -*k : *k; }

void mona_(const int32_t *n, const int32_t *p, char *x, int32_t *err, int32_t *step, int32_t *order,
           int32_t *size, int32_t *var, int32_t *missing, size_t) {
    const int64_t nn = *n, np = *p;
    binary_data data{x, nn};
    bool any_missing = false;
    for (int64_t i = 1; i <= nn; i++) {
        int64_t miss = 0;
        for (int64_t j = 0; j < np; j++) miss += data.at(i, j) != '0' && data.at(i, j) != '1';
        // The caller must pass err as 0: it is only set on failure here, and a nonzero value ends
        // the call.
        if (miss == np) *err = 1;
        if (miss) any_missing = true;
    }
    if (*err) return;
    if (any_missing) {
        *err = fill_missing(data, np, missing);
    } else {
        for (int64_t j = 0; j < np; j++) {
            int64_t ones = 0;
            for (int64_t i = 1; i <= nn; i++) ones += data.at(i, j) == '1';
            if (ones == 0 || ones == nn) *err = 3;
        }
    }
    if (*err) return;
    for (int64_t i = 0; i < nn; i++) order[i] = static_cast<int32_t>(i + 1), size[i] = 0, var[i] = 0, step[i] = 0;
    size[0] = static_cast<int32_t>(nn);
    int32_t stepno = 1;
    int64_t b = 1;
    std::vector<int64_t> objs;
    // Starts the next pass at the leftmost segment that can still be split; false means that only
    // single objects and negated segments remain, which ends the run.
    auto next_pass = [&]() {
        stepno++;
        for (b = 1; b <= nn; b++)
            if (size[b - 1] >= 2) return true;
        return false;
    };
    for (;;) {
        int64_t s = size[b - 1], e = b + s - 1;
        // b and e count from 1 and e is inclusive, so order + e is the end of the range.
        objs.assign(order + b - 1, order + e);
        int64_t chosen = -1, best = -1;
        for (int64_t j = 0; j < np; j++) {
            bool zero = false, one = false;
            for (int64_t o : objs) (data.at(o, j) == '1' ? one : zero) = true;
            // A variable constant within the segment would leave one part empty.
            if (!zero || !one) continue;
            int64_t score = 0;
            for (int64_t k = 0; k < np; k++)
                if (k != j) score += std::llabs(data.association(j, k, objs));
            // The first variable wins ties, and a score of 0 is enough, as happens when p = 1.
            if (score > best) best = score, chosen = j;
        }
        if (chosen >= 0) {
            char first = data.at(order[b - 1], chosen);
            // The part sharing the first object's value goes left, and stability keeps the earlier
            // order inside both parts.
            int32_t *mid = std::stable_partition(order + b - 1, order + e,
                                                 [&](int32_t o) { return data.at(o, chosen) == first; });
            int64_t s1 = mid - (order + b - 1);
            // With b = 1, s = 5 and s1 = 2, position 3 gets the step and variable, the sizes
            // become 2 at position 1 and 3 at position 3, and b moves to 3.
            step[b + s1 - 1] = stepno;
            size[b - 1] = static_cast<int32_t>(s1);
            size[b + s1 - 1] = static_cast<int32_t>(s - s1);
            var[b + s1 - 1] = static_cast<int32_t>(chosen + 1);
            b += s1;
        } else {
            // No variable varies here, so the objects are identical; the minus sign keeps the
            // length for stepping over while barring further splits.
            size[b - 1] = -size[b - 1];
        }
        if (e == nn) {
            if (!next_pass()) return;
            continue;
        }
        // Steps over the part just made, or the negated segment, and then over others that cannot
        // be split. New parts thus wait for the next pass.
        do {
            b += std::abs(size[b - 1]);
        } while (b <= nn && size[b - 1] < 2);
        if (b > nn && !next_pass()) return;
    }
}

}  // extern "C"
