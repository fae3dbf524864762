// The old-S commands of the robust time-series code: chb (the efficiency
// constants of Huber's psi and the bisquare, or their table), ar.gm (GM
// estimates of autoregressions of orders 1..p), and acm.filt, acm.ave and
// acm.smo (the ACM robust filter and smoothers under such a fit, with the
// model re-estimated from the cleaned series after each pass).
#include "ffi/ffi.h"
#include "stats/classic/classic.h"
#include "stats/timeseries/acm.h"
#include "stats/timeseries/robust_kernels.h"
#include "stats/timeseries/robust_location.h"
#include "stats/timeseries/timeseries_state.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A scalar argument's first value (0 when absent); an empty one is refused.
bool scalar_argument(command_call &call, int k, float *value, std::string &missing) {
    const int32_t e = call.find(k);
    // An absent argument succeeds with value 0, so a caller cannot tell it from an explicit 0;
    // zchb_ uses 0 for "not supplied".
    if (!e) {
        *value = 0;
        return true;
    }
    const int32_t v = coerced_vector(e, OLD_S_REAL);
    // The length is tested after coercion and before the read of element 0, which an empty vector
    // does not have. The caller puts the argument's name in front of the message.
    if (entry_length(v) < 1) {
        missing = "argument has no value";
        return false;
    }
    *value = single_values(v)[0];
    return true;
}

// The text's length goes over twice, by address as an ordinary argument and by value at the end,
// where Fortran calling conventions put a hidden string length. Control returns to the caller, so
// the command carries on after a warning.
void warn(command_call &call, const char *text) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    swarnp_(&call.name, text, &n, std::strlen(text));
}

// A scalar argument (its entry, 0 when absent) coerced to mode, or a new
// one-value vector holding fallback when absent or empty.
int32_t scalar_entry(int32_t e, int32_t mode, float fallback) {
    const int32_t one = 1, copy = 1;
    if (e) e = coerced_vector(e, mode);
    // An empty argument gets the fallback here, whereas scalar_argument refuses it. Either way the
    // entry returned has at least one value, so callers may read element 0 without a check.
    if (!e || entry_length(e) < 1) {
        if (mode == OLD_S_REAL) return alcvesr_(&mode, &one, &fallback, &copy);
        // The fallback is truncated to an integer, so -1.0f becomes -1. Its low bit is set, which
        // the `& 1` tests on logicals read as true.
        const int32_t v = static_cast<int32_t>(fallback);
        return mode == OLD_S_LOGICAL ? alcvesl_(&mode, &one, &v, &copy) : alcvesi_(&mode, &one, &v, &copy);
    }
    // A supplied vector is returned at its full length, though the commands compute with its first
    // value only.
    return e;
}

// Wraps a computed number as a one-element real vector, the form in which scalars enter a result
// directory.
int32_t single_value(float v) {
    const int32_t single = OLD_S_REAL, one = 1, copy = 1;
    return alcvesr_(&single, &one, &v, &copy);
}

}  // namespace

