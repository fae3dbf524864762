// Time-base alignment: the tolerant walks over explicit and generated
// times, the exact walks over calendar times, and the regularity test that
// names a step and frequency for the times they produce.
#include "stats/timeseries/time_base.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/core.h"
#include "core/evaluator.h"
#include "ffi/ffi_types.h"

// An intersection has at most the shortest series' length of common
// times, with k positions each; a union's ends are cumulative (checked to
// be ordered by the routines) and its times at most the last end.
KELB_ARG_SIGNATURES(ts_time_base_signatures) = {
    {"S_ts_intersect", "k:int lengths:int[k] index:int[k*least(lengths)] times:dbl[lengths@1:1] step:dbl[1] "
                       "freq:dbl[1] eps:dbl[1]"},
    {"S_ts_union", "k:int ends:int[k]{0:len(times)} index:int[len(times)] times:dbl step:dbl[1] freq:dbl[1] "
                   "eps:dbl[1]"},
    {"S_is_rts", "n:int times:dbl[n] step:dbl[1] freq:dbl[1] eps:dbl[1]"},
    {"S_time_rts", "n:int tsp:dbl[3] times:dbl[n]"},
    {"S_window_rts", "n:int start:dbl[1] end:dbl[1] tsp:dbl[3] eps:dbl[1]"},
    {"S_rts_intersect", "k:int lengths:int[k] index:int[k*least(lengths)] tsp:dbl[3*k] times:dbl[least(lengths)] "
                        "eps:dbl[1]"},
    {"S_rts_union", "k:int ends:int[k]{0:len(index)} index:int times:dbl[len(index)] tsp:dbl[3*k] eps:dbl[1]"},
    {"S_cts_intersect", "k:int lengths:int[k] index:int[k*least(lengths)] times:int[lengths@1:1]"},
    {"S_cts_union", "k:int ends:int[k]{0:len(times)} index:int[len(times)] times:int"},
};

void regular_step(long n, const double *d, double eps, double *step, double *freq) {
    *step = 0;
    *freq = 0;
    if (n <= 1) return;  // also the empty union
    double mean = 0;
    for (long i = 0; i < n - 1; i++) mean += d[i];
    mean /= static_cast<double>(n - 1);
    for (long i = 0; i < n - 1; i++)
        if (std::fabs(d[i] - mean) > eps) return;
    double r = std::floor(mean + 0.5);
    if (r >= 1 && std::fabs(mean - r) < eps) {
        *step = r;
        *freq = 1 / r;
        return;
    }
    double f = 1 / mean;
    r = std::floor(f + 0.5);
    if (r >= 1 && std::fabs(f - r) < eps) {
        *freq = r;
        *step = 1 / r;
    } else {
        *step = mean;
        *freq = f;
    }
}

namespace {

bool whole(double v) { return std::floor(v + 0.5) == v; }

// The times of a regular series one after another.  The cyclic rule
// recomputes each unit's times from its base so rounding does not pile up.
struct regular_clock {
    double base = 0, step = 0, freq = 0;
    bool cyclic = false;
    long phase = 0, f = 0;

    regular_clock() = default;
    regular_clock(const double *tsp, bool cyclic_rule)
        : base(tsp[0]), step(tsp[1]), freq(tsp[2]), cyclic(cyclic_rule) {
        if (cyclic) f = static_cast<long>(freq);
        if (f < 1) cyclic = false;
    }
    // The rule of a single series: additive when the step is whole or the
    // frequency is not.
    static bool cyclic_for(const double *tsp) { return !(whole(tsp[1]) || !whole(tsp[2])); }

    double now() const { return cyclic ? base + static_cast<double>(phase) / freq : base; }
    void advance() {
        if (!cyclic) {
            base += step;
        } else if (++phase == f) {
            phase = 0;
            base += 1.0;
        }
    }
};

// One series of a walk: its times from first to end (exclusive) or from a
// clock, and the current position.
struct cursor {
    const double *times = nullptr;  // null: the clock gives the times
    regular_clock clock;
    long pos = 0, end = 0, first = 0;
    double t = 0;  // the time at pos, while pos < end

