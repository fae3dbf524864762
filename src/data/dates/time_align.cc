// One merge of two sorted position vectors, each walked in ascending value
// order whatever its own direction, so the pointer into the series only
// moves forward.
#include "data/dates/time_align.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "data/dates/calendar.h"
#include "data/dates/time_objects.h"
#include "storage/storage.h"

namespace {

// Matches new positions to the elements of a sorted series and returns a list of flag, index and
// (for interpolation) weight vectors. The two entry points check their arguments, turn both inputs
// into position vectors and pass them to align, which walks the two in ascending order together. A
// position is first matched within the tolerance; only when that fails does the method decide, and
// then the no-neighbour action. Empty input is refused before align, which counts on at least one
// neighbour existing for every position.
constexpr int32_t kNA = static_cast<int32_t>(S_NA_WORD);

// The order matters twice: each value is the place of its text in method_code's table, and
// how_codes accepts as no-neighbour action just the codes up to M_NEAREST.
enum { M_NA, M_DROP, M_NEAREST, M_BEFORE, M_AFTER, M_INTERP };

int method_code(const char *s) {
    static const char *const names[] = {"NA", "drop", "nearest", "before", "after", "interp"};
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(s, names[k]) == 0) return k;
    return -1;
}

// Positions as a key that orders them (days then ms for times) and a value
// in the unit of the tolerance.
struct position {
    double key;
    double value;
};

// Indices in ascending value order of a vector sorted either way (the
// direction read from its first pair of different keys).
std::vector<long> ascending(const std::vector<position> &p) {
    // Leading ties are passed over until two keys differ. Keys 5, 5, 3 are descending and give the
    // order 2, 1, 0; a vector of equal keys counts as ascending.
    const long n = static_cast<long>(p.size());
    bool descending = false;
    for (long i = 1; i < n; ++i)
        if (p[i].key != p[i - 1].key) {
            descending = p[i].key < p[i - 1].key;
            break;
        }
    std::vector<long> order(n);
    for (long i = 0; i < n; ++i) order[i] = descending ? n - 1 - i : i;
    return order;
}

// Both vectors must be sorted, though not necessarily in the same direction. Indices in the result
// are 1-based, as S expects.
s_object *align(const std::vector<position> &series, const std::vector<position> &pos, int method, int missing,
                double tol, evaluator_record *ev) {
    const long n = static_cast<long>(pos.size());
    const bool interp = method == M_INTERP;
    // Slots 0 and 1 hold the NA and drop flags. Interpolation then has weight after, index after,
    // weight before, index before; the other methods have a single index vector.
    s_object *value = alcvec(S_MODE_LIST, interp ? 6 : 3, ev);
    value->value.tree[0] = alcvec(S_MODE_LGL, n, ev);
    value->value.tree[1] = alcvec(S_MODE_LGL, n, ev);
    int32_t *na = value->value.tree[0]->value.Long, *drop = value->value.tree[1]->value.Long;
    int32_t *index, *index_before = nullptr;
    double *w_after = nullptr, *w_before = nullptr;
    if (interp) {
        value->value.tree[2] = alcvec(S_MODE_DOUBLE, n, ev);
        value->value.tree[3] = alcvec(S_MODE_INT, n, ev);
        value->value.tree[4] = alcvec(S_MODE_DOUBLE, n, ev);
        value->value.tree[5] = alcvec(S_MODE_INT, n, ev);
        w_after = value->value.tree[2]->value.Double;
        index = value->value.tree[3]->value.Long;
        w_before = value->value.tree[4]->value.Double;
        index_before = value->value.tree[5]->value.Long;
    } else {
        value->value.tree[2] = alcvec(S_MODE_INT, n, ev);
        index = value->value.tree[2]->value.Long;
    }
    for (long i = 0; i < n; ++i) {
        na[i] = drop[i] = 0;
        // Elements later flagged NA or drop keep index 1, so the index vector holds a valid
        // subscript throughout. For interpolation the starting weights 1 and 0 make a plain match
        // use index alone.
        index[i] = 1;
        if (interp) w_after[i] = 1.0, index_before[i] = 1, w_before[i] = 0.0;
    }
    const std::vector<long> so = ascending(series), po = ascending(pos);
    const long ns = static_cast<long>(series.size());
    long ptr = 0;
    for (long k = 0; k < n; ++k) {
        // Results are written at the position's original place, so the order of the walk does not
        // show in the output.
        const long i = po[k];
        const position &p = pos[i];
        while (ptr < ns && series[so[ptr]].key < p.key) ++ptr;
        // The pointer stops at the first key not below the position: a is at or after it, b
        // strictly before it. An exact match is therefore always a, with da equal to 0.
        const bool has_a = ptr < ns, has_b = ptr > 0;
        const long a = has_a ? so[ptr] : -1, b = has_b ? so[ptr - 1] : -1;
        const double da = has_a ? series[a].value - p.value : 0, db = has_b ? p.value - series[b].value : 0;
        // The earlier element wins only when strictly nearer. With series 1 and 3, position 2 and
        // tolerance 1, both distances are 1, so this test fails and the next one takes element 2.
        if (has_b && db <= tol && (!has_a || da > db)) {
            index[i] = static_cast<int32_t>(b + 1);
            continue;
        }
        if (has_a && da <= tol) {
            index[i] = static_cast<int32_t>(a + 1);
            continue;
        }
        auto fallback = [&]() {
            if (missing == M_NA) na[i] = 1;
            else if (missing == M_DROP) drop[i] = 1;
            else index[i] = static_cast<int32_t>((has_a ? a : b) + 1);
        };
        switch (method) {
        case M_NA: na[i] = 1; break;
        case M_DROP: drop[i] = 1; break;
        case M_NEAREST:
            // Past the tolerance a tie goes to the earlier element instead: series 1 and 3,
            // position 2 and tolerance 0.5 give index 1.
            if (has_a && has_b) index[i] = static_cast<int32_t>((db <= da ? b : a) + 1);
            else index[i] = static_cast<int32_t>((has_a ? a : b) + 1);
            break;
        case M_BEFORE:
            if (has_b) index[i] = static_cast<int32_t>(b + 1);
            else fallback();
            break;
        case M_AFTER:
            if (has_a) index[i] = static_cast<int32_t>(a + 1);
            else fallback();
            break;
        default:
            // Both distances exceed the tolerance here, so the divisor is above zero. For
            // neighbours 10 and 20 and position 12, db is 2 and da is 8: weights 0.2 after and 0.8
            // before, and 0.2 * 20 + 0.8 * 10 = 12.
            if (has_a && has_b) {
                index[i] = static_cast<int32_t>(a + 1);
                index_before[i] = static_cast<int32_t>(b + 1);
                w_after[i] = db / (da + db);
                w_before[i] = da / (da + db);
            } else if (missing == M_NEAREST) {
                // Both indices name the one neighbour there is; the weights stay 1 and 0.
                index[i] = index_before[i] = static_cast<int32_t>((has_a ? a : b) + 1);
            } else {
                fallback();
            }
        }
    }
    return value;
}

