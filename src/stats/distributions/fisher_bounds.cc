// Path bounds of the Fisher network: the most balanced completion of a
// subtable (by a search over candidate splits of its smallest row, or
// greedily), the least balanced one (by a depth-first search over corner
// assignments), and the small vector edits the searches share.
#include "stats/distributions/fisher_bounds.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace fisher {

namespace {

// Sorts v[0..m-1] descending and drops its zero entries.
void normalise(int *v, int &m) {
    std::sort(v, v + m, [](int a, int b) { return a > b; });
    while (m > 0 && v[m - 1] <= 0) m--;
}

double sum_F(const double *F, const int *v, int m) {
    double s = 0;
    for (int i = 0; i < m; i++) s += F[v[i]];
    return s;
}

// Sum F[y] of the most balanced 2 x 2 table: y11 at the hypergeometric mode,
// which lies inside the table's range for any order of the margins.
double balanced_2x2(const double *F, int r1, int r2, int c1, int c2) {
    int y = (r1 + 1) * (c1 + 1) / (r1 + r2 + 2);
    return F[y] + F[r1 - y] + F[c1 - y] + F[c2 - (r1 - y)];
}

// Sum F[y] of the least balanced 2 x 2 table (margins descending): the
// smaller of r1 and c1 goes wholly to the first cell.
double corner_2x2(const double *F, int r1, int r2, int c1, int c2) {
    return c1 < r1 ? F[c1] + F[r2] + F[r1 - c1] : F[r1] + F[c2] + F[c1 - r1];
}

// The range [lo, hi] clamped into what the column and the rest can take;
// never empty for a feasible subtable.
std::pair<int, int> fit(int lo, int hi, int t, int cj, int before) {
    int flo = std::max(0, t - before), fhi = std::min(t, cj);
    return {std::clamp(lo, flo, fhi), std::clamp(hi, flo, fhi)};
}

}  // namespace

// Exchanges the two vectors and their lengths.
void dfexchange_(int *a, int *b, int &na, int &nb) {
    std::array<int, max_dim> t;
    std::copy(a, a + na, t.begin());
    std::copy(b, b + nb, a);
    std::copy(t.begin(), t.begin() + na, b);
    std::swap(na, nb);
}

// v[0..count-1] without the entry at pos, into out; returns the new count.
int dfexreduce_(const int *v, int pos, int count, int *out) {
    int m = 0;
    for (int i = 0; i < count; i++)
        if (i != pos) out[m++] = v[i];
    return m;
}

// v with the entry at pos replaced by value and moved to keep the order
// descending, into out; returns the count.
int dfexrevise_(const int *v, int value, int pos, int count, int *out) {
    int m = dfexreduce_(v, pos, count, out);
    int i = m;
    while (i > 0 && out[i - 1] < value) out[i] = out[i - 1], i--;
    out[i] = value;
    return m + 1;
}

// One greedy split x[0..kk-1] of the row total t over the columns c of an
// n-row subtable of total N, from the last column to the first.
void dfexlastr_(int t, const int *c, int n, int kk, int *x, int N) {
    int ahead = 0;  // total of the columns before column j
    for (int j = 0; j < kk - 1; j++) ahead += c[j];
    for (int j = kk; j >= 2; ahead -= c[j - 2], j--) {
        double cj = c[j - 1];
        double U = (t + j - 1.0) * (n - 1 + cj) / (n - 1 + N + j - 1.0);
        double L = (t + 1.0) * (cj + 1) / (N + (j - 1.0) * (n - 1) + 1) - 1;
        int v = static_cast<int>((U + L) / 2 + 0.5);
        v = fit(v, v, t, c[j - 1], ahead).first;
        x[j - 1] = v;
        t -= v;
        N -= c[j - 1];
    }
    x[0] = t;
}

