// The old-S command behind ppreg: its argument directory in, a projection
// pursuit regression with predictions, and the result directory out.  The
// command owns the fit's settings: every call writes all of them, so no
// call runs on what an earlier one left.  x and y travel transposed (one
// observation per column), as the fit takes them; the results come back
// with one row per term or per prediction point.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ffi/ffi.h"
#include "stats/smooth/ppreg.h"
#include "stats/smooth/smooth_state.h"
#include "stats/classic/classic.h"

namespace {

// What the fit refused, by its code, for the command's error line.
const char *refusal(int32_t code) {
    switch (code) {
    case PP_MAXTERM: return "maxterm must be at least 1";
    case PP_MINTERM: return "minterm must be at least 1 and at most maxterm";
    case PP_PREDICTORS: return "x has no columns";
    case PP_RESPONSES: return "y has no columns";
    case PP_OBSERVATIONS: return "x has no rows";
    case PP_SPAN: return "sp must not be negative";
    case PP_BASS: return "bass must lie between 0 and 10";
    case PP_OPTLEVEL: return "optlevel can only range from 0 to 3";
    case PP_RESPONSE_WEIGHTS: return "rwt must not be negative and must not sum to 0";
    case PP_WEIGHTS: return "wt must not be negative and must not sum to 0";
    case PP_CONSTANT: return "the responses are constant";
    case PP_TERMS: return "maxterm must not exceed the number of observations";
    default: return "the work space is too small";
    }
}

// A matrix argument (a vector is one column) copied out, missing values
// refused by the conversion; rows and columns as given.
struct matrix_arg {
    std::vector<float> v;
    int32_t rows = 0, cols = 0;
};
matrix_arg matrix_of(int32_t entry) {
    int32_t data = 0, dim = 0;
    const int32_t single = OLD_S_REAL, refuse = 0;
    coemas_(&entry, &data, &dim, &single, &refuse);
    matrix_arg m;
    m.rows = integer_values(dim)[0];
    m.cols = integer_values(dim)[1];
    const float *x = single_values(data);
    m.v.assign(x, x + static_cast<long>(m.rows) * m.cols);
    return m;
}

int32_t single_matrix(const std::vector<float> &v, int32_t rows, int32_t cols) {
    const int32_t single = OLD_S_REAL, copy = 1;
    return alcmasr_(&single, &rows, &cols, v.data(), &copy);
}

} // namespace