// Reads three optional scalars, lets chb_ work on them in place, and returns either the table or
// six named constants, depending on the value ch holds after the call.
extern "C" S_EXPORT int32_t zchb_(int32_t *argdir) {
    static const char *const names[3] = {"eff", "ch", "cb"};
    command_call call;
    if (!call.open(argdir, timeseries_st().chb_name, {names[0], names[1], names[2]})) return 3;
    float eff = 0, ch = 0, cb = 0;
    float *slots[3] = {&eff, &ch, &cb};
    for (int k = 0; k < 3; ++k) {
        std::string why;
        if (!scalar_argument(call, k, slots[k], why)) return call.fail(std::string(names[k]) + ": " + why);
    }
    if (int32_t bad = call.check_leftovers()) return bad;
    // The table is 34 rows by 5 columns in one block. rows goes both to chb_ and to the matrix
    // allocation below, so the two must stay in step with this array size.
    float bh = 0, eh = 0, bb = 0, eb = 0, effmin = 0, table[34 * 5] = {};
    const int32_t rows = 34;
    chb_(&eff, &ch, &bh, &eh, &cb, &bb, &eb, &effmin, table, &rows);
    // The sign of effmin carries the outcome: positive ends the command with an error, negative
    // only warns and still returns a result, and zero passes silently.
    if (effmin > 0) {
        const std::string line = "Must have eff between 0.7 and 1 or supply ch and cb";
        rtl_line(2, line.c_str(), static_cast<long>(line.size()));
        return call.fail("Illegal value for eff");
    }
    if (effmin < 0) warn(call, "failed to achieve desired efficiency");
    const int32_t zero = 0, ten = 10, seven = 7;
    int32_t result = alcdir_(&seven, &zero, &ten), count = 0;
    // ch is tested after chb_, which received its address, so this is the value left by the call
    // and not necessarily the argument as given.
    if (ch <= 0) {
        const int32_t single = OLD_S_REAL, five = 5, copy = 1;
        add_component(result, count, alcmasr_(&single, &rows, &five, table, &copy), "efftab");
        // One component: S receives the bare matrix.
        item_address(gtenty_(&result, &count))[0] = 0;
    } else {
        // Values and labels are paired by position, so a change to one list needs the same change
        // in the other.
        const float values[6] = {ch, bh, eh, cb, bb, eb};
        const char *labels[6] = {"ch", "bh", "eh", "cb", "bb", "eb"};
        for (int k = 0; k < 6; ++k) add_component(result, count, single_value(values[k]), labels[k]);
    }
    // add_component advances only the local count, so the directory gets its final number of
    // components here, once all have been added.
    item_address(result)[DIR_COUNT] = count;
    return result;
}