// The candidate splits of the last row total t over the columns c of an
// n-row subtable of total N: the cells from the last column to the second
// within the ranges about the row's expected share; cell 0 takes the rest.
void dfexllastr_(int t, const int *c, int n, int kk, int N, std::vector<split> &out,
                 std::vector<split> &next) {
    out.assign(1, split{});
    out[0][0] = t;
    int ahead = 0;
    for (int j = 0; j < kk - 1; j++) ahead += c[j];
    for (int j = kk; j >= 2; ahead -= c[j - 2], j--) {
        next.clear();
        for (const split &s : out) {
            int tp = s[0];
            int lo = static_cast<int>((tp + 1.0) * (c[j - 1] + 1) / (N + (n - 1.0) * (j - 1) + 1) -
                                      9.999999747378752e-05);
            int hi = static_cast<int>((tp + j - 1.0) * (c[j - 1] + n - 1) / (n - 1.0 + N + j - 1));
            auto [a, b] = fit(lo, hi, tp, c[j - 1], ahead);
            for (int v = a; v <= b; v++) {
                split s2 = s;
                s2[j - 1] = v;
                s2[0] = tp - v;
                next.push_back(s2);
            }
        }
        out.swap(next);
        N -= c[j - 1];
    }
}

namespace {

// Rows become columns when there are fewer of them, or as many and the
// smallest column is below the smallest row: the row split next is then the
// one with the fewest choices.
void orient(int *rows, int *cols, int &n, int &kk) {
    if (n < kk || (n == kk && cols[kk - 1] < rows[n - 1])) dfexchange_(rows, cols, n, kk);
}

// A pending subtable of the search: rows and columns descending, positive.
struct subtable {
    int n, kk, N;
    int r[max_dim], c[max_dim];
    double partial;  // sum F of the cells already fixed
};

// Depth-first search of the least balanced completion.
struct maxi_search {
    const double *F;
    double B, best = 0;
    bool done = false;

    void level(const int *r, int n, const int *c, int kk, double partial) {
        bool vary_rows = n < kk || (n == kk && c[0] >= r[0]);
        const int *v = vary_rows ? r : c, *o = vary_rows ? c : r;
        int nv = vary_rows ? n : kk, no = vary_rows ? kk : n;
        int limit = v[0] > o[0] ? nv : nv - 1;
        for (int i = 0; i < limit && !done; i++) {
            if (i > 0 && v[i] == v[i - 1]) continue;  // each distinct total once
            int v2[max_dim], o2[max_dim], nv2, no2;
            if (v[i] == o[0]) {
                nv2 = dfexreduce_(v, i, nv, v2);
                no2 = dfexreduce_(o, 0, no, o2);
            } else if (v[i] < o[0]) {
                nv2 = dfexreduce_(v, i, nv, v2);
                no2 = dfexrevise_(o, o[0] - v[i], 0, no, o2);
            } else {
                nv2 = dfexrevise_(v, v[i] - o[0], i, nv, v2);
                no2 = dfexreduce_(o, 0, no, o2);
            }
            double p = partial + F[std::min(v[i], o[0])];
            if (nv2 <= 1 || no2 <= 1) {  // the rest is forced
                double cand = p + (nv2 <= 1 ? sum_F(F, o2, no2) : sum_F(F, v2, nv2));
                if (cand > best) {
                    best = cand;
                    if (B - best <= 0.0001) done = true;
                }
            } else if (vary_rows) {
                level(v2, nv2, o2, no2, p);
            } else {
                level(o2, no2, v2, nv2, p);
            }
        }
    }
};

}  // namespace

void dfexminmal_(const double *F, const int *a, const int *b, int na, int nb, double *val, int *flag) {
    *flag = 0;
    if (a[na - 1] + nb < a[0]) return;
    int q[max_dim], e[max_dim], base = 0;
    for (int j = 0; j < nb; j++) {
        q[j] = b[j] / na;
        e[j] = b[j] % na;
        base += q[j];
    }
    int prefix = 0;
    for (int t = 1; t < na; t++) {
        int total = base;
        for (int j = 0; j < nb; j++) total += e[j] >= t;
        prefix += total - a[t - 1];
        if (prefix < 0) return;
    }
    double s = 0;
    for (int j = 0; j < nb; j++) s += e[j] * F[q[j] + 1] + (na - e[j]) * F[q[j]];
    *flag = 1;
    *val -= s;
}

