// The .Internal entry of integrate: one call starts an integration from the
// arguments as given, and each later call takes the integrand's values,
// runs one round of qround_ and hands back the state with the abscissae of
// the next round, or the result.  The S function keeps evaluating the
// integrand between the calls; the state is a list (s, k, x) of new vectors
// every round, so an integrand may integrate too.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "classes/classes.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "numerical/optimisation/optimisation_state.h"
#include "numerical/optimisation/quad/quad.h"
#include "storage/storage.h"

namespace {

// Places in the state of qround_ this entry reads (quad_rounds.cc has them all).
constexpr long S_FIXED = 128;      // doubles before the subinterval lists (4 per subinterval)
constexpr long K_FIXED = 16;       // integers before the order list (1 per subinterval)
constexpr long S_VALUE = 6, S_ERROR = 7, S_BAD_T = 8, S_BAD_VALUE = 9;
constexpr long K_SIZE = 0, K_CODE = 2, K_COUNT = 3, K_KIND = 4, K_ROUND = 5, K_BAD = 6;
constexpr int32_t WHOLE_LINE = 3;  // the kind of (-Inf, Inf): two points for each t
constexpr int32_t FIRST_FAULT = 10, BAD_VALUE = 20, BAD_FOLDED = 21;

// The outcome messages of codes 0 to 5.
constexpr const char *messages[] = {
    "OK", "maximum number of subdivisions reached", "roundoff error was detected",
    "extremely bad integrand behaviour", "roundoff error is detected in the extrapolation table",
    "the integral is probably divergent"};

// The names of the result's elements.
constexpr const char *result_names[] = {"integral", "abs.error", "subdivisions", "code", "message"};
static_assert(std::size(result_names) == std::size(optimisation_state{}.integrate_names));

s_object *arg(s_object *args, long i) { return args && i < args->length ? args->value.tree[i] : nullptr; }

constexpr unsigned NUMBERS = 1u << S_MODE_INT | 1u << S_MODE_REAL | 1u << S_MODE_DOUBLE;
constexpr unsigned NUMBERS_OR_LOGICAL = NUMBERS | 1u << S_MODE_LGL;

// A plain vector (no class but its mode's) of one of the modes (a bit for
// each mode) with n elements.
bool plain_vector(const s_object *x, unsigned modes, long n, evaluator_record *ev) {
    return x && x->length == n && static_cast<unsigned long>(x->mode) < 32 && (modes >> x->mode & 1) &&
           x->value.Ptr && (!x->Class || x->Class == mode_class(x->mode, ev));
}

// Element i of a vector of one of the modes NUMBERS_OR_LOGICAL as a double,
// NA kept.  Read here rather than coerced: an argument may be a constant of
// the caller's expression, which a conversion must not touch.
double element_double(const s_object *x, long i) {
    switch (x->mode) {
        case S_MODE_DOUBLE: return x->value.Double[i];
        case S_MODE_REAL: return single_to_double(x->value.Float[i]);
        default: {
            const int32_t v = x->value.Long[i];
            return v == na_integer ? na_double_value : static_cast<double>(v);
        }
    }
}

// The number as.integer makes of a double: truncated, NA for NA and beyond
// the integers.
int32_t integer_of(double d) {
    return std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0 ? na_integer : double_to_int32(d);
}

s_object *state(s_object *s, s_object *k, s_object *x, evaluator_record *ev) {
    s_object *z = alcvec(S_MODE_LIST, 3, ev);
    z->value.tree[0] = s;
    z->value.tree[1] = k;
    z->value.tree[2] = x;
    return z;
}

s_object *double_scalar(double d, evaluator_record *ev) {
    s_object *v = alcvec_u(S_MODE_DOUBLE, 1, ev);
    v->value.Double[0] = d;
    return v;
}

s_object *int_scalar(int32_t i, evaluator_record *ev) {
    s_object *v = alcvec_u(S_MODE_INT, 1, ev);
    v->value.Long[0] = i;
    return v;
}

// A fault: four doubles, its code and the numbers its message shows (which
// the S function formats), 0 for those it does not show.
s_object *fault(int32_t code, const double *numbers, long n, evaluator_record *ev) {
    s_object *v = alcvec(S_MODE_DOUBLE, 4, ev);
    v->value.Double[0] = code;
    std::copy(numbers, numbers + n, v->value.Double + 1);
    return v;
}

// The end of an integration: its fault, or the result with class
// "integrate" as the one element of a list.
s_object *finish(const double *sd, const int32_t *kd, s_object *x, const double *fx, evaluator_record *ev) {
    const int32_t code = kd[K_CODE];
    if (code >= FIRST_FAULT) {
        if (code == BAD_VALUE) {
            const long bad = kd[K_BAD] - 1;
            const double numbers[2] = {x->value.Double[bad], fx[bad]};
            return fault(code, numbers, 2, ev);
        }
        if (code == BAD_FOLDED) {
            const double numbers[2] = {sd[S_BAD_T], sd[S_BAD_VALUE]};
            return fault(code, numbers, 2, ev);
        }
        return fault(code, nullptr, 0, ev);
    }
    if (code < 0 || code >= static_cast<int32_t>(std::size(messages)))
        s_error(ev, "integrate ended with the unknown outcome %d", code);
    s_object *message = alcvec(S_MODE_CHAR, 1, ev);
    message->value.String[0] = c_s_cpy(messages[code], ev);
    optimisation_state &st = optimisation_st();
    if (!st.integrate_class) {
        st.integrate_class = make_s_class("integrate", 0, ev);
        for (size_t i = 0; i < std::size(result_names); i++)
            st.integrate_names[i] = make_name(result_names[i], ev)->value.Char;
    }
    s_object *r = alcvec(S_MODE_LIST, 5, ev);
    r->value.tree[0] = double_scalar(sd[S_VALUE], ev);
    r->value.tree[1] = double_scalar(sd[S_ERROR], ev);
    r->value.tree[2] = int_scalar(kd[K_COUNT], ev);
    r->value.tree[3] = int_scalar(code, ev);
    r->value.tree[4] = message;
    for (long i = 0; i < 5; i++) r->value.tree[i]->name = const_cast<char *>(st.integrate_names[i]);
    s_set_class_to_class(r, st.integrate_class, ev);
    s_object *done = alcvec(S_MODE_LIST, 1, ev);
    done->value.tree[0] = r;
    return done;
}

// The number of abscissae the next round of state (s, k) asks for.
long points_wanted(const int32_t *kd) {
    return (kd[K_ROUND] == 1 ? 15 : 30) * (kd[K_KIND] == WHOLE_LINE ? 2 : 1);
}

// (lower, upper, subdivisions, rel.tol, abs.tol): the first state, a fault,
// or the result of an empty range; NULL when an argument is no plain number.
s_object *start(s_object *args, evaluator_record *ev) {
    s_object *lower = arg(args, 0), *upper = arg(args, 1), *limit = arg(args, 2), *rel = arg(args, 3),
             *absolute = arg(args, 4);
    if (!plain_vector(lower, NUMBERS, 1, ev) || !plain_vector(upper, NUMBERS, 1, ev) ||
        !plain_vector(limit, NUMBERS_OR_LOGICAL, 1, ev) || !plain_vector(rel, NUMBERS_OR_LOGICAL, 1, ev) ||
        !plain_vector(absolute, NUMBERS_OR_LOGICAL, 1, ev))
        return blt_in_NULL;
    const int32_t given = limit->mode == S_MODE_INT || limit->mode == S_MODE_LGL
                              ? limit->value.Long[0]
                              : integer_of(element_double(limit, 0));
    // A missing or non-positive limit gets room for one subinterval, and
    // qround_ reports it.
    const long size = given == na_integer || given < 1 ? 1 : given;
    s_object *s = alcvec(S_MODE_DOUBLE, S_FIXED + 4 * size, ev);
    s_object *k = alcvec(S_MODE_INT, K_FIXED + size, ev);
    double *sd = s->value.Double;
    sd[0] = element_double(lower, 0);
    sd[1] = element_double(upper, 0);
    sd[2] = element_double(rel, 0);
    sd[3] = element_double(absolute, 0);
    k->value.Long[K_SIZE] = static_cast<int32_t>(size);
    k->value.Long[1] = given;
    const bool whole_line = sd[0] != sd[1] && std::isinf(sd[0]) && std::isinf(sd[1]);
    s_object *x = alcvec(S_MODE_DOUBLE, whole_line ? 30 : 15, ev);
    qround_(sd, k->value.Long, nullptr, x->value.Double);
    if (k->value.Long[K_CODE] == -1) return state(s, k, x, ev);
    return finish(sd, k->value.Long, x, nullptr, ev);
}

// (state, values): the next state, a fault or the result; the state with
// the values as a fourth element when they are no plain numbers, one for
// each abscissa (the S function tells what is wrong, or converts them).
s_object *next_round(s_object *args, evaluator_record *ev) {
    s_object *z = arg(args, 0), *fx = arg(args, 1);
    s_object *s = z && z->mode == S_MODE_LIST && z->length == 3 ? z->value.tree[0] : nullptr;
    s_object *k = s ? z->value.tree[1] : nullptr, *x = s ? z->value.tree[2] : nullptr;
    bool sound = s && s->mode == S_MODE_DOUBLE && k->mode == S_MODE_INT && x->mode == S_MODE_DOUBLE &&
                 k->length >= K_FIXED + 1;
    if (sound) {
        const long size = k->value.Long[K_SIZE];
        sound = size >= 1 && k->length == K_FIXED + size && s->length == S_FIXED + 4 * size &&
                k->value.Long[K_CODE] == -1 && (k->value.Long[K_ROUND] == 1 || k->value.Long[K_ROUND] == 2) &&
                x->length == points_wanted(k->value.Long);
    }
    if (!sound) s_error(ev, "the state of integrate is damaged");
    const long n = x->length;
    if (!plain_vector(fx, NUMBERS, n, ev)) {
        s_object *w = alcvec(S_MODE_LIST, 4, ev);
        std::copy(z->value.tree, z->value.tree + 3, w->value.tree);
        w->value.tree[3] = fx ? fx : blt_in_NULL;
        return w;
    }
    s_object *values = fx;
    if (fx->mode != S_MODE_DOUBLE) {
        values = alcvec_u(S_MODE_DOUBLE, n, ev);
        for (long i = 0; i < n; i++) values->value.Double[i] = element_double(fx, i);
    }
    // The round runs on a copy of the state, which becomes the next state
    // only when the search goes on: the last round makes no new vectors but
    // the result's.
    std::vector<double> s2(s->value.Double, s->value.Double + s->length);
    std::vector<int32_t> k2(k->value.Long, k->value.Long + k->length);
    double x2[60];
    qround_(s2.data(), k2.data(), values->value.Double, x2);
    if (k2[K_CODE] != -1) return finish(s2.data(), k2.data(), x, values->value.Double, ev);
    s_object *s3 = alcvec_u(S_MODE_DOUBLE, s->length, ev);
    s_object *k3 = alcvec_u(S_MODE_INT, k->length, ev);
    s_object *x3 = alcvec_u(S_MODE_DOUBLE, k2[K_KIND] == WHOLE_LINE ? 60 : 30, ev);
    std::copy(s2.begin(), s2.end(), s3->value.Double);
    std::copy(k2.begin(), k2.end(), k3->value.Long);
    std::copy(x2, x2 + x3->length, x3->value.Double);
    return state(s3, k3, x3, ev);
}

}  // namespace

extern "C" S_EXPORT s_object *S_integrate(s_object *call, s_object *args, evaluator_record *ev) {
    (void)call;
    return ev->internal_index == 0 ? start(args, ev) : next_round(args, ev);
}