extern "C" S_EXPORT int32_t zppreg_(int32_t *argdir) {
    static const char *const names[10] = {"x",  "y",     "maxterm",  "minterm", "wt",
                                          "rwt", "xpred", "optlevel", "sp",      "bass"};
    command_call call;
    if (!call.open(argdir, smooth_st().ppreg_name,
                   {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7],
                    names[8], names[9]}))
        return 3;
    const int32_t single = OLD_S_REAL, integer = OLD_S_INTEGER;
    // The first six also by a unique abbreviation or by position; the
    // last four by their full names only.
    int32_t found[10];
    for (int k = 0; k < 10; k++) found[k] = call.find(k, k < 6);
    for (int k = 0; k < 4; k++)
        if (!found[k]) return call.fail(std::string("missing argument ") + names[k] + " ");
    if (int32_t bad = call.check_leftovers()) return bad;
    matrix_arg x = matrix_of(found[0]), y = matrix_of(found[1]);
    // A scalar argument: its first value, or the default when absent; an
    // empty one is refused rather than read past its end.
    int32_t empty = -1;
    auto scalar = [&](int k, int32_t mode, double fallback) {
        if (!found[k]) return fallback;
        const int32_t e = coerced_vector(found[k], mode);
        if (entry_length(e) < 1) {
            if (empty < 0) empty = k;
            return fallback;
        }
        return mode == OLD_S_REAL ? double(single_values(e)[0]) : double(integer_values(e)[0]);
    };
    const int32_t m = int32_t(scalar(2, integer, 0)), mu = int32_t(scalar(3, integer, 0));
    const int32_t optlevel = int32_t(scalar(7, integer, 2));
    const float span = float(scalar(8, single, 0)), bass = float(scalar(9, single, 0));
    if (empty >= 0) return call.fail(std::string(names[empty]) + " must have a value");
    const int32_t n = x.rows, p = x.cols, q = y.cols;
    if (optlevel < 0 || optlevel > 3) return call.fail("optlevel can only range from 0 to 3");
    if (mu > m) return call.fail("minterm must be less than or equal to maxterm");
    smooth_st().pp = {optlevel, span, bass, 1.0e20f};
    if (y.rows != n) return call.fail("number of observations in x and y must match");
    // Each term keeps n-long work columns: more terms than observations
    // would write past them.
    if (m > n)
        return call.fail("maxterm (" + std::to_string(m) + ") must not exceed the number of observations (" +
                         std::to_string(n) + ")");
    const bool predicting = found[6] != 0;
    matrix_arg xpred;
    if (predicting) {
        xpred = matrix_of(found[6]);
        if (xpred.cols != p) return call.fail("length of xpred must equal the number of predictor vars");
    }
    std::vector<float> w(static_cast<size_t>(n), 1.0f), ww(static_cast<size_t>(q), 1.0f);
    if (found[4]) {
        const int32_t e = coerced_vector(found[4], single);
        if (entry_length(e) != n) return call.fail("length of wt must equal the number of observations");
        w.assign(single_values(e), single_values(e) + n);
    }
    if (found[5]) {
        const int32_t e = coerced_vector(found[5], single);
        if (entry_length(e) != q) return call.fail("length of rwt must equal the number of responses");
        ww.assign(single_values(e), single_values(e) + q);
    }
    // Sizes in 64 bits: a model that cannot be indexed by the 32-bit length
    // the prediction routines take is refused.
    const long lm_ = m, lp = p, lq = q, ln = n;
    const long nsmod = lm_ * (lp + lq + 2 * ln) + lq + 12, nsp = (lq + 15) * ln + lq + 3 * lp + 5,
               ndp = lp * (lp + 1) / 2 + 6 * lp + 5;
    if (m >= 1 && (nsmod > std::numeric_limits<int32_t>::max() || lm_ * lm_ * (lp + lq) > std::numeric_limits<int32_t>::max()))
        return call.fail("the model is too large");
    int32_t nrow = n, ncol = p;
    transr_(x.v.data(), &nrow, &ncol);
    nrow = n, ncol = q;
    transr_(y.v.data(), &nrow, &ncol);
    const long npred = predicting ? xpred.rows : ln;
    if (predicting) {
        nrow = xpred.rows, ncol = p;
        transr_(xpred.v.data(), &nrow, &ncol);
    } else {
        xpred.v = x.v;
    }
    const long mm = m > 0 ? m : 0;
    std::vector<float> smod(static_cast<size_t>(nsmod > 0 ? nsmod : 1)), sp(static_cast<size_t>(nsp));
    std::vector<double> dp(static_cast<size_t>(ndp));
    std::vector<float> allalpha(static_cast<size_t>(mm * lp * mm)), allbeta(static_cast<size_t>(mm * lq * mm)),
        esq(static_cast<size_t>(mm)), esqrsp(static_cast<size_t>(lq * mm));
    // The fit's refusals are the command's errors: an all-zero model is
    // never handed back as a fit.
    if (const int32_t code = pp_regression(m, mu, p, q, n, w.data(), x.v.data(), y.v.data(), ww.data(),
                                           smod.data(), nsmod, sp.data(), nsp, dp.data(), ndp,
                                           allalpha.data(), p, allbeta.data(), q, esq.data(), esqrsp.data()))
        return call.fail(refusal(code));
    const int32_t ns = static_cast<int32_t>(nsmod);
    // ypred: npred by q; the residuals at the observations without xpred.
    std::vector<float> ypred(static_cast<size_t>(npred * lq)), yv(static_cast<size_t>(q));
    for (long j = 0; j < npred; j++) {
        yhat_(xpred.v.data() + lp * j, smod.data(), yv.data(), &ns);
        for (long i = 0; i < lq; i++)
            ypred[j + npred * i] = predicting ? yv[i] : y.v[i + lq * j] - yv[i];
    }
    int32_t lm = 0;
    const float fl2 = gof_(smod.data(), &lm, &ns);
    std::vector<float> alpha(static_cast<size_t>(mm * lp)), beta(static_cast<size_t>(mm * lq)),
        z(static_cast<size_t>(ln * mm)), zhat(static_cast<size_t>(ln * mm));
    std::vector<float> a(static_cast<size_t>(p)), b(static_cast<size_t>(q)), f(static_cast<size_t>(n)),
        t(static_cast<size_t>(n));
    for (int32_t l = 1; l <= lm; l++) {
        gtprms_(&l, smod.data(), a.data(), b.data(), &ns);
        gtfun_(&l, smod.data(), f.data(), t.data(), &ns);
        for (long k = 0; k < lp; k++) alpha[(l - 1) + mm * k] = a[k];
        for (long i = 0; i < lq; i++) beta[(l - 1) + mm * i] = b[i];
        for (long j = 0; j < ln; j++) {
            zhat[j + ln * (l - 1)] = f[j];
            z[j + ln * (l - 1)] = t[j];
        }
    }
    const int32_t zero = 0, eleven = 11, three = 3, one = 1, copy = 1;
    int32_t result = alcdir_(&eleven, &call.name, &zero), count = 0;
    add_component(result, count, single_matrix(ypred, static_cast<int32_t>(npred), q), "ypred");
    add_component(result, count, alcvesr_(&single, &one, &fl2, &copy), "fl2");
    add_component(result, count, single_matrix(alpha, m, p), "alpha");
    add_component(result, count, single_matrix(beta, m, q), "beta");
    add_component(result, count, single_matrix(z, n, m), "z");
    add_component(result, count, single_matrix(zhat, n, m), "zhat");
    const int32_t dima[3] = {m, p, m}, dimb[3] = {m, q, m};
    add_component(result, count, alcarsr_(&single, &three, dima, allalpha.data(), &copy), "allalpha");
    add_component(result, count, alcarsr_(&single, &three, dimb, allbeta.data(), &copy), "allbeta");
    add_component(result, count, alcvesr_(&single, &m, esq.data(), &copy), "esq");
    add_component(result, count, single_matrix(esqrsp, q, m), "esqrsp");
    // The model vector, for predictions at new points later.
    add_component(result, count, alcvesr_(&single, &ns, smod.data(), &copy), "smod");
    item_address(result)[DIR_COUNT] = count;
    return result;
}