void dfexmini_(const double *F, const int *r, const int *c, int n, int kk, int N, double *val) {
    if (n < 2) {
        *val -= sum_F(F, c, kk);
        return;
    }
    int a[max_dim], b[max_dim], na = n, nb = kk;
    std::copy(r, r + n, a);
    std::copy(c, c + kk, b);
    for (;;) {
        if (nb < 2) {
            *val -= sum_F(F, a, na);
            return;
        }
        if (na * nb < 5) {
            *val -= balanced_2x2(F, a[0], a[1], b[0], b[1]);
            return;
        }
        int flag;
        dfexminmal_(F, a, b, na, nb, val, &flag);
        if (!flag) dfexminmal_(F, b, a, nb, na, val, &flag);
        if (flag) return;
        orient(a, b, na, nb);
        int t = a[na - 1], x[max_dim];
        dfexlastr_(t, b, na, nb, x, N);
        *val += 0.00001;
        for (int j = 0; j < nb; j++) *val -= F[x[j]], b[j] -= x[j];
        N -= t;
        na--;
        if (na < 2) {
            *val -= sum_F(F, b, nb);
            return;
        }
        normalise(b, nb);
    }
}

void dfexminil_(const double *F, const int *r, const int *c, int n, int kk, int N, double *val) {
    if (n < 2) {
        *val -= sum_F(F, c, kk);
        return;
    }
    if (kk < 2) {
        *val -= sum_F(F, r, n);
        return;
    }
    if (n * kk <= 4) {
        *val -= balanced_2x2(F, r[0], r[1], c[0], c[1]);
        return;
    }
    double best = 1e10;
    std::vector<subtable> stack;
    std::vector<split> cand, scratch;
    subtable cur{n, kk, N, {}, {}, 0};
    std::copy(r, r + n, cur.r);
    std::copy(c, c + kk, cur.c);
    for (;;) {
        double bal = 0;
        int flag;
        dfexminmal_(F, cur.r, cur.c, cur.n, cur.kk, &bal, &flag);
        if (!flag) dfexminmal_(F, cur.c, cur.r, cur.kk, cur.n, &bal, &flag);
        if (flag) {
            best = std::min(best, cur.partial - bal);
        } else {
            orient(cur.r, cur.c, cur.n, cur.kk);
            int t = cur.r[cur.n - 1];
            dfexllastr_(t, cur.c, cur.n, cur.kk, cur.N, cand, scratch);
            for (const split &x : cand) {
                subtable next{cur.n - 1, cur.kk, cur.N - t, {}, {}, cur.partial};
                std::copy(cur.r, cur.r + next.n, next.r);
                for (int j = 0; j < cur.kk; j++) next.partial += F[x[j]], next.c[j] = cur.c[j] - x[j];
                if (cur.n == 3 && cur.kk == 2) {  // two rows left: the closed form
                    double s = next.partial + balanced_2x2(F, next.r[0], next.r[1], next.c[0], next.c[1]);
                    best = std::min(best, s);
                    continue;
                }
                normalise(next.c, next.kk);
                stack.push_back(next);
            }
        }
        if (stack.empty()) break;
        cur = stack.back();
        stack.pop_back();
    }
    *val -= best;
}

void dfexmaxi_(const double *F, const int *r, const int *c, int n, int kk, double *val) {
    if (n < 2) {
        *val = 0;
        return;
    }
    if (kk < 2) {
        *val -= sum_F(F, r, n);
        return;
    }
    if (n * kk < 5) {
        *val -= corner_2x2(F, r[0], r[1], c[0], c[1]);
        return;
    }
    maxi_search s{F, *val};
    s.level(r, n, c, kk, 0);
    *val = s.done ? 0 : *val - s.best;
}

}  // namespace fisher