    bool left() const { return pos < end; }
    void advance() {
        pos++;
        if (!left()) return;
        if (times) {
            t = times[pos];
        } else {
            clock.advance();
            t = clock.now();
        }
    }
};

cursor explicit_cursor(const double *times, long first, long end) {
    cursor c;
    c.times = times;
    c.pos = c.first = first;
    c.end = end;
    if (c.left()) c.t = times[first];
    return c;
}

cursor regular_cursor(const double *tsp, long first, long n) {
    cursor c;
    c.clock = regular_clock(tsp, whole(tsp[2]));
    c.pos = c.first = first;
    c.end = first + n;
    c.t = c.clock.now();
    return c;
}

// The tolerant intersection: out gets the common times, index count*k
// positions within each series (1-based).  Returns the count.
long intersect_walk(std::vector<cursor> &s, double eps, int32_t *index, std::vector<double> &out) {
    const long k = static_cast<long>(s.size());
    for (const cursor &c : s)
        if (!c.left()) return 0;
    for (;;) {
        long ref = 0;
        for (long i = 1; i < k; i++)
            if (s[i].t > s[ref].t) ref = i;
        double lo = s[ref].t - eps, hi = s[ref].t + eps;
        for (long i = 0; i < k; i++) {
            if (i == ref) continue;
            while (s[i].left() && s[i].t + eps < lo) s[i].advance();
            if (!s[i].left()) return static_cast<long>(out.size());
        }
        bool matched = true;
        for (long i = 0; i < k && matched; i++) {
            if (i == ref) continue;
            if (s[i].t - eps > hi) {
                matched = false;
            } else {
                lo = std::max(lo, s[i].t - eps);
                hi = std::min(hi, s[i].t + eps);
            }
        }
        if (!matched) {
            // Only rounding can bring this (a series beyond hi is later than
            // the reference); stepping the reference keeps the walk moving.
            s[ref].advance();
            if (!s[ref].left()) return static_cast<long>(out.size());
            continue;
        }
        long m = static_cast<long>(out.size());
        bool done = false;
        for (long i = 0; i < k; i++) {
            index[m * k + i] = static_cast<int32_t>(s[i].pos - s[i].first + 1);
            s[i].advance();
            if (!s[i].left()) done = true;
        }
        out.push_back((lo + hi) / 2);
        if (done) return static_cast<long>(out.size());
    }
}

// The tolerant union: every observation's union number goes to
// index[its position in the concatenation]; out gets the union times.
void union_walk(std::vector<cursor> &s, double eps, int32_t *index, std::vector<double> &out) {
    for (;;) {
        long low = -1;
        for (long i = 0; i < static_cast<long>(s.size()); i++)
            if (s[i].left() && (low < 0 || s[i].t < s[low].t)) low = i;
        if (low < 0) return;
        double lo = s[low].t - eps, hi = s[low].t + eps;
        const int32_t number = static_cast<int32_t>(out.size() + 1);
        for (cursor &c : s) {
            if (!c.left() || c.t - eps > hi) continue;
            index[c.pos] = number;
            lo = std::max(lo, c.t - eps);
            c.advance();
        }
        out.push_back((lo + hi) / 2);
    }
}

// The differences of times (n of them) and the regularity test over them.
void test_times(const std::vector<double> &t, double eps, double *step, double *freq) {
    std::vector<double> d;
    for (size_t i = 1; i < t.size(); i++) d.push_back(t[i] - t[i - 1]);
    regular_step(static_cast<long>(t.size()), d.data(), eps, step, freq);
}

}  // namespace

namespace {

// Cumulative ends must not go back: a series from one end to an earlier
// one would make the union longer than the last end.
void ordered_ends(const int32_t *k, const int32_t *ends, evaluator_record *ev) {
    for (long i = 1; i < *k; i++)
        if (ends[i] < ends[i - 1])
            s_error(ev, "the ends of the series must not decrease: %d after %d", ends[i], ends[i - 1]);
}

}  // namespace

extern "C" void S_ts_intersect(int32_t *k, int32_t *lengths, int32_t *index, double *times,
                               double *step, double *freq, double *eps) {
    std::vector<cursor> s;
    long first = 0;
    for (long i = 0; i < *k; i++) {
        long end = first + lengths[i];
        s.push_back(explicit_cursor(times, first, end));
        lengths[i] = static_cast<int32_t>(end);
        first = end;
    }
    std::vector<double> out;
    long count = s.empty() ? 0 : intersect_walk(s, *eps, index, out);
    *k = static_cast<int32_t>(count);
    *step = 0;
    *freq = 0;
    if (count > 0) {
        std::copy(out.begin(), out.end(), times);
        test_times(out, *eps, step, freq);
    }
}

extern "C" void S_ts_union(int32_t *k, int32_t *ends, int32_t *index, double *times, double *step,
                           double *freq, double *eps) {
    evaluator_record *ev = S_evaluator;
    ordered_ends(k, ends, ev);
    std::vector<cursor> s;
    long first = 0;
    for (long i = 0; i < *k; i++) {
        s.push_back(explicit_cursor(times, first, ends[i]));
        first = ends[i];
    }
    std::vector<double> out;
    union_walk(s, *eps, index, out);
    *k = static_cast<int32_t>(out.size());
    std::copy(out.begin(), out.end(), times);
    test_times(out, *eps, step, freq);
}

extern "C" void S_is_rts(int32_t *n, double *times, double *step, double *freq, double *eps) {
    for (long i = *n - 1; i >= 1; i--) times[i] -= times[i - 1];
    regular_step(*n, times + 1, *eps, step, freq);
}

