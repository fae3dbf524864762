// The old-S commands of the robust time-series code: chb (the efficiency
// constants of Huber's psi and the bisquare, or their table) and ar.gm (GM
// estimates of autoregressions of orders 1..p).
#include "ffi/encoders.h"
#include "ffi/index_memory.h"
#include "ffi/line_output.h"
#include "ffi/old_s.h"
#include "statlib/command_args.h"
#include "ts/robust_kernels.h"
#include "ts/robust_location.h"
#include "ts/ts_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A scalar argument's first value (0 when absent); an empty one is refused.
bool scalar_argument(command_call &call, int k, float *value, std::string &missing) {
    // A zero entry means the argument was not given, which the callers see as the value 0.
    const int32_t e = call.find(k);
    if (!e) {
        *value = 0;
        return true;
    }
    const int32_t v = coerced_vector(e, OLD_S_REAL);
    // The length is tested before the first value is read, since an empty vector has none.
    if (entry_length(v) < 1) {
        missing = "argument has no value";
        return false;
    }
    *value = single_values(v)[0];
    return true;
}

void warn(command_call &call, const char *text) {
    // The length goes twice, by address as an argument and by value after the others.
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    swarnp_(&call.name, text, &n, std::strlen(text));
}

// A scalar argument's vector coerced to mode, or a new one-value vector
// holding fallback when absent.
int32_t scalar_entry(command_call &call, int k, int32_t mode, float fallback) {
    const int32_t e = call.find(k);
    const int32_t one = 1, copy = 1;
    if (!e) {
        // The fallback travels as a float for all modes and is truncated to an integer for the
        // logical and integer ones.
        if (mode == OLD_S_REAL) return alcvesr_(&mode, &one, &fallback, &copy);
        const int32_t v = static_cast<int32_t>(fallback);
        return mode == OLD_S_LOGICAL ? alcvesl_(&mode, &one, &v, &copy) : alcvesi_(&mode, &one, &v, &copy);
    }
    return coerced_vector(e, mode);
}

int32_t single_value(float v) {
    const int32_t single = OLD_S_REAL, one = 1, copy = 1;
    return alcvesr_(&single, &one, &v, &copy);
}

}  // namespace

// Reads up to three numbers, lets chb_ fill in the rest in place, and answers with either the six
// constants or the efficiency table, depending on the ch that comes back.
extern "C" S_EXPORT int32_t zchb_(int32_t *argdir) {
    static const char *const names[3] = {"eff", "ch", "cb"};
    command_call call;
    if (!call.open(argdir, ts_st().chb_name, {names[0], names[1], names[2]})) return 3;
    float eff = 0, ch = 0, cb = 0;
    float *slots[3] = {&eff, &ch, &cb};
    for (int k = 0; k < 3; ++k) {
        std::string why;
        if (!scalar_argument(call, k, slots[k], why)) return call.fail(std::string(names[k]) + ": " + why);
    }
    // Comes after all three names have been looked up, so that a given argument is not taken for a
    // leftover.
    if (int32_t bad = call.check_leftovers()) return bad;
    float bh = 0, eh = 0, bb = 0, eb = 0, effmin = 0, table[34 * 5] = {};
    // Passed as the row count to both chb_ and alcmasr_, so it must agree with the 34 * 5 of
    // table.
    const int32_t rows = 34;
    chb_(&eff, &ch, &bh, &eh, &cb, &bb, &eb, &effmin, table, &rows);
    // effmin doubles as a status: above zero the request is refused, below zero the constants are
    // still returned with a warning, and zero passes silently.
    if (effmin > 0) {
        const std::string line = "Must have eff between 0.7 and 1 or supply ch and cb";
        rtl_line(2, line.c_str(), static_cast<long>(line.size()));
        return call.fail("Illegal value for eff");
    }
    if (effmin < 0) warn(call, "failed to achieve desired efficiency");
    const int32_t zero = 0, ten = 10, seven = 7;
    int32_t result = alcdir_(&seven, &zero, &ten), count = 0;
    // A ch still at or below zero after chb_ selects the table; otherwise the constants go out one
    // by one.
    if (ch <= 0) {
        const int32_t single = OLD_S_REAL, five = 5, copy = 1;
        add_component(result, count, alcmasr_(&single, &rows, &five, table, &copy), "efftab");
        // One component: S receives the bare matrix.
        item_address(gtenty_(&result, &count))[0] = 0;
    } else {
        // Values and labels pair up by position, so the two arrays must keep the same order.
        const float values[6] = {ch, bh, eh, cb, bb, eb};
        const char *labels[6] = {"ch", "bh", "eh", "cb", "bb", "eb"};
        for (int k = 0; k < 6; ++k) add_component(result, count, single_value(values[k]), labels[k]);
    }
    // Written last, once add_component has counted the components.
    item_address(result)[DIR_COUNT] = count;
    return result;
}