// The method and the no-neighbour action; false when either is unknown.
bool how_codes(s_object *how, int *method, int *missing) {
    *method = method_code(how->value.String[0]);
    *missing = method_code(how->value.String[1]);
    return *method >= 0 && *missing >= 0 && *missing <= M_NEAREST;
}

// Must pass before how_codes, which reads both strings unchecked. The missing string is recognised
// by its pointer, not its text, so a method spelled "NA" is still accepted.
bool how_ok(s_object *how) {
    return how && how->mode == S_MODE_CHAR && how->length >= 2 && how->value.String[0] != na_string &&
           how->value.String[1] != na_string;
}

// Zero is allowed and asks for exact matches; NA, NaN and negative values are refused.
bool tolerance_ok(s_object *tol, double *value, evaluator_record *ev) {
    if (!tol || tol->mode != S_MODE_DOUBLE || tol->length < 1) return false;
    *value = tol->value.Double[0];
    return !test_na(value, S_MODE_DOUBLE, ev) && !std::isnan(*value) && *value >= 0;
}

// A single NA or NaN rejects the whole vector, since it has no place in a sorted order.
bool numeric_positions(s_object *x, std::vector<position> *out, evaluator_record *ev) {
    if (!x || x->mode != S_MODE_DOUBLE || x->length < 1) return false;
    out->resize(x->length);
    for (long i = 0; i < x->length; ++i) {
        const double v = x->value.Double[i];
        if (test_na(&v, S_MODE_DOUBLE, ev) || std::isnan(v)) return false;
        (*out)[i] = {v, v};
    }
    return true;
}

// 1, 0 for an unreadable or empty object, -1 for a millisecond value that
// cannot become a fraction of a day.
int time_positions(s_object *x, std::vector<position> *out, evaluator_record *ev) {
    int32_t *days, *ms;
    long n;
    if (!time_get_pieces(x, nullptr, &days, &ms, &n, nullptr, nullptr, nullptr, ev) || n < 1) return 0;
    out->resize(n);
    for (long i = 0; i < n; ++i) {
        if (days[i] == kNA || ms[i] == kNA) return 0;
        double f = 0;
        if (!ms_to_fraction(ms[i], &f)) return -1;
        // Keys order by days then ms exactly; values are days with fractions.
        (*out)[i] = {static_cast<double>(days[i]) * kMsPerDay + ms[i], days[i] + f};
    }
    return 1;
}

}  // namespace

extern "C" S_EXPORT s_object *num_align(s_object *series, s_object *positions, s_object *how, s_object *tolerance) {
    evaluator_record *ev = S_evaluator;
    std::vector<position> s, p;
    double tol = 0;
    if (!numeric_positions(series, &s, ev) || !numeric_positions(positions, &p, ev) || !how_ok(how) ||
        !tolerance_ok(tolerance, &tol, ev))
        s_error(ev, "Invalid data in c function num_align");
    int method, missing;
    if (!how_codes(how, &method, &missing)) s_error(ev, "Invalid third argument in C function num_align");
    return align(s, p, method, missing, tol, ev);
}

extern "C" S_EXPORT s_object *time_align(s_object *series, s_object *positions, s_object *how, s_object *tolerance) {
    evaluator_record *ev = S_evaluator;
    std::vector<position> s, p;
    const int gs = time_positions(series, &s, ev);
    if (gs == 0) s_error(ev, "Invalid first argument to c function time_align");
    // The second argument is read before a conversion failure in the first is reported, so an
    // unreadable object takes precedence over a value that will not convert.
    const int gp = time_positions(positions, &p, ev);
    if (gp == 0) s_error(ev, "Invalid second argument to c function time_align");
    if (gs < 0 || gp < 0) s_error(ev, "Cannot convert time to numeric in time_align");
    double tol = 0;
    if (!how_ok(how) || !tolerance_ok(tolerance, &tol, ev)) s_error(ev, "Invalid data in c function time_align");
    int method, missing;
    if (!how_codes(how, &method, &missing)) s_error(ev, "Invalid third argument in C function time_align");
    return align(s, p, method, missing, tol, ev);
}
