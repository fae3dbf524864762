// The distribution entries and their element loops.  The per-code choice
// is made once per call: each code hands its kernel, with the support rule
// and the location and scale transform, to one loop template, instantiated
// with and without the missing-value test and for scalar parameters.
#include "stats/distributions/entries.h"

#include <cmath>

#include "stats/distributions/distributions_state.h"
#include "numerical/elementary/elementary.h"
#include "core/core.h"
#include "core/evaluator.h"
#include "stats/distributions/checks.h"
#include "stats/distributions/kernels.h"
#include "stats/distributions/random.h"
#include "stats/distributions/stable.h"
#include "storage/storage.h"

namespace {

// One argument: its values and length (never 0).
struct dist_vector {
    // Borrowed, not owned: it points into the data of an S object, or at a local double in
    // r_dist_loop.
    double *v;
    // Must be at least 1 when a loop starts, since element_loop reads the first element before it
    // tests for the end. Empty points do come back from dist_arg_vector with 0 here, and
    // point_entry returns before looping.
    long n;
};

// Applied twice by the callers, to the argument as given and again to what coevec returns, so a
// failed coercion ends in the same message as a missing argument.
inline bool not_numeric(const s_object *object) {
    return !object || object == S_void || object->mode == TOK_MISSING;
}

// A list that is too short gives null, which not_numeric turns into the usual argument error.
s_object *arg_element(s_object *args, long i) {
    return args && i < args->length ? args->value.tree[i] : nullptr;
}

// The points: doubles, a bound object copied.  Scans for missing values.
dist_vector dist_arg_vector(s_object *call, s_object *object, const char *name,
                            evaluator_record *ev) {
    if (not_numeric(object)) s_error_call(call, ev, "Argument %s not numeric", name);
    s_object *d = coevec(object, S_MODE_DOUBLE, 0, 63, ev);
    if (not_numeric(d)) s_error_call(call, ev, "Argument %s not numeric", name);
    // One missing value is enough to choose the testing loop, so the scan stops at the first and
    // is skipped when the flag is already up. The flag chooses a loop; the loop itself still finds
    // which elements are affected.
    if (!distributions_st().dist_na_seen)
        for (long i = 0; i < d->length; i++)
            if (kernel_na_code_double(d->value.Double + i)) {
                distributions_st().dist_na_seen = 1;
                break;
            }
    return {d->value.Double, d->length};
}

// A parameter: doubles the checks may mark in place, so never an object
// anything else holds; empty counts as one 0, and so does an absent one
// (the S functions of one-parameter distributions pass only two arguments).
dist_vector dist_param_vector(s_object *call, s_object *args, long i, evaluator_record *ev) {
    if (!args || i >= args->length) {
        s_object *zero = alcvec(S_MODE_DOUBLE, 1, ev);
        return {zero->value.Double, 1};
    }
    s_object *object = args->value.tree[i];
    if (not_numeric(object)) s_error_call(call, ev, "Parameter(s) not numeric");
    s_object *d = coevec(object, S_MODE_DOUBLE, 0, 63, ev);
    if (not_numeric(d)) s_error_call(call, ev, "Parameter(s) not numeric");
    if (d->length == 0) {
        d = alcvec(S_MODE_DOUBLE, 1, ev);
    } else if (d == object || !op_reusable(d, ev)) {
        // When coevec hands back the very object it was given, or one that is not reusable, the
        // marks of check_dist_params would show up in the caller's data. Hence the private copy
        // before the pointer leaves this function.
        d = copy_data(d, nullptr, ev);
    }
    return {d->value.Double, d->length};
}

// The element loop.  K is (x, par1, par2) -> value.  NA: test the
// missing-value codes of every slot; Q: keep the slots the probability
// check set to an infinity; SCALAR: both parameters have one element.
template <bool NA, bool Q, bool SCALAR, typename K>
void element_loop(double *result, long n, dist_vector x, dist_vector a, dist_vector b, K kernel,
                  evaluator_record *ev) {
    // The three inputs are recycled independently against the n result slots: each pointer steps
    // once per element and returns to its start at its own end. With 3 points and 2 values of a,
    // the pairs are (x0, a0), (x1, a1), (x2, a0).
    const double *px = x.v, *xend = x.v + x.n;
    const double *pa = a.v, *aend = a.v + a.n;
    const double *pb = b.v, *bend = b.v + b.n;
    // Read once for the scalar loop, which neither steps nor rereads the parameters when it calls
    // the kernel.
    const double a0 = *a.v, b0 = *b.v;
    for (long i = 0; i < n; i++) {
        double *slot = result + i;
        bool compute = true;
        if constexpr (NA) {
            // The result slot is read before it is written, because the checks leave their marks
            // there. They must therefore run before this loop, on the same result vector.
            int code = kernel_na_code_double(px) | kernel_na_code_double(slot) |
                       kernel_na_code_double(pa) | kernel_na_code_double(pb);
            if (code) {
                // The codes were joined by a bitwise or, so the low bit is passed on if any of the
                // four had it: codes 1 and 2 join to 3 and pass 1, while 2 alone passes 0.
                set_na3(slot, S_MODE_DOUBLE, code & 1, ev);
                compute = false;
            }
        }
        // An infinite slot is already the answer check_probabilities chose, so the quantile kernel
        // is not called for it. The other families leave Q false and overwrite whatever the slot
        // held.
        if constexpr (Q) compute = compute && !std::isinf(*slot);
        if (compute) {
            if constexpr (SCALAR) *slot = kernel(*px, a0, b0);
            else *slot = kernel(*px, *pa, *pb);
        }
        // Long vectors of slow kernels (quantile searches) can take seconds.
        if ((i & 0x3fff) == 0x3fff) check_signals(ev);
        if (++px == xend) px = x.v;
        if constexpr (!SCALAR) {
            if (++pa == aend) pa = a.v;
            if (++pb == bend) pb = b.v;
        }
    }
}

// Turns two run-time facts, missing values seen and both parameters of length 1, into template
// arguments, so the element loop carries no test for them. Q comes from the caller. The flag is
// read here, so a check that may raise it has to come first.
template <bool Q, typename K>
void run_loop(double *result, long n, dist_vector x, dist_vector a, dist_vector b, K kernel,
              evaluator_record *ev) {
    const bool scalar = a.n == 1 && b.n == 1;
    if (distributions_st().dist_na_seen) {
        if (scalar) element_loop<true, Q, true>(result, n, x, a, b, kernel, ev);
        else element_loop<true, Q, false>(result, n, x, a, b, kernel, ev);
    } else {
        if (scalar) element_loop<false, Q, true>(result, n, x, a, b, kernel, ev);
        else element_loop<false, Q, false>(result, n, x, a, b, kernel, ev);
    }
}

// Probabilities below a point. A kernel here answers directly where the point lies outside the
// support, and otherwise passes the point on, moved to standard location and scale where the
// family has them. The parameter check comes first because run_loop reads the flag and the slots
// it may mark.
void p_dist_loop(int code, double *r, long n, dist_vector x, dist_vector a, dist_vector b,
                 evaluator_record *ev) {
    check_dist_params(code, a.v, a.n, b.v, b.n, r, n, ev);
    // A generic lambda, so each kernel below gets its own instantiation of the loop and can be
    // inlined in it instead of being called through a pointer.
    auto run = [&](auto kernel) { run_loop<false>(r, n, x, a, b, kernel, ev); };
    switch (code) {
    // Both ends are answered here, so S_pbeta sees no point at or beyond 0 or 1.
    case DIST_BETA: run([](double q, double s1, double s2) { return q >= 1 ? 1 : q <= 0 ? 0 : S_pbeta(q, s1, s2); }); break;
    case DIST_CAUCHY: run([](double q, double l, double s) { return S_pcauchy((q - l) / s); }); break;
    case DIST_CHISQ: run([](double q, double df, double) { return q > 0 ? S_pchisq(q, df) : 0; }); break;
    // The exponential parameter is a rate and multiplies the point; the Weibull scale below
    // divides it. The quantile and variate loops do the reverse: they divide by the rate and
    // multiply by the scale.
    case DIST_EXP: run([](double q, double rate, double) { return q > 0 ? S_pexp(q * rate) : 0; }); break;
    case DIST_F: run([](double q, double m, double k) { return q > 0 ? S_pf(q, m, k) : 0; }); break;
    case DIST_GAMMA: run([](double q, double s, double) { return q > 0 ? S_pgamma(q, s) : 0; }); break;
    case DIST_LNORM: run([](double q, double m, double s) { return q > 0 ? S_plnorm(q, m, s) : 0; }); break;
    case DIST_LOGIS: run([](double q, double l, double s) { return S_plogis((q - l) / s); }); break;
    case DIST_NORM: run([](double q, double m, double s) { return S_pnorm((q - m) / s); }); break;
    // The stable kernel takes the evaluator record, so this lambda captures ev where the others
    // capture nothing.
    case DIST_STAB: run([ev](double q, double al, double be) { return S_pstab(q, al, be, ev); }); break;
    case DIST_T: run([](double q, double df, double) { return S_pt(q, df); }); break;
    // Moves the point to the unit interval: on [2, 6] a q of 3 becomes (3 - 2) / 4 = 0.25.
    case DIST_UNIF: run([](double q, double lo, double hi) { return q < lo ? 0 : q > hi ? 1 : S_punif((q - lo) / (hi - lo)); }); break;
    // The count distributions admit q = 0, which carries mass of its own; the continuous ones on
    // the positive axis can answer 0 there.
    case DIST_POIS: run([](double q, double l, double) { return q >= 0 ? S_ppois(q, l) : 0; }); break;
    case DIST_BINOM: run([](double q, double sz, double p) { return q >= 0 ? S_pbinom(q, sz, p) : 0; }); break;
    case DIST_GEOM: run([](double q, double p, double) { return q >= 0 ? S_pgeom(q, p) : 0; }); break;
    case DIST_NBINOM: run([](double q, double sz, double p) { return q >= 0 ? S_pnbinom(q, sz, p) : 0; }); break;
    case DIST_WEIBULL: run([](double q, double c, double s) { return q > 0 ? S_pweibull(q / s, c) : 0; }); break;
    }
}

// Undoes p_dist_loop: the standard quantile is scaled and shifted back, so a normal with mean 10
// and deviation 2 gives 10 + 2 * 0 = 10 at p = 0.5. The probabilities are checked before the loop,
// which is run with Q true so that the infinities set by that check survive.
void q_dist_loop(int code, double *r, long n, dist_vector x, dist_vector a, dist_vector b,
                 evaluator_record *ev) {
    check_probabilities(code, x.v, x.n, r, n, ev);
    check_dist_params(code, a.v, a.n, b.v, b.n, r, n, ev);
    auto run = [&](auto kernel) { run_loop<true>(r, n, x, a, b, kernel, ev); };
    switch (code) {
    case DIST_BETA: run([](double p, double s1, double s2) { return S_qbeta(p, s1, s2); }); break;
    case DIST_CAUCHY: run([](double p, double l, double s) { return l + s * S_qcauchy(p); }); break;
    case DIST_CHISQ: run([](double p, double df, double) { return S_qchisq(p, df); }); break;
    case DIST_EXP: run([](double p, double rate, double) { return S_qexp(p) / rate; }); break;
    case DIST_F: run([](double p, double m, double k) { return S_qf(p, m, k); }); break;
    case DIST_GAMMA: run([](double p, double s, double) { return S_qgamma(p, s); }); break;
    case DIST_LNORM: run([](double p, double m, double s) { return S_qlnorm(p, m, s); }); break;
    case DIST_LOGIS: run([](double p, double l, double s) { return l + s * S_qlogis(p); }); break;
    case DIST_NORM: run([](double p, double m, double s) { return m + s * S_qnorm(p); }); break;
    case DIST_STAB: run([ev](double p, double al, double be) { return S_qstab(p, al, be, ev); }); break;
    case DIST_T: run([](double p, double df, double) { return S_qt(p, df); }); break;
    case DIST_UNIF: run([](double p, double lo, double hi) { return lo + (hi - lo) * S_qunif(p); }); break;
    case DIST_POIS: run([](double p, double l, double) { return S_qpois(p, l); }); break;
    case DIST_BINOM: run([](double p, double sz, double pr) { return S_qbinom(p, sz, pr); }); break;
    case DIST_GEOM: run([](double p, double pr, double) { return S_qgeom(p, pr); }); break;
    case DIST_NBINOM: run([](double p, double sz, double pr) { return S_qnbinom(p, sz, pr); }); break;
    case DIST_WEIBULL: run([](double p, double c, double s) { return s * S_qweibull(p, c); }); break;
    }
}

// True for an infinite x as well, since floor(Inf) is Inf. An infinite count thus reaches S_dpois
// and S_dnbinom, which return 0 for it themselves.
inline bool whole(double x) { return std::floor(x) == x; }

// Densities. Points off the support get 0 without a kernel call, which keeps the logarithms in the
// kernels away from zero and negative arguments; for the count distributions a fractional point is
// off the support too.
void d_dist_loop(int code, double *r, long n, dist_vector x, dist_vector a, dist_vector b,
                 evaluator_record *ev) {
    check_dist_params(code, a.v, a.n, b.v, b.n, r, n, ev);
    auto run = [&](auto kernel) { run_loop<false>(r, n, x, a, b, kernel, ev); };
    switch (code) {
    case DIST_BETA: run([](double q, double s1, double s2) { return q > 0 && q < 1 ? S_dbeta(q, s1, s2) : 0; }); break;
    // A density shrinks as its scale grows, so the standard value is divided by s again outside
    // the kernel. A normal with deviation 2 has 0.3989 / 2 = 0.1995 at its mean. The exponential
    // multiplies by its rate for the same reason, and S_dlnorm divides by sigma itself.
    case DIST_CAUCHY: run([](double q, double l, double s) { return S_dcauchy((q - l) / s) / s; }); break;
    case DIST_CHISQ: run([](double q, double df, double) { return q > 0 ? S_dchisq(q, df) : 0; }); break;
    case DIST_EXP: run([](double q, double rate, double) { return q > 0 ? rate * S_dexp(q * rate) : 0; }); break;
    case DIST_F: run([](double q, double m, double k) { return q > 0 ? S_df(q, m, k) : 0; }); break;
    case DIST_GAMMA: run([](double q, double s, double) { return q > 0 ? S_dgamma(q, s) : 0; }); break;
    case DIST_LNORM: run([](double q, double m, double s) { return q > 0 ? S_dlnorm(q, m, s) : 0; }); break;
    case DIST_LOGIS: run([](double q, double l, double s) { return S_dlogis((q - l) / s) / s; }); break;
    case DIST_NORM: run([](double q, double m, double s) { return S_dnorm((q - m) / s) / s; }); break;
    case DIST_STAB: run([ev](double q, double al, double be) { return S_dstab(q, al, be, ev); }); break;
    case DIST_T: run([](double q, double df, double) { return S_dt(q, df); }); break;
    case DIST_UNIF: run([](double q, double lo, double hi) { return q >= lo && q <= hi ? S_dunif((q - lo) / (hi - lo)) / (hi - lo) : 0; }); break;
    case DIST_POIS: run([](double q, double l, double) { return q >= 0 && whole(q) ? S_dpois(q, l) : 0; }); break;
    // The upper limit keeps n - x + 1 at 1 or more inside S_dbinom, where a log-gamma is taken of
    // it.
    case DIST_BINOM: run([](double q, double sz, double p) { return q >= 0 && q <= sz && whole(q) ? S_dbinom(q, sz, p) : 0; }); break;
    case DIST_GEOM: run([](double q, double p, double) { return q >= 0 && whole(q) ? S_dgeom(q, p) : 0; }); break;
    case DIST_NBINOM: run([](double q, double sz, double p) { return q >= 0 && whole(q) ? S_dnbinom(q, sz, p) : 0; }); break;
    case DIST_WEIBULL: run([](double q, double c, double s) { return q > 0 ? S_dweibull(q / s, c) / s : 0; }); break;
    }
}

// The draws must lie between seed_in and seed_out: the first loads the generator's words from
// .Random.seed, the second stores them, so the next call goes on where this one stopped. A draw
// made after seed_out would not be reflected in the stored seed.
void r_dist_loop(int code, double *r, long n, dist_vector a, dist_vector b, evaluator_record *ev) {
    seed_in(nullptr, ev);
    check_dist_params(code, a.v, a.n, b.v, b.n, r, n, ev);
    // The element loop wants a point vector, so it gets a single zero that it recycles for all n
    // elements. The variate kernels ignore their first argument.
    double no_point = 0;
    dist_vector x{&no_point, 1};
    auto run = [&](auto kernel) { run_loop<false>(r, n, x, a, b, kernel, ev); };
    switch (code) {
    case DIST_BETA: run([](double, double s1, double s2) { return S_rbeta(s1, s2); }); break;
    case DIST_CAUCHY: run([](double, double l, double s) { return l + s * S_rcauchy(); }); break;
    case DIST_CHISQ: run([](double, double df, double) { return S_rchisq(df); }); break;
    case DIST_EXP: run([](double, double rate, double) { return S_rexp() / rate; }); break;
    case DIST_F: run([](double, double m, double k) { return S_rf(m, k); }); break;
    case DIST_GAMMA: run([](double, double s, double) { return S_rgamma(s); }); break;
    case DIST_LNORM: run([](double, double m, double s) { return S_rlnorm(m, s); }); break;
    case DIST_LOGIS: run([](double, double l, double s) { return l + s * S_rlogis(); }); break;
    case DIST_NORM: run([](double, double m, double s) { return m + s * S_rnorm(); }); break;
    case DIST_STAB: run([](double, double al, double be) { return S_rstab(al, be); }); break;
    case DIST_T: run([](double, double df, double) { return S_rt(df); }); break;
    case DIST_UNIF: run([](double, double lo, double hi) { return lo + (hi - lo) * S_runif(); }); break;
    case DIST_POIS: run([](double, double l, double) { return S_rpois(l); }); break;
    case DIST_BINOM: run([](double, double sz, double p) { return S_rbinom(sz, p); }); break;
    case DIST_GEOM: run([](double, double p, double) { return S_rgeom(p); }); break;
    case DIST_NBINOM: run([](double, double sz, double p) { return S_rnbinom(sz, p); }); break;
    case DIST_WEIBULL: run([](double, double c, double s) { return s * S_rweibull(c); }); break;
    default: s_error(ev, "Unknown code (%d)", code);
    }
    seed_out(nullptr, ev);
}

using point_loop = void (*)(int, double *, long, dist_vector, dist_vector, dist_vector,
                            evaluator_record *);

// Shared by the three entries that take points; they differ in the argument name for messages and
// in the loop. It coerces the points, then the two parameters, allocates the result and lets the
// loop fill it.
s_object *point_entry(s_object *call, s_object *args, const char *name, point_loop loop,
                      evaluator_record *ev) {
    // Cleared before the arguments are read, because dist_arg_vector may raise it and skips its
    // scan when it is up. It then stays up until the next entry clears it.
    distributions_st().dist_na_seen = 0;
    dist_vector x = dist_arg_vector(call, arg_element(args, 0), name, ev);
    // Empty points give an empty result whatever the parameters are; these are neither coerced nor
    // checked.
    if (x.n == 0) return alcvec(S_MODE_DOUBLE, 0, ev);
    dist_vector a = dist_param_vector(call, args, 1, ev);
    dist_vector b = dist_param_vector(call, args, 2, ev);
    // The result is as long as the longest of the three: 2 points with 3 values of a and 1 of b
    // give 3 elements, the last using the first point again.
    long n = x.n > a.n ? x.n : a.n;
    if (b.n > n) n = b.n;
    s_object *result = alcvec(S_MODE_DOUBLE, n, ev);
    // The evaluator's internal_index carries the distribution code, so one entry serves the whole
    // family.
    loop(static_cast<int>(ev->internal_index), result->value.Double, n, x, a, b, ev);
    return result;
}

}  // namespace

