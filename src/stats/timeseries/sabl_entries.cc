// The seasonal adjustment's entry points: the whole procedure (month-length
// adjustment, choice and application of the power, calendar adjustment,
// decomposition, back-transformation, revisions) and each stage alone.
#include "stats/timeseries/sabl.h"

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "stats/timeseries/timeseries_state.h"

#include <algorithm>

namespace {

// sabl's revisions get room for five cycles, the most there can be.
KELB_ARG_SIGNATURES(ts_sabl_entry_signatures) = {
    {"sabl",
     "x:real[n] m1:int[1] y1:int[1] m2:int[1] y2:int[1] n:int np:int nrev:int[1] powers:real[npow] npow:int "
     "cal:lgl[1] tw:int[1] sw:int[1] dorev:lgl[1] powout:real[1] crit:real[npow] xm:real[n] xt:real[n] "
     "trend:real[n] calcomp:real[n+np] seasonal:real[n+np] irregular:real[n] adjusted:real[n] "
     "weights:real[n] revisions:real[5*np]"},
    {"sablp", "x:real[n] n:int np:int[1] npow:int[1] power:real[1] unused:any powout:real[1] xt:real[n]"},
    {"sablm", "x:real[(y2-y1)*12+m2-m1+1] m1:int y1:int m2:int y2:int xm:real[(y2-y1)*12+m2-m1+1]"},
    {"sablc",
     "x:real[(y2-y1)*12+m2-m1+1] m1:int y1:int m2:int y2:int tw:int[1] sw:int[1] power:real[1] unused:any "
     "calcomp:real[(y2-y1)*12+m2-m1+13] xc:real[(y2-y1)*12+m2-m1+1]"},
    {"sabld",
     "x:real[n] n:int np:int tw:int[1] sw:int[1] trend:real[n] seasonal:real[n+np+(2/(np+1))*(12-np)] "
     "irregular:real[n] adjusted:real[n] weights:real[n]"},
    {"sablr",
     "x:real[(y2-y1)*np+m2-m1+1] m1:int y1:int m2:int y2:int np:int tw:int[1] sw:int[1] power:real[1] "
     "kind:int[1] revisions:real[5*np]"},
};

// The candidate powers: elements 1..2 for two candidates, 3..9 for seven.
constexpr float sabl_powers[9] = {0, 1, -1, -0.5f, -0.25f, 0, 0.25f, 0.5f, 1};

// Only the lowest bit counts, so 1 and -1 are true while 0 and 2 are false.
bool truth(const int32_t *l) { return (*l & 1) != 0; }

// A stage's report since it was called: the status word, which is cleared
// before the stage runs and restored when the stage reports nothing.
template <class F> int32_t reported_by(F stage) {
    const int32_t before = sabl_status();
    // Without clearing, an earlier report would be taken for one by this stage.
    sabl_status() = 0;
    stage();
    const int32_t now = sabl_status();
    if (now == 0) sabl_status() = before;
    return now;
}

void fail(int32_t code) { sabl_report(code, 2); }

} // namespace