// Works in stages that depend on each other: tuning constants from chb_, then a location and scale
// for x, then centring, then the autoregression fit by ngmest_. The constants actually used are
// returned beside the fit.
extern "C" S_EXPORT int32_t zargm_(int32_t *argdir) {
    static const char *const names[11] = {"x", "order", "wsave", "effgm", "effloc", "b",
                                          "c", "chr", "cbr", "iterh", "iterb"};
    command_call call;
    if (!call.open(argdir, timeseries_st().argm_name,
                   {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7], names[8],
                    names[9], names[10]}))
        return 3;
    int32_t found[11];
    for (int k = 0; k < 11; ++k) found[k] = call.find(k);
    if (!found[0]) return call.fail("missing argument x ");
    int32_t data = 0, tsp = 0;
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER, logical = OLD_S_LOGICAL, refuse = 0;
    // Fills two entries: the values as a real vector, and the three time parameters that are put
    // back on the weights at the end.
    coetss_(&found[0], &data, &tsp, &single, &refuse);
    // Each scalar: its first value read and written; the rest passed back.
    auto entry = [&](int k, int32_t mode, float fallback) { return scalar_entry(found[k], mode, fallback); };
    const int32_t order_e = entry(1, integer, 1), wsave_e = entry(2, logical, 1), b_e = entry(5, logical, 1);
    const int32_t c_e = entry(6, single, 4.0f), chr_e = entry(7, single, 1.5f), cbr_e = entry(8, single, 5.0f);
    const int32_t iterh_e = entry(9, integer, 4), iterb_e = entry(10, integer, 1);
    // Presence is taken from found, because scalar_entry makes an entry even for an absent
    // argument. One given but empty counts as present, yet its fallback 0 leads to the same target
    // of 0.
    const bool has_effgm = found[3] != 0, has_effloc = found[4] != 0;
    const int32_t effgm_e = entry(3, single, 0), effloc_e = entry(4, single, 0);
    if (int32_t bad = call.check_leftovers()) return bad;
    const int32_t n = entry_length(data), p = integer_values(order_e)[0];
    // Both order checks must come before the work arrays, whose sizes are products of n and p.
    // With 10 values, order 9 is accepted and order 10 refused.
    if (p >= n) return call.fail("not enough data points in x");
    if (p < 1) return call.fail("order must be at least 1");
    float *x = single_values(data);
    const float *t = single_values(tsp);
    // These are references into the argument vectors. Assigning to them, or passing their
    // addresses to chb_, changes the first values that passed_back later copies into the result.
    float &effgm = single_values(effgm_e)[0], &effloc = single_values(effloc_e)[0];
    float &c = single_values(c_e)[0], &chr = single_values(chr_e)[0], &cbr = single_values(cbr_e)[0];
    const int32_t iterh = integer_values(iterh_e)[0], iterb = integer_values(iterb_e)[0];
    float bh = 0, bb = 0, rmu = 0, sd = 0;
    int32_t code = 2;
    std::vector<float> r(static_cast<size_t>(n)), wbig(static_cast<size_t>(n)), wsmall(static_cast<size_t>(n));
    // With neither kind of iteration requested, chb_ and robloc_ are skipped: fixed constants are
    // set, argmloc_ supplies rmu and sd, and code stays 2 whatever b says.
    if (iterh < 1 && iterb < 1) {
        effgm = effloc = 1, c = chr = cbr = 99, bh = bb = 1;
        argmloc_(x, &n, &rmu, &sd);
    } else {
        float eh = 0, eb = 0, effmin = 0, table[5];
        // One row is asked for, which matches the five-element table; the table's contents are not
        // used here.
        const int32_t one = 1;
        float target = has_effloc ? effloc : 0;
        chb_(&target, &chr, &bh, &eh, &cbr, &bb, &eb, &effmin, table, &one);
        // Any nonzero effmin is an error here, including the negative values that zchb_ lets
        // through with a warning.
        if (effmin != 0) return call.fail("bad value of effloc");
        // A positive iterb selects eb even when iterh is positive too; eh applies only when iterb
        // is below 1.
        const float e = iterb > 0 ? eb : eh;
        effloc = e;
        // effgm is an overall efficiency, the product of the location step's and the regression
        // step's. Dividing by e leaves the part the regression must reach: 0.9 overall with e =
        // 0.95 gives a target of about 0.947. The achieved value is multiplied by e again below.
        target = has_effgm ? effgm / e : 0;
        // Both candidates start from the caller's c because one chb_ call handles both families; b
        // then decides which result is kept.
        float c1 = c, c2 = c, bh2 = 0, eh2 = 0, bb2 = 0, eb2 = 0;
        chb_(&target, &c1, &bh2, &eh2, &c2, &bb2, &eb2, &effmin, table, &one);
        if (effmin != 0) return call.fail("bad value of effgm or c");
        // Only the low bit of the logical counts. The default b of 1 therefore takes the else
        // branch, with code 3 and the second family's constant.
        if (!(integer_values(b_e)[0] & 1)) c = c1, code = 2, effgm = eh2 * e;
        else c = c2, code = 3, effgm = eb2 * e;
        robloc_(x, r.data(), &n, &chr, &bh, &cbr, &bb, &iterh, &iterb, &rmu, &sd);
        // A negative sd is robloc_'s failure signal, so it has to be caught before the scale
        // reaches ngmest_.
        if (sd < 0) return call.fail("no robust location and scale of x could be found");
    }
    center_(x, &n, &rmu);
    // The casts make each product a size_t calculation. In 32 bits, n = 100000 with p = 30000
    // would need 3000000000, beyond the int32_t maximum of 2147483647.
    std::vector<float> phim(static_cast<size_t>(p) * p), cinv(phim.size()), chat(phim.size()),
        xmat(static_cast<size_t>(n) * p), ar(static_cast<size_t>(p)), sinnov(static_cast<size_t>(p));
    std::vector<double> xqr(static_cast<size_t>(n) * p), sum(static_cast<size_t>(p)), alpha(sum.size()),
        yy(static_cast<size_t>(n));
    std::vector<int32_t> pivot(static_cast<size_t>(p));
    int32_t ising = 0;
    ngmest_(x, &n, &p, &code, &c, &chr, &bh, &cbr, &bb, &iterh, &iterb, &sd, r.data(), phim.data(), cinv.data(),
            xmat.data(), xqr.data(), pivot.data(), sum.data(), alpha.data(), yy.data(), &ising, wbig.data(),
            wsmall.data(), sinnov.data(), ar.data(), chat.data());
    // A nonzero status does not stop the command: it warns about the cause, where the code is 1, 2
    // or 3, and then that the components may be wrong, and still returns the full structure.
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
        const int32_t len = entry_length(e);
        return alcvesr_(&single, &len, single_values(e), &copy);
    };
    add_component(result, count, passed_back(effgm_e), "effgm");
    add_component(result, count, passed_back(effloc_e), "effloc");
    add_component(result, count, passed_back(c_e), "c");
    add_component(result, count, passed_back(chr_e), "chr");
    add_component(result, count, single_value(bh), "bh");
    add_component(result, count, passed_back(cbr_e), "cbr");
    add_component(result, count, single_value(bb), "bb");
    // wsave chooses which of ngmest_'s two weight series is returned: wsmall when true, which is
    // the default, and wbig otherwise.
    const std::vector<float> &w = (integer_values(wsave_e)[0] & 1) ? wsmall : wbig;
    add_component(result, count, alctssr_(&single, &t[0], &t[1], &t[2], w.data(), &copy), "w");
    item_address(result)[DIR_COUNT] = count;
    return result;
}