extern "C" void S_time_rts(int32_t *n, double *tsp, double *times) {
    regular_clock c(tsp, regular_clock::cyclic_for(tsp));
    for (long i = 0; i < *n; i++, c.advance()) times[i] = c.now();
}

extern "C" void S_window_rts(int32_t *n, double *start, double *end, double *tsp, double *eps) {
    regular_clock c(tsp, regular_clock::cyclic_for(tsp));
    long i = 1;
    while (c.now() < *start - *eps && i <= *n) {
        c.advance();
        i++;
    }
    if (i > *n) {
        tsp[1] = 0;
        return;
    }
    tsp[0] = c.now();
    tsp[1] = static_cast<double>(i);
    while (c.now() < *end - *eps && i <= *n) {
        c.advance();
        i++;
    }
    tsp[2] = static_cast<double>(std::min(i, static_cast<long>(*n)));
}

extern "C" void S_rts_intersect(int32_t *k, int32_t *lengths, int32_t *index, double *tsp,
                                double *times, double *eps) {
    std::vector<cursor> s;
    for (long i = 0; i < *k; i++) s.push_back(regular_cursor(tsp + 3 * i, 0, lengths[i]));
    std::vector<double> out;
    long count = s.empty() ? 0 : intersect_walk(s, *eps, index, out);
    *k = static_cast<int32_t>(count);
    if (count > 0) {
        std::copy(out.begin(), out.end(), times);
        tsp[0] = out[0];
        test_times(out, *eps, &tsp[1], &tsp[2]);
    }
}

extern "C" void S_rts_union(int32_t *k, int32_t *ends, int32_t *index, double *times, double *tsp,
                            double *eps) {
    evaluator_record *ev = S_evaluator;
    ordered_ends(k, ends, ev);
    std::vector<cursor> s;
    long first = 0;
    for (long i = 0; i < *k; i++) {
        s.push_back(regular_cursor(tsp + 3 * i, first, ends[i] - first));
        first = ends[i];
    }
    std::vector<double> out;
    union_walk(s, *eps, index, out);
    *k = static_cast<int32_t>(out.size());
    std::copy(out.begin(), out.end(), times);
    tsp[0] = out.empty() ? 0 : out[0];
    test_times(out, *eps, &tsp[1], &tsp[2]);
}

extern "C" void S_cts_intersect(int32_t *k, int32_t *lengths, int32_t *index, int32_t *times) {
    const long ns = *k;
    std::vector<long> pos(ns), first(ns), end(ns);
    long off = 0;
    for (long i = 0; i < ns; i++) {
        first[i] = pos[i] = off;
        end[i] = off += lengths[i];
        lengths[i] = static_cast<int32_t>(off);
    }
    std::vector<int32_t> out;
    bool done = ns == 0;
    for (long i = 0; i < ns; i++)
        if (pos[i] >= end[i]) done = true;
    while (!done) {
        int32_t t = times[pos[0]];
        for (long i = 1; i < ns; i++) t = std::max(t, times[pos[i]]);
        bool all = true;
        for (long i = 0; i < ns && !done; i++) {
            while (pos[i] < end[i] && times[pos[i]] < t) pos[i]++;
            if (pos[i] >= end[i]) done = true;
            else if (times[pos[i]] != t) all = false;
        }
        if (done || !all) continue;
        long m = static_cast<long>(out.size());
        for (long i = 0; i < ns; i++) {
            index[m * ns + i] = static_cast<int32_t>(pos[i] - first[i] + 1);
            if (++pos[i] >= end[i]) done = true;
        }
        out.push_back(t);
    }
    *k = static_cast<int32_t>(out.size());
    std::copy(out.begin(), out.end(), times);
}

extern "C" void S_cts_union(int32_t *k, int32_t *ends, int32_t *index, int32_t *times) {
    evaluator_record *ev = S_evaluator;
    ordered_ends(k, ends, ev);
    const long ns = *k;
    std::vector<long> pos(ns), end(ns);
    long off = 0;
    for (long i = 0; i < ns; i++) {
        pos[i] = off;
        end[i] = off = ends[i];
    }
    std::vector<int32_t> out;
    for (;;) {
        int32_t t = INT32_MAX;  // also: no series left
        bool any = false;
        for (long i = 0; i < ns; i++)
            if (pos[i] < end[i]) {
                t = std::min(t, times[pos[i]]);
                any = true;
            }
        if (!any) break;
        const int32_t number = static_cast<int32_t>(out.size() + 1);
        for (long i = 0; i < ns; i++)
            if (pos[i] < end[i] && times[pos[i]] == t) index[pos[i]++] = number;
        out.push_back(t);
    }
    *k = static_cast<int32_t>(out.size());
    std::copy(out.begin(), out.end(), times);
}
