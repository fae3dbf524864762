// S_sample: draws by bisection over the cumulative weights; without
// replacement a repeat is drawn again, so each draw is proportional to the
// weights of the categories not yet drawn.  A request for more distinct
// categories than can come up is refused before any draw (the redraws
// would never end).  Uniform draws from more categories than one uniform
// value can tell apart (2^31 - 1) are made exactly from two values, up to
// 2^53, where whole numbers stop being held exactly.
#include "stats/distributions/sample.h"

#include <cmath>
#include <cstdint>

#include "numerical/elementary/elementary.h"
#include "core/core.h"
#include "stats/distributions/random.h"
#include "storage/storage.h"

namespace {

// One index from 0 to k - 1 for one uniform value: with one weight N,
// uniform on 0..N-1; else the first whose cumulative weight is >= U.
long sample_draw(const double *w, long k) {
    double u = S_runif();
    if (k == 1) return static_cast<long>(std::floor(u * w[0]));
    long lo = -1, hi = k - 1;
    while (hi - lo >= 2) {
        long mid = (lo + hi) / 2;
        if (u <= w[mid]) hi = mid;
        else lo = mid;
    }
    return hi;
}

// Past this many categories one uniform value cannot reach every one:
// such draws are made from two, and the result holds doubles.
constexpr double one_draw_categories = 2147483647.0;
// The most categories a double numbers exactly.
constexpr double most_categories = 9007199254740992.0;

// One uniform value as a digit 0 .. 2^31 - 2 (S_runif gives m / 2^31 with
// m from 1 to 2^31 - 1).
uint64_t uniform_digit() { return static_cast<uint64_t>(S_runif() * 2147483648.0) - 1; }

// An index from 0 to n - 1, each equally likely, for n up to 2^53: two
// digits make a number below (2^31 - 1)^2, and a number at or past the
// last whole multiple of n below that is drawn again.
uint64_t large_draw(uint64_t n) {
    constexpr uint64_t base = 2147483647;
    const uint64_t limit = base * base / n * n;
    for (;;) {
        uint64_t r = uniform_digit() * base + uniform_digit();
        if (r < limit) return r % n;
    }
}

// The categories a draw can give: every one of 1..N for one weight N;
// else those of positive weight, and the last one whenever the weights add
// up to less than 1 (a U above the total falls there).
double drawable_categories(const double *w, long k) {
    if (k == 1) return w[0] > 0 ? std::ceil(w[0]) : 0;
    double count = 0, total = 0;
    for (long i = 0; i < k; i++) {
        if (w[i] > 0) count++;
        total += w[i];
    }
    if (total < 1 && !(w[k - 1] > 0)) count++;
    return count;
}

}  // namespace

extern "C" s_object *S_sample(s_object *call, s_object *args, evaluator_record *ev) {
    if (!args || args->length < 3) s_error_call(call, ev, "Needs 3 arguments: size, weights and replace");
    long size = long_value(args->value.tree[0], call, ev);
    if (size < 0) s_error_call(call, ev, "Negative sample size meaningless");
    if (size == 0) return alcvec(S_MODE_INT, 0, ev);
    s_object *given = args->value.tree[1];
    s_object *weights = coevec(given, S_MODE_DOUBLE, 1, 63, ev);
    // The cumulative sums are made in place: never in a vector anything else holds.
    if (weights == given || !op_reusable(weights, ev)) weights = copy_data(weights, nullptr, ev);
    const int replace = logical_value(args->value.tree[2], call, ev);
    double *w = weights->value.Double;
    const long k = weights->length;
    if (k < 1) s_error_call(call, ev, "No categories to sample from");
    if (k == 1 && !(w[0] >= 0 && w[0] <= most_categories))
        s_error_call(call, ev, "Cannot sample from %g categories: the number must be from 0 to 2^53", w[0]);
    // Draws from a single weight past 2^31 - 1 are exact and held as doubles.
    const bool large = k == 1 && w[0] > one_draw_categories;
    const uint64_t categories = large ? static_cast<uint64_t>(std::ceil(w[0])) : 0;
    if (!replace && size > drawable_categories(w, k))
        s_error_call(call, ev, "Cannot draw %ld values without replacement: only %.0f can come up",
                     size, drawable_categories(w, k));
    index_table *drawn = replace ? nullptr : index_table_alloc(size, 0, ev->alloc_frame, ev);
    s_object *result = alcvec(large ? S_MODE_DOUBLE : S_MODE_INT, size, ev);
    seed_in(nullptr, ev);
    for (long i = 1; i < k; i++) w[i] += w[i - 1];
    // Redraws of categories of tiny weight can take long: every draw counts
    // toward the interrupt check.
    unsigned long draws = 0;
    for (long i = 0; i < size; i++) {
        for (;;) {
            if ((++draws & 0xffff) == 0) check_signals(ev);
            long j = large ? static_cast<long>(large_draw(categories)) + 1 : sample_draw(w, k) + 1;
            if (drawn) {
                int32_t slot;
                if (index_lookup(j, drawn, &slot)) continue;
                index_enter(j, drawn, slot, 1, ev);
            }
            if (large) result->value.Double[i] = static_cast<double>(j);
            else result->value.Long[i] = static_cast<int32_t>(j);
            break;
        }
    }
    seed_out(nullptr, ev);
    return result;
}