extern "C" {

s_object *S_pfuns(s_object *call, s_object *args, evaluator_record *ev) {
    return point_entry(call, args, "q", p_dist_loop, ev);
}

s_object *S_qfuns(s_object *call, s_object *args, evaluator_record *ev) {
    return point_entry(call, args, "p", q_dist_loop, ev);
}

s_object *S_dfuns(s_object *call, s_object *args, evaluator_record *ev) {
    return point_entry(call, args, "x", d_dist_loop, ev);
}

// Variates. Unlike the point entries, the result length comes from the first argument alone, and
// longer parameter vectors do not extend it.
s_object *S_rfuns(s_object *call, s_object *args, evaluator_record *ev) {
    distributions_st().dist_na_seen = 0;
    s_object *given = arg_element(args, 0);
    if (not_numeric(given)) s_error_call(call, ev, "Argument n not numeric");
    s_object *nv = coevec(given, S_MODE_INT, 0, 63, ev);
    if (not_numeric(nv) || nv->length < 1) s_error_call(call, ev, "Argument n not numeric");
    long n;
    // A single number is the sample size, while a longer vector stands for its own length: 5 asks
    // for five draws, a vector of three elements for three, whatever values it holds. That is why
    // the missing-value test applies to the single number alone.
    if (nv->length == 1) {
        if (test_na(nv->value.Long, S_MODE_INT, ev)) s_error_call(call, ev, "Cannot use NA for sample size");
        n = nv->value.Long[0];
    } else {
        n = nv->length;
    }
    if (n < 0) s_error_call(call, ev, "Requested negative (%ld) sample size", n);
    // Returns before r_dist_loop, so asking for no variates neither reads nor rewrites
    // .Random.seed.
    if (n == 0) return alcvec(S_MODE_DOUBLE, 0, ev);
    s_object *result = alcvec(S_MODE_DOUBLE, n, ev);
    // The parameters are recycled over the n draws; with n = 2 and three values of a, the third
    // goes unused.
    dist_vector a = dist_param_vector(call, args, 1, ev);
    dist_vector b = dist_param_vector(call, args, 2, ev);
    r_dist_loop(static_cast<int>(ev->internal_index), result->value.Double, n, a, b, ev);
    return result;
}

}  // extern "C"