namespace {

// Selects the argument list, the routines run in a pass, the scale check and the shape of the
// returned series in acm_command.
enum class acm_kind { filter, average, smoother };

// One frame for the three ACM commands; they differ in their last
// arguments, the routine of a pass and the output series' name.
int32_t acm_command(int32_t *argdir, acm_kind kind) {
    const bool filter = kind == acm_kind::filter, smoother = kind == acm_kind::smoother;
    command_call call;
    // Position 7 is bottom for the filter and savesd for the other two; both are read into last_e
    // below. Only the filter has position 8.
    const bool opened = filter ? call.open(argdir, timeseries_st().acm_name,
                                           {"x", "gm", "s0", "iter", "a", "b", "psiovw", "bottom", "saves1"})
                               : call.open(argdir, timeseries_st().acm_name,
                                           {"x", "gm", "s0", "iter", "a", "b", "psiovw", "savesd"});
    if (!opened) return 3;
    const int nargs = filter ? 9 : 8;
    // Zero-filled to nine slots, so the unused last one reads as absent for the eight-argument
    // commands.
    int32_t found[9] = {};
    for (int k = 0; k < nargs; ++k) found[k] = call.find(k);
    if (!found[0]) return call.fail("missing argument x ");
    if (!found[1]) return call.fail("missing argument gm ");
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER, logical = OLD_S_LOGICAL, refuse = 0, allow = 1;
    int32_t data = 0, tsp = 0;
    // The smoother takes x as a plain vector and leaves tsp at 0, so nothing later may read time
    // parameters for that kind.
    if (smoother) data = coerced_vector(found[0], single);
    else coetss_(&found[0], &data, &tsp, &single, &refuse);
    int32_t gm = found[1];
    coehis_(&gm, &gm);
    // s0 does not go through scalar_entry because its default depends on the model's innovation
    // scale, which is not known until gm has been unpacked.
    const bool s0_given = found[2] != 0;
    const int32_t s0_e = s0_given ? coerced_vector(found[2], single) : 0;
    const int32_t iter_e = scalar_entry(found[3], integer, 1), a_e = scalar_entry(found[4], single, 2.5f),
                  b_e = scalar_entry(found[5], single, 5.0f), psiovw_e = scalar_entry(found[6], logical, -1),
                  last_e = scalar_entry(found[7], logical, -1),
                  saves1_e = filter ? scalar_entry(found[8], logical, -1) : 0;
    if (int32_t bad = call.check_leftovers()) return bad;
    // Looks up one component of gm by name and coerces it to real. False means that the name was
    // not found, and values is then left untouched.
    auto component = [&](const char *name, int32_t &values) {
        const int32_t label = old_s_string(name);
        int32_t e = xtfrom_(&gm, &label);
        if (!e) return false;
        ssrclangcoeves_(&e, &e, &single, &allow);
        values = e;
        return true;
    };
    int32_t ar_e = 0, sinnov_e = 0, chat_e = 0, rmu_e = 0;
    if (!component("ar", ar_e)) return call.fail("missing structure ar ");
    if (!component("sinnov", sinnov_e)) return call.fail("missing structure sinnov ");
    if (!component("chat", chat_e)) return call.fail("missing structure chat ");
    if (!component("rmu", rmu_e)) return call.fail("missing structure rmu ");
    const int32_t n = entry_length(data), p = entry_length(ar_e);
    if (!(p < n)) return call.fail("must have order of AR less than number of data points");
    if (p < 1) return call.fail("the model has no coefficients");
    // These lengths guard the reads below: element p - 1 of sinnov, p * p values of chat and the
    // first of rmu. Longer components are accepted and their excess ignored.
    if (entry_length(sinnov_e) < p || entry_length(chat_e) < p * p || entry_length(rmu_e) < 1)
        return call.fail("the components of gm do not match the order of its ar");
    // Copies are taken because nlsest_ overwrites the coefficients and covariances after each
    // pass; the entries of gm keep their values.
    std::vector<float> phi(single_values(ar_e), single_values(ar_e) + p),
        chat(single_values(chat_e), single_values(chat_e) + static_cast<long>(p) * p);
    // sinnov holds a scale for each order from 1 to p, so the last of the p values belongs to the
    // full model; for order 3 it is the third.
    const float sinnov = single_values(sinnov_e)[p - 1], rmu = single_values(rmu_e)[0];
    float s2 = sinnov * sinnov;
    // Without s0 the filter assumes 0, the others a thousandth of the innovation scale: sinnov = 2
    // gives s0 = 0.002.
    const float s0 = s0_given ? single_values(s0_e)[0] : (filter ? 0.0f : 0.001f * sinnov);
    const float s02 = s0 * s0;
    // A NaN fails the comparison too, so isnan exempts it explicitly and lets it run on into the
    // results. The smoother skips this check.
    if (!smoother && !(s02 + s2 > 0) && !std::isnan(s02 + s2)) return call.fail("zero or negative scale value");
    // The output series start as copies of x as given (not centred): what
    // a call without passes returns.
    std::vector<float> x(single_values(data), single_values(data) + n), out = x, st = x;
    const float minus_rmu = -rmu;
    center_(x.data(), &n, &rmu);
    // np is the number of entries in one triangle of a symmetric p by p matrix, 6 for p = 3; phat
    // and mhat hold that many for each time point. m is at least 1 because p < n was enforced
    // above.
    const int32_t np = p * (p + 1) / 2, m = n - p, iter = integer_values(iter_e)[0];
    const int32_t psiovw = integer_values(psiovw_e)[0], last = integer_values(last_e)[0];
    const float a = single_values(a_e)[0], b = single_values(b_e)[0];
    std::vector<float> xhats(static_cast<size_t>(p) * n), phat(static_cast<size_t>(np) * n), mhat(phat.size()),
        phim(static_cast<size_t>(p) * p), rm(phim.size()), za(phim.size()), zb(phim.size()),
        zv(static_cast<size_t>(p)), zw(zv.size()), r(static_cast<size_t>(n)), xmat(static_cast<size_t>(m) * p), rminv, pm, pn, xhatn;
    std::vector<double> xd(static_cast<size_t>(m) * p), dwork(static_cast<size_t>(p)), dalpha(dwork.size()),
        yd(static_cast<size_t>(m)), xqr, sum, alpha, yy;
    std::vector<int32_t> pivot(static_cast<size_t>(p));
    // Only acmsmo_ uses these arrays, so they stay empty for the other kinds.
    if (smoother) {
        rminv.resize(phim.size()), pm.resize(phim.size()), pn.resize(phim.size()), xhatn.resize(zv.size());
        xqr.resize(phim.size()), sum.resize(zv.size()), alpha.resize(zv.size()), yy.resize(zv.size());
    }
    // Each pass starts from the phi, chat and s2 that the previous one re-estimated, so the order
    // of cleaning and then refitting matters. s02 is not re-estimated and stays fixed throughout.
    for (int32_t pass = 0; pass < iter; ++pass) {
        if (kind == acm_kind::average) {
            // A fresh copy for each pass keeps anything acmave_ writes to its input from reaching
            // the next pass.
            std::vector<float> y = x;
            acmave_(y.data(), &n, phi.data(), &p, &np, chat.data(), &s2, &s02, &a, &b, &psiovw, rm.data(), za.data(),
                    zb.data(), zv.data(), zw.data(), phim.data(), xhats.data(), phat.data(), mhat.data(), out.data(),
                    st.data());
        } else {
            // The filter and smoother share this step. It fills xhats, phat and mhat, from which
            // acmfsv_ or acmsmo_ then builds out and st, so it has to run first.
            acmflt_(x.data(), &n, phi.data(), &p, &np, chat.data(), &s2, &s02, &a, &b, &psiovw, rm.data(), za.data(),
                    zb.data(), zv.data(), zw.data(), phim.data(), xhats.data(), phat.data(), mhat.data());
            if (filter) {
                const int32_t saves1 = integer_values(saves1_e)[0];
                acmfsv_(xhats.data(), &p, &n, phat.data(), mhat.data(), &np, &s02, &last, &saves1, out.data(),
                        st.data());
            } else {
                int32_t status = 0;
                acmsmo_(phim.data(), &p, xhats.data(), &n, phat.data(), mhat.data(), &np, &last, rm.data(), za.data(),
                        zb.data(), rminv.data(), pm.data(), pn.data(), xhatn.data(), zv.data(), zw.data(), xqr.data(),
                        pivot.data(), sum.data(), alpha.data(), yy.data(), &status, out.data(), st.data());
                // A nonzero status abandons the whole command, so no results of earlier passes are
                // returned.
                if (status != 0) return call.fail("singular prediction error matrix in mhat");
            }
        }
        int32_t ierr = 0;
        // Refits the model to the cleaned series in out. This happens after the last pass as well,
        // so the returned ar, chat and si belong to the final cleaned series, not to the one
        // before it.
        nlsest_(out.data(), &n, r.data(), &p, xmat.data(), xd.data(), pivot.data(), dwork.data(), dalpha.data(),
                yd.data(), &ierr, phi.data(), chat.data(), &s2);
        if (ierr != 0) return call.fail("error while reestimating ar");
    }
    center_(out.data(), &n, &minus_rmu);
    // s2 is a variance and si its square root. If no pass ran, s2 is still sinnov squared and si
    // is the magnitude of that scale.
    const float si = std::sqrt(s2);
    const int32_t zero = 0, ten = 10, five = 5, copy = 1;
    int32_t result = alcdir_(&five, &zero, &ten), count = 0;
    add_component(result, count, alcvesr_(&single, &p, phi.data(), &copy), "ar");
    add_component(result, count, alcmasr_(&single, &p, &p, chat.data(), &copy), "chat");
    add_component(result, count, single_value(si), "si");
    auto series = [&](const std::vector<float> &v) {
        // The smoother must return here, before tsp is read, since it never obtained time
        // parameters.
        if (smoother) return alcvesr_(&single, &n, v.data(), &copy);
        const float *t = single_values(tsp);
        return alctssr_(&single, &t[0], &t[1], &t[2], v.data(), &copy);
    };
    add_component(result, count, series(out), filter ? "filt" : "smo");
    // The filter returns st unconditionally, the others only when savesd is true, as it is by
    // default. The result therefore has four or five components, which is why the count is stored
    // last.
    if (filter || (last & 1)) add_component(result, count, series(st), "st");
    item_address(result)[DIR_COUNT] = count;
    return result;
}

}  // namespace

// The three entry points differ only in the kind they pass, so a change to argument handling or to
// the pass loop in acm_command affects all of them.
extern "C" S_EXPORT int32_t zacmfl_(int32_t *argdir) { return acm_command(argdir, acm_kind::filter); }
extern "C" S_EXPORT int32_t zacmav_(int32_t *argdir) { return acm_command(argdir, acm_kind::average); }
extern "C" S_EXPORT int32_t zacmsm_(int32_t *argdir) { return acm_command(argdir, acm_kind::smoother); }