extern "C" {

// Brings each month to the mean length of 30.4375 days, which is 365.25 / 12. A 31-day total of
// 310 becomes 304.375. x and xm are consecutive months from the start, so i runs on across years.
void sablm_(const float *x, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2, float *xm) {
    int32_t m1 = *m1_, m2 = *m2_;
    if (sabl_span(m1, *y1, m2, *y2, 12) <= 0) fail(100);
    long i = 0;
    for (int32_t y = *y1; y <= *y2; y++)
        for (int32_t m = y == *y1 ? m1 : 1; m <= (y == *y2 ? m2 : 12); m++, i++)
            xm[i] = x[i] / (static_cast<float>(sabl_month_days(y, m)) / 30.4375f);
}

// Chooses a power and applies it. One candidate means the caller's power is used without a search;
// otherwise pfit_ chooses from the fixed table and its criteria go to the shared state, not to the
// caller.
void sablp_(const float *x, const int32_t *n, const int32_t *np_, const int32_t *npow_, const float *power,
            const void *, float *powout, float *xt) {
    if (*n <= 0) fail(161);
    const int32_t np = *np_ <= 1 ? 12 : *np_;
    int32_t npow = *npow_;
    if (npow == 1) {
        *powout = *power;
    } else {
        // Only sets of two and seven exist in the table, so another count is reported with code 38
        // and treated as 7.
        if (npow != 2 && npow != 7) {
            sabl_status() = 1;
            const int32_t code = 38;
            ewrt_(&code);
            npow = 7;
        }
        // The offset skips the two-candidate set, so a search over seven starts at -1.
        const float *candidates = npow == 2 ? sabl_powers : sabl_powers + 2;
        pfit_(x, n, &np, candidates, &npow, timeseries_st().sabl_criteria, powout);
    }
    // With a status of 2 the transformation is skipped and xt is left unwritten.
    if (sabl_status() == 2) return;
    ptr_(x, n, powout, xt);
}

// Decomposes x and extends its seasonal part by one cycle, so seasonal needs room for n + np
// values. Defaults are settled here first, so that dcom_ and dpse_ work with the same period.
void sabld_(const float *x, const int32_t *n, const int32_t *np_, const int32_t *tw_, const int32_t *sw_,
            float *trend, float *seasonal, float *irregular, float *adjusted, float *weights) {
    const int32_t np = *np_ <= 1 ? 12 : *np_, tw = *tw_ <= 2 ? 11 : *tw_, sw = *sw_ <= 2 ? 15 : *sw_;
    const int32_t iterations = 2;
    dcom_(x, n, &np, &tw, &sw, &iterations, trend, seasonal, irregular, weights);
    dpse_(seasonal, n, &np, &sw, seasonal + *n);
    // dcom_ leaves x as the sum of its three parts, so adjusted is trend plus irregular, apart
    // from rounding, on the scale of x.
    for (long i = 0; i < *n; i++) adjusted[i] = x[i] - seasonal[i];
}

// Fits the calendar effect and removes it, always with the fixed holiday weights below and no
// Easter term. The coefficients and the fit statistic stay in the shared state after the call.
void sablc_(const float *x, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2,
            const int32_t *tw, const int32_t *sw, const float *power, const void *, float *calcomp, float *xc) {
    int32_t m1 = *m1_, m2 = *m2_;
    const long n = sabl_span(m1, *y1, m2, *y2, 12);
    if (n <= 0) fail(102);
    const float holidays[7] = {1, 0, 1, 1, 0, 0, 1};
    // Ending a year later makes ccom_ return n + 12 values, the last 12 being the effect for the
    // months ahead. calcomp must have that room.
    const int32_t no_easter = 0, next_year = *y2 + 1;
    timeseries_state &st = timeseries_st();
    // calcomp and xc only lend space for the fitted values and residuals here; both are
    // overwritten below, so this call must come first.
    cfit_(x, &m1, y1, &m2, y2, &no_easter, holidays, tw, sw, power, st.sabl_calendar_coef, &st.sabl_calendar_stat,
          calcomp, xc);
    ccom_(st.sabl_calendar_coef, &m1, y1, &m2, &next_year, &no_easter, holidays, power, calcomp);
    for (long i = 0; i < n; i++) xc[i] = x[i] - calcomp[i];
}

// Finds where revisions start and lets rev_ compute them. Any report from rgo_ ends the call with
// kind and revisions untouched. The start period and year remain in the shared state.
void sablr_(const float *x, const int32_t *m1, const int32_t *y1, const int32_t *m2, const int32_t *y2,
            const int32_t *np, const int32_t *tw, const int32_t *sw, const float *power, int32_t *kind,
            float *revisions) {
    int32_t *start = timeseries_st().sabl_revision_start;
    if (reported_by([&] { rgo_(m1, y1, m2, y2, np, &start[0], &start[1]); }) != 0) return;
    *kind = 1;
    rev_(x, m1, y1, m2, y2, np, tw, sw, power, &start[1], kind, revisions);
}

// Runs the stages in a fixed order, each on the output of the one before: month lengths, power,
// calendar, decomposition, and then the return to the original scale. Revisions come last and use
// the same transformed, calendar-adjusted series w as the decomposition.
void sabl_(const float *x, const int32_t *m1_, const int32_t *y1, const int32_t *m2_, const int32_t *y2,
           const int32_t *n_, const int32_t *np_, int32_t *nrev, const float *powers, const int32_t *npow,
           const int32_t *cal, const int32_t *tw_, const int32_t *sw_, int32_t *dorev, float *powout, float *crit,
           float *xm, float *xt, float *trend, float *calcomp, float *seasonal, float *irregular, float *adjusted,
           float *weights, float *revisions) {
    sabl_status() = 0;
    int32_t m1 = *m1_, m2 = *m2_, np = *np_, tw = *tw_, sw = *sw_;
    const int32_t n = *n_;
    // The caller's count and periods must describe one span.
    if (np < 1 || m1 < 1 || m1 > np || m2 < 1 || m2 > np ||
        (static_cast<long>(*y2) - *y1) * np + (m2 - m1) + 1 != n)
        rtl_abort("Error: sabl: the series length does not match its start and end");
    if (truth(dorev)) {
        int32_t rm, ry;
        // Report 3 from rgo_ switches revisions off in the caller's own flag, which is tested
        // again at the end, and leaves nrev unchanged.
        if (reported_by([&] { rgo_(&m1, y1, &m2, y2, &np, &rm, &ry); }) == 3) {
            *dorev = 0;
        } else {
            *nrev = static_cast<int32_t>((static_cast<long>(*y2) - ry) * np + (m2 - rm) + 1);
            // The count includes both ends: a start in period 1 of 1990 and an end in period 12 of
            // 1991 give 12 + 11 + 1 = 24 when np is 12. The limit matches the 5 * np values of
            // revisions.
            if (*nrev > 5 * np) rtl_abort("Error: sabl: no room for the revisions");
        }
    }
    // Weekday and month-length effects are defined for months only, so other periods skip both
    // even when cal is set.
    const bool monthly_calendar = np == 12 && truth(cal);
    if (monthly_calendar) {
        sablm_(x, &m1, y1, &m2, y2, xm);
    } else {
        std::copy(x, x + n, xm);
    }
    // A single power is taken as given, and crit is then not written.
    if (*npow == 1)
        *powout = powers[0];
    else
        pfit_(xm, &n, &np, powers, npow, crit, powout);
    ptr_(xm, &n, powout, xt);
    sabl_stack_mark mark;
    float *w = mark.reals(n);
    if (monthly_calendar) {
        sablc_(xt, &m1, y1, &m2, y2, &tw, &sw, powout, nullptr, calcomp, w);
    } else {
        std::copy(xt, xt + n, w);
        // A zero effect over n + np values keeps calcomp defined over the same span as when a
        // calendar is fitted.
        std::fill(calcomp, calcomp + n + np, 0.0f);
    }
    sabld_(w, &n, &np, &tw, &sw, trend, seasonal, irregular, adjusted, weights);
    // Only adjusted returns to the original scale, in place. Trend, seasonal, irregular and
    // calcomp stay on the transformed scale, where they add up.
    ptri_(adjusted, &n, powout, adjusted);
    if (truth(dorev)) {
        int32_t kind;
        sablr_(w, &m1, y1, &m2, y2, &np, &tw, &sw, powout, &kind, revisions);
    }
}

} // extern "C"