// Gathers the arguments, settles the tuning constants through chb_, estimates location and scale,
// centres the series and hands everything to ngmest_ for the autoregressions of orders 1 to p. The
// list returned holds the estimates, the constants actually used and the weights as a time series.
extern "C" S_EXPORT int32_t zargm_(int32_t *argdir) {
    static const char *const names[11] = {"x", "order", "wsave", "effgm", "effloc", "b",
                                          "c", "chr", "cbr", "iterh", "iterb"};
    command_call call;
    if (!call.open(argdir, ts_st().argm_name,
                   {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7], names[8],
                    names[9], names[10]}))
        return 3;
    int32_t found[11];
    for (int k = 0; k < 11; ++k) found[k] = call.find(k);
    if (!found[0]) return call.fail("missing argument x ");
    int32_t data = 0, tsp = 0;
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER, logical = OLD_S_LOGICAL, refuse = 0;
    coetss_(&found[0], &data, &tsp, &single, &refuse);
    // Each scalar: its first value read and written; the rest passed back.
    auto entry = [&](int k, int32_t mode, float fallback) {
        if (!found[k]) return scalar_entry(call, k, mode, fallback);
        // An empty vector is treated here like an absent argument and takes the fallback, where
        // zchb_ refuses it.
        const int32_t e = coerced_vector(found[k], mode);
        if (entry_length(e) < 1) return scalar_entry(call, k, mode, fallback);
        return e;
    };
    const int32_t order_e = entry(1, integer, 1), wsave_e = entry(2, logical, 1), b_e = entry(5, logical, 1);
    const int32_t c_e = entry(6, single, 4.0f), chr_e = entry(7, single, 1.5f), cbr_e = entry(8, single, 5.0f);
    const int32_t iterh_e = entry(9, integer, 4), iterb_e = entry(10, integer, 1);
    // Presence is read from the lookups, because the entries made next exist whether or not the
    // argument was given.
    const bool has_effgm = found[3] != 0, has_effloc = found[4] != 0;
    const int32_t effgm_e = entry(3, single, 0), effloc_e = entry(4, single, 0);
    if (int32_t bad = call.check_leftovers()) return bad;
    const int32_t n = entry_length(data), p = integer_values(order_e)[0];
    // Five values with order 5 are refused, while order 4 goes on. Both tests must precede the
    // vectors below, whose sizes are built from n and p.
    if (p >= n) return call.fail("not enough data points in x");
    if (p < 1) return call.fail("order must be at least 1");
    float *x = single_values(data);
    const float *t = single_values(tsp);
    // These are references into the argument vectors, so the assignments below change what
    // passed_back later returns.
    float &effgm = single_values(effgm_e)[0], &effloc = single_values(effloc_e)[0];
    float &c = single_values(c_e)[0], &chr = single_values(chr_e)[0], &cbr = single_values(cbr_e)[0];
    const int32_t iterh = integer_values(iterh_e)[0], iterb = integer_values(iterb_e)[0];
    float bh = 0, bb = 0, rmu = 0, sd = 0;
    int32_t code = 2;
    std::vector<float> r(static_cast<size_t>(n)), wbig(static_cast<size_t>(n)), wsmall(static_cast<size_t>(n));
    // With no iterations of either kind, chb_ and robloc_ are skipped: the constants are set
    // outright, location and scale come from argmloc_, r keeps its zeros and code stays 2.
    if (iterh < 1 && iterb < 1) {
        effgm = effloc = 1, c = chr = cbr = 99, bh = bb = 1;
        argmloc_(x, &n, &rmu, &sd);
    } else {
        float eh = 0, eb = 0, effmin = 0, table[5];
        const int32_t one = 1;
        // Without effloc a target of 0 is sent, leaving chr and cbr as the only settings given to
        // chb_.
        float target = has_effloc ? effloc : 0;
        chb_(&target, &chr, &bh, &eh, &cbr, &bb, &eb, &effmin, table, &one);
        if (effmin != 0) return call.fail("bad value of effloc");
        // The bisquare iterations come last when there are any, so their efficiency counts;
        // otherwise it is Huber's. With the defaults, iterb = 1 selects eb.
        const float e = iterb > 0 ? eb : eh;
        effloc = e;
        // effgm is the overall efficiency, a product of the location part and the GM part, so the
        // location part is divided out here and multiplied back below. An effgm of 0.855 with e =
        // 0.95 asks chb_ for 0.9.
        target = has_effgm ? effgm / e : 0;
        // chb_ takes one constant for each psi, so c is copied into both slots and b decides which
        // result is kept.
        float c1 = c, c2 = c, bh2 = 0, eh2 = 0, bb2 = 0, eb2 = 0;
        chb_(&target, &c1, &bh2, &eh2, &c2, &bb2, &eb2, &effmin, table, &one);
        if (effmin != 0) return call.fail("bad value of effgm or c");
        // Only the lowest bit of the logical b is tested: clear keeps Huber's constant with code
        // 2, set keeps the bisquare's with code 3.
        if (!(integer_values(b_e)[0] & 1)) c = c1, code = 2, effgm = eh2 * e;
        else c = c2, code = 3, effgm = eb2 * e;
        robloc_(x, r.data(), &n, &chr, &bh, &cbr, &bb, &iterh, &iterb, &rmu, &sd);
    }
    center_(x, &n, &rmu);
    // The casts come before the products, so the sizes are formed in size_t: p = 50000 would give
    // 2500000000, beyond an int32_t.
    std::vector<float> phim(static_cast<size_t>(p) * p), cinv(phim.size()), chat(phim.size()),
        xmat(static_cast<size_t>(n) * p), ar(static_cast<size_t>(p)), sinnov(static_cast<size_t>(p));
    std::vector<double> xqr(static_cast<size_t>(n) * p), sum(static_cast<size_t>(p)), alpha(sum.size()),
        yy(static_cast<size_t>(n));
    std::vector<int32_t> pivot(static_cast<size_t>(p));
    int32_t ising = 0;
    ngmest_(x, &n, &p, &code, &c, &chr, &bh, &cbr, &bb, &iterh, &iterb, &sd, r.data(), phim.data(), cinv.data(),
            xmat.data(), xqr.data(), pivot.data(), sum.data(), alpha.data(), yy.data(), &ising, wbig.data(),
            wsmall.data(), sinnov.data(), ar.data(), chat.data());
    // A nonzero code does not stop the command: it warns of the cause, warns about the result as a
    // whole, and still returns all components.
    if (ising != 0) {
        if (ising == 1) warn(call, "x matrix in wls not of full rank");
        if (ising == 2) warn(call, "illegal input parameter");
        if (ising == 3) warn(call, "innovations scale estimate near zero or < zero");
        warn(call, "returned structure may contain incorrect components");
    }
    const int32_t zero = 0, five = 5, copy = 1, length = p;
    int32_t result = alcdir_(&five, &zero, &zero), count = 0;
    add_component(result, count, alcvesr_(&single, &length, ar.data(), &copy), "ar");
    add_component(result, count, alcvesr_(&single, &length, sinnov.data(), &copy), "sinnov");
    add_component(result, count, alcmasr_(&single, &length, &length, chat.data(), &copy), "chat");
    add_component(result, count, single_value(rmu), "rmu");
    add_component(result, count, single_value(sd), "sd");
    // The constants used over the first values of their arguments, the
    // other values passed back as given.
    auto passed_back = [&](int32_t e) {
        // The whole length is copied, so an argument of several values returns with only its first
        // one changed.
        const int32_t len = entry_length(e);
        return alcvesr_(&single, &len, single_values(e), &copy);
    };
    add_component(result, count, passed_back(effgm_e), "effgm");
    add_component(result, count, passed_back(effloc_e), "effloc");
    add_component(result, count, passed_back(c_e), "c");
    add_component(result, count, passed_back(chr_e), "chr");
    // bh and bb have no argument of their own, so they go out as fresh one-value vectors.
    add_component(result, count, single_value(bh), "bh");
    add_component(result, count, passed_back(cbr_e), "cbr");
    add_component(result, count, single_value(bb), "bb");
    // An absent wsave falls back to 1 and so selects wsmall.
    const std::vector<float> &w = (integer_values(wsave_e)[0] & 1) ? wsmall : wbig;
    // The three values of tsp, start, end and frequency, give the weights the time base of x.
    add_component(result, count, alctssr_(&single, &t[0], &t[1], &t[2], w.data(), &copy), "w");
    item_address(result)[DIR_COUNT] = count;
    return result;
}
