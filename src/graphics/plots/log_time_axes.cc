// Logarithmic and time-series axes.  Non-positive logarithmic limits and
// impossible stored log parameters end the command with the library's
// "Error: " line; non-finite limits and frequencies are refused through
// zerrpz_ with the axis left as it was.
#include "graphics/plots/log_time_axes.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/axes.h"
#include "graphics/plots/plot_types.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/scales.h"
#include "graphics/plots/transformed_lines.h"
#include "stats/classic/classic.h"

// Sets up and draws logarithmic and time axes, with the state kept in the parameter block. logaxz_
// and timaxz_ turn data limits and a style into tick parameters and a user range, store them, and
// may go on to draw. laxisz_ and taxisz_ work from the stored words alone, so the setup has to
// come first. The range and plot entries combine these steps with the linear axis routines, and
// tsaxpz_ makes the month and quarter labels that taxisz_ needs.
KELB_ARG_SIGNATURES(grz_log_time_signatures) = {
    {"logaxz_", "side:int[1] style:chr[1] lo:real[1] hi:real[1] n:int[1] what:int[1]"},
    {"laxisz_", "side:int[1] ticks:lgl[1] labels:lgl[1]"},
    {"logtrn_", "x:real[n] n:int"},
    {"lrngez_", "x:real[n] y:real[n] n:int logcode:int[1]"},
    {"lspltz_", "x:real[n] y:real[n] n:int logcode:int[1]"},
    {"srngez_", "x:real[n] y:real[n] n:int"},
    {"timaxz_", "side:int[1] style:chr[1] start:real[1] end:real[1] freq:real[1] what:int[1]"},
    {"taxisz_", "side:int[1] ticks:lgl[1] labels:lgl[1]"},
    {"tsaxpz_", "side:int[1] labline:real[1] axline:real[1] lo:real[1] hi:real[1] n:int[1] freq:real[1] "
                "lablen:int[1] code:int[1]"},
    {"trngez_", "y:real[1] start:real[1] end:real[1] freq:real[1]"},
};

namespace {

using namespace bgrp_word;


// The character size along the axis over the plot's extent along it.
float character_fraction(int32_t side) {
    // Both sizes are in inches, so the ratio is a fraction of the axis length; style code 3 in
    // logaxz_ and timaxz_ uses half of it as room at each end.
    const float *w = bgrp();
    return x_side(side) ? w[cin] / w[pin] : w[cin + 1] / w[pin + 1];
}

// The style letter resolved against the side's stored letter.
int32_t resolve_style(int32_t side, char requested, char &result) {
    const float *w = bgrp();
    const char stored = static_cast<char>(static_cast<int32_t>(w[axis_block(side) + 1]));
    int32_t code = 0;
    zstylz_(&stored, &requested, &result, &code, 1, 1, 1);
    return code;
}

float log10_of(const float *v) { return std::log10(*v); }

// On a logarithmic axis these are base 10 logarithms, as logaxz_ stores the range that way;
// laxisz_ raises 10 to them to get data values.
float upper_user(int32_t side) { return bgrp()[x_side(side) ? usr + 1 : usr + 3]; }
float lower_user(int32_t side) { return bgrp()[x_side(side) ? usr : usr + 2]; }

}  // namespace

extern "C" {

void logaxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const int32_t *n,
             const int32_t *what, size_t style_len) {
    // The negated tests also catch NaN, which is reported and leaves the axis alone, whereas zero
    // or a negative limit ends the command. Positive infinity passes here and is stopped by the
    // next test.
    if (!(*lo > 0) || !(*hi > 0)) {
        if (std::isnan(*lo) || std::isnan(*hi)) return library_report("logaxz", "Axis limits not finite");
        rtl_abort("Error: Logarithmic axis must have positive limits");
    }
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return library_report("logaxz", "Axis limits not finite");
    float *w = bgrp();
    const int b = axis_block(*side);
    // A side whose type is 'n' keeps it: its parameters and range are still set, but no axis is
    // drawn.
    const char type = static_cast<int32_t>(w[b]) == 'n' ? 'n' : 'l';
    float l = *lo, h = *hi;
    // Equal limits would give an empty range, so 10 and 10 become 5 and 20.
    if (l == h) l = *lo / 2, h = 2 * *hi;
    char result = ' ';
    const int32_t code = resolve_style(*side, style_letter(style, style_len), result);
    float tlo = l, thi = h, ulo = l, uhi = h;
    int32_t ndec = 0, k = 0;
    switch (code) {
    case 1:
        zlintz_(&tlo, &thi, n, &ndec, &k);
        ulo = tlo, uhi = thi;
        break;
    case 2:
    case 4:
    case 7: {
        // Code 7 adds 4% of the logarithmic range at each end: for 1 to 100 the factor is
        // 100^0.04, about 1.2, giving 0.83 to 120. Codes 2 and 4 add nothing unless the limits are
        // equal.
        const float f = *lo == *hi ? 2.0f : code == 7 ? std::pow(*hi / *lo, 0.04f) : 1.0f;
        ulo = *lo / f, uhi = *hi * f;
        float upper = uhi, lower = ulo;
        // The upper limit goes in first here, unlike in codes 1 and 3, and the results are read
        // back in the same swapped order.
        zlintz_(&upper, &lower, n, &ndec, &k);
        tlo = lower, thi = upper;
        ulo = std::fmin(ulo, tlo), uhi = std::fmax(uhi, thi);
        break;
    }
    case 3: {
        // Half a character expressed as a factor: for 1 to 100 and a character of 0.05 of the
        // axis, 10^(0.5 * 2 * 0.05) is about 1.12.
        const float F = std::pow(10.0f, 0.5f * std::log10(*hi / *lo) * character_fraction(*side));
        zlintz_(&tlo, &thi, n, &ndec, &k);
        // The half character counts only where it reaches past the outer tick; otherwise the range
        // ends at the tick or the data limit, whichever is further out.
        ulo = l / F < tlo ? l / F : l;
        uhi = h * F > thi ? h * F : h;
        ulo = std::fmin(ulo, tlo), uhi = std::fmax(uhi, thi);
        break;
    }
    // Code 5 stores the style letter and nothing more, and draws no axis.
    case 5: w[b + 1] = static_cast<float>(result); return;
    default: break;
    }
    // Code 6 leaves the stored ticks and range as they are, so a drawing that follows uses the
    // earlier ones.
    if (code != 6) {
        store_axis(*side, type, result, tlo, static_cast<float>(ndec), static_cast<float>(k));
        // A what of 1 draws, 2 sets the user range and 3 does both; the range is stored as
        // logarithms.
        if (*what == 2 || *what == 3) set_user_range(*side, std::log10(ulo), std::log10(uhi));
    }
    if (*what % 2 != 0 && type != 'n') {
        const int32_t yes = 1;
        laxisz_(side, &yes, &yes);
    }
}

void laxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels) {
    const bool t = logical_true(ticks), l = logical_true(labels);
    const float *w = bgrp();
    const int b = axis_block(*side);
    if ((!t && !l) || static_cast<int32_t>(w[b]) != 'l') return;
    const float first = w[b + 2], decades = w[b + 3], per = w[b + 4];
    // Written as negated comparisons so that NaN fails as well. The upper bounds also keep the
    // loops below to a million steps, and the check comes before setaxz_, when there is no label
    // style to restore yet.
    if (!(decades <= 10000) || !(first >= 0) || !(per <= 100) || !std::isfinite(first) || !(decades >= 0) ||
        !(per >= 0))
        rtl_abort("Error: Par value xaxp or yaxp not set correctly for log axes");
    // 12 asks for ticks and labels, -12 for labels alone and 0 for ticks alone.
    const int32_t code = t && l ? 12 : l ? -12 : 0;
    float labline, axline, oldadj, oldsrt;
    int32_t lablen;
    // Read before setaxz_, which hands back the old srt and adj but has no argument for crt.
    const float oldcrt = bgrp()[crt];
    setaxz_(side, &labline, &axline, &lablen, &oldadj, &oldsrt);
    float mant;
    int32_t e;
    zpowrz_(&first, &mant, &e);
    float B = pow10_single(e);
    // One percent of slack at each end keeps a mark that rounding has pushed just past the limit.
    const float L = 0.99f * first, U = 1.01f * std::pow(10.0f, upper_user(*side));
    // Two marks per decade are 1 and 5 times the power of ten; any other count k gives 1, 2, ...
    // up to k.
    const int32_t k = static_cast<int32_t>(per), step = k == 2 ? 4 : 1;
    std::vector<float> at, values;
    bool done = false;
    // Decades count from the power of ten at or below the first tick: first 5, two decades and two
    // marks give 1, 5, 10 and 50, of which 1 is dropped as below L.
    for (int32_t d = 0; d < static_cast<int32_t>(decades) && !done; d++, B *= 10) {
        for (int32_t j = 0; j < k; j++) {
            const float v = static_cast<float>(1 + j * step) * B;
            if (v < L) continue;
            if (v > U) {
                done = true;
                break;
            }
            at.push_back(std::log10(v)), values.push_back(v);
        }
    }
    if (at.size() < 3) {
        // Too few marks in the range: a linear division placed at its logarithms.
        at.clear(), values.clear();
        // The range is stretched by a ten-thousandth at both ends, so rounding in the powers does
        // not lose an end mark.
        float upper = 1.0001f * std::pow(10.0f, upper_user(*side)), lower = 0.9999f * std::pow(10.0f, lower_user(*side));
        int32_t nint = 5;
        float dist = 0;
        zuintz_(&upper, &lower, &nint, &dist);
        if (dist > 0)
            for (int32_t i = 0; i <= nint; i++) {
                const float v = lower + static_cast<float>(i) * dist;
                values.push_back(v), at.push_back(std::log10(v));
            }
    }
    const int32_t count = static_cast<int32_t>(at.size()), none = 0;
    // With no marks the axis call is skipped, but the label style below must still be restored.
    if (count > 0) vaxisz_(side, &labline, &axline, at.data(), values.data(), &none, &count, &lablen, &code);
    restore_label_style(oldsrt, oldcrt, oldadj);
}

void logtrn_(float *x, const int32_t *n) {
    const int32_t real_mode = 3;
    bool omitted = false;
    for (int32_t i = 0; i < *n; i++) {
        // Missing values are passed over first, since a NaN would fail x > 0 and set off the
        // warning.
        if (nnatst_(&x[i], &real_mode)) continue;
        if (x[i] > 0) {
            x[i] = std::log10(x[i]);
        } else {
            setna2_(&x[i], &real_mode);
            omitted = true;
        }
    }
    // One warning per call, however many values were dropped. The word err is truncated, so -0.5
    // still warns. The last argument is the length of the text and must change with it.
    if (omitted && std::trunc(bgrp()[err]) >= 0) rtl_line(2, "Warning: Data values <=0 omitted from logarithmic plot", 54);
}

// The low bit of logcode makes x logarithmic and the next one y, so 3 means both. The data go to
// rangev_ without passing through logtrn_, so a limit that is not positive on a logarithmic side
// ends the command in logaxz_.
void lrngez_(const float *x, const float *y, const int32_t *n, const int32_t *logcode) {
    float lo, hi;
    const float *w = bgrp();
    const int32_t what = 3, bottom = 1, left = 2;
    const char blank = ' ';
    const int32_t nx = static_cast<int32_t>(std::trunc(w[lab])), ny = static_cast<int32_t>(std::trunc(w[lab + 1]));
    rangev_(x, n, &lo, &hi);
    if (*logcode % 2)
        logaxz_(&bottom, &blank, &lo, &hi, &nx, &what, 1);
    else
        stdaxz_(&bottom, &blank, &lo, &hi, &nx, &what, 1);
    rangev_(y, n, &lo, &hi);
    if ((*logcode / 2) % 2)
        logaxz_(&left, &blank, &lo, &hi, &ny, &what, 1);
    else
        stdaxz_(&left, &blank, &lo, &hi, &ny, &what, 1);
}

void srngez_(const float *x, const float *y, const int32_t *n) {
    const int32_t linear = 0;
    lrngez_(x, y, n, &linear);
    boxz_();
}

void lspltz_(const float *x, const float *y, const int32_t *n, const int32_t *logcode) {
    // The ranges have to be set before the points are drawn in them.
    lrngez_(x, y, n, logcode);
    pnttfz_(x, y, n, logcode, log10_of, log10_of);
    boxz_();
}

void timaxz_(const int32_t *side, const char *style, const float *start, const float *end, const float *freq,
             const int32_t *what, size_t style_len) {
    if (!std::isfinite(*start) || !std::isfinite(*end) || !std::isfinite(*freq))
        return library_report("timaxz", "Axis limits not finite");
    if (!(*freq > 0)) return library_report("timaxz", "Frequency not positive");
    float *w = bgrp();
    const int b = axis_block(*side);
    const char type = static_cast<int32_t>(w[b]) == 'n' ? 'n' : 't';
    int32_t n = static_cast<int32_t>(std::trunc(w[x_side(*side) ? lab : lab + 1]));
    float l = *start, h = *end;
    // Equal limits are widened by one observation interval each way, a twelfth of a year for
    // monthly data.
    if (l == h) l = *start - 1 / *freq, h = *end + 1 / *freq;
    char result = ' ';
    const int32_t code = resolve_style(*side, style_letter(style, style_len), result);
    float tlo = l, thi = h, ulo = *start, uhi = *end;
    switch (code) {
    case 1:
        ztintz_(&tlo, &thi, &n, freq);
        ulo = std::fmin(tlo, *start), uhi = std::fmax(thi, *end);
        break;
    case 2:
    case 7: {
        // Code 7 adds 4% of the span: 1970 to 1980 becomes 1969.6 to 1980.4 before the ticks are
        // chosen.
        const float e = code == 7 ? 0.04f * (*end - *start) : 0.0f;
        float upper = h + e, lower = l - e;
        ztintz_(&upper, &lower, &n, freq);
        tlo = lower, thi = upper;
        ulo = std::fmin(*start - e, tlo), uhi = std::fmax(*end + e, thi);
        break;
    }
    case 3: {
        const float ext = (*end - *start) / 2 * character_fraction(*side);
        ztintz_(&tlo, &thi, &n, freq);
        ulo = std::fmin(l - ext, tlo), uhi = std::fmax(h + ext, thi);
        break;
    }
    case 4: {
        // One interval per observation, a part period counting as a whole unless it is tiny: two
        // years of monthly data give trunc(24.99) = 24. The cap keeps the conversion to an integer
        // in range.
        const float periods = std::trunc((*end - *start) * *freq + 0.99f);
        n = periods < 2.0e9f ? static_cast<int32_t>(periods) : 2000000000;
        break;
    }
    case 5: w[b + 1] = static_cast<float>(result); return;
    default: break;
    }
    if (code != 6) {
        store_axis(*side, type, result, tlo, thi, static_cast<float>(n));
        if (*what == 2 || *what == 3) {
            w = bgrp();
            // taxisz_ reads the series times back from here; with a what of 0 or 1 it works with
            // those stored earlier.
            w[tsp] = *start, w[tsp + 1] = *end, w[tsp + 2] = *freq;
            set_user_range(*side, ulo, uhi);
        }
    }
    if (*what % 2 != 0 && type != 'n') {
        const int32_t yes = 1;
        taxisz_(side, &yes, &yes);
    }
}

void tsaxpz_(const int32_t *side, const float *labline, const float *axline, const float *lo, const float *hi,
             const int32_t *n, const float *freq, const int32_t *lablen, const int32_t *code) {
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return library_report("tsaxpz", "Axis limits not finite");
    // Quarters are recognised by a frequency of exactly 4; any other frequency is labelled in
    // months.
    const float F = *freq == 4 ? 4.0f : 12.0f;
    const int32_t intervals = *n < 1 ? 1 : *n;
    if (intervals > 1000000) return library_report("tsaxpz", "Too many intervals");
    const float step = (*hi - *lo) / static_cast<float>(intervals);
    std::vector<float> at(static_cast<size_t>(intervals) + 1);
    for (int32_t i = 0; i < intervals; i++) at[static_cast<size_t>(i)] = *lo + static_cast<float>(i) * step;
    // The last tick takes the limit itself, free of the rounding in the steps.
    at[static_cast<size_t>(intervals)] = *hi;
    int32_t c = *code;
    std::vector<int32_t> labels;
    std::vector<std::string> texts;
    // Period labels are for ticks closer than about a year; wider steps fall through to plain
    // numbers.
    if (c != 0 && step <= 0.99f) {
        static constexpr const char *months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const bool with_year = std::fmin(*lo, *hi) > 0;
        const bool long_months = std::trunc(bgrp()[lab + 2]) > 4;
        for (float t : at) {
            std::string s;
            // The 0.01 keeps a time rounded to just under a whole year, such as 1979.9999, in
            // 1980.
            if (with_year) s = std::to_string(static_cast<long>(std::trunc(t + 0.01f))) + "\n";
            // Period within the year, counted from 0: 1980.25 in months is 23763, remainder 3,
            // hence "Apr"; in quarters it is 7921, remainder 1, hence "2Q".
            long p = static_cast<long>(std::trunc(t * F + 0.5f)) % static_cast<long>(F);
            // A remainder takes the sign of the dividend in C++, so times before zero need F added
            // to stay inside the month table.
            if (p < 0) p += static_cast<long>(F);
            if (F == 4)
                s += std::to_string(p + 1) + "Q";
            else if (long_months)
                s += months[p];
            else
                s += "JFMAMJJASOND"[p];
            texts.push_back(s);
        }
        // The strings live in the storage stack for the call only.
        int32_t total = 0;
        for (const std::string &s : texts) total += static_cast<int32_t>(s.size()) + 1;
        const int32_t chars = 5;
        const int32_t base = jstkgt_(&total, &chars);
        int32_t offset = 0;
        for (const std::string &s : texts) {
            char *dst = char_address(base + offset);
            std::memcpy(dst, s.c_str(), s.size() + 1);
            // Labels are passed as positions in the storage stack, not as pointers, so the record
            // must last until vaxisz_ has returned.
            labels.push_back(base + offset);
            offset += static_cast<int32_t>(s.size()) + 1;
        }
        // The sign is kept, as a negative code means labels without ticks.
        c = c < 0 ? -3 : 3;
        const int32_t count = intervals + 1;
        vaxisz_(side, labline, axline, at.data(), at.data(), labels.data(), &count, lablen, &c);
        const int32_t one_record = 1;
        jstkrl_(&one_record);
        return;
    }
    const int32_t count = intervals + 1, none = 0;
    vaxisz_(side, labline, axline, at.data(), at.data(), &none, &count, lablen, &c);
}

void taxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels) {
    const bool t = logical_true(ticks), l = logical_true(labels);
    float *w = bgrp();
    const int b = axis_block(*side);
    if ((!t && !l) || static_cast<int32_t>(w[b]) != 't') return;
    const int32_t code = t && l ? 11 : l ? -11 : 0;
    const float tlo = w[b + 2], thi = w[b + 3], k = w[b + 4];
    if (!std::isfinite(tlo) || !std::isfinite(thi) || !(k >= 0) || !(k < 1.0e6f))
        return library_report("taxisz", "Axis parameters not set correctly");
    const int32_t m = static_cast<int32_t>(std::trunc(k + 0.5f));
    float labline, axline, oldadj, oldsrt;
    int32_t lablen;
    const float oldcrt = bgrp()[crt];
    setaxz_(side, &labline, &axline, &lablen, &oldadj, &oldsrt);
    w = bgrp();
    const float f = w[tsp + 2];
    // Upper limit for the minor intervals, three for each one asked for in lab: 5 gives 15.
    const float M = 3 * std::trunc(w[x_side(*side) ? lab : lab + 1]);
    tsaxpz_(side, &labline, &axline, &tlo, &thi, &m, &f, &lablen, &code);
    w = bgrp();
    const float start = w[tsp], end = w[tsp + 1];
    // Minor ticks need a whole number of years per observation: frequencies 1 and 0.5 qualify, 4
    // and 12 do not.
    if (t && f >= 0.5f && std::isfinite(start) && std::isfinite(end) && 1 / f == std::trunc(1 / f)) {
        float P = std::trunc(end * f - start * f + 0.5f), mult = 1;
        const float factors[3] = {std::trunc(f + 0.5f), 5, 2};
        int applied = 0;
        // Thins the minor ticks until they fit: yearly data from 1930 to 1990 with M = 15 start at
        // 60, stay at 60 after the factor 1, and drop to 12 five-year steps after the factor 5.
        while (P > M && applied < 3) {
            mult *= factors[applied++];
            P = std::ceil(P / mult);
        }
        // If all three factors were needed, or the result is no finer than the major ticks, no
        // minor ticks are drawn.
        if (w[tck] <= 0.9f && applied <= 2 && P > static_cast<float>(m)) {
            float first = start * f, last = end * f;
            if (mult != 1) {
                // The ends move inward to multiples of mult, so a series starting in 1932 with
                // steps of 5 gets its first minor tick at 1935.
                first = std::ceil(std::trunc(start * f + 0.5f) / mult) * mult;
                last = std::floor(std::trunc(end * f + 0.5f) / mult) * mult;
                P = std::trunc((last - first + 0.5f) / mult);
            }
            float saved[5], saved_tck = w[tck];
            for (int i = 0; i < 5; i++) saved[i] = w[b + i];
            // The side's five words are borrowed so that saxisz_ draws the minor ticks as a linear
            // axis, shorter and without labels; they must be put back, or the side would no longer
            // count as a time axis.
            w[b] = 's', w[b + 1] = 'd', w[b + 2] = first / f, w[b + 3] = last / f, w[b + 4] = P;
            w[tck] = 0.75f * saved_tck;
            const int32_t yes = 1, no = 0;
            if (P > 0) saxisz_(side, &yes, &no);
            w = bgrp();
            for (int i = 0; i < 5; i++) w[b + i] = saved[i];
            w[tck] = saved_tck;
        }
    }
    restore_label_style(oldsrt, oldcrt, oldadj);
}

void trngez_(const float *y, const float *start, const float *end, const float *freq) {
    if (!std::isfinite(*start) || !std::isfinite(*end) || !(*freq > 0) || !std::isfinite(*freq))
        return library_report("trngez", "Series times not set correctly");
    // Both ends count, hence 1, and 0.5 rounds: 1980 to 1990 at frequency 1 is 11 observations. y
    // must hold at least that many values.
    const float obs = std::trunc((*end - *start) * *freq + 1.5f);
    if (!(obs >= 1) || !(obs < 2.0e9f)) return library_report("trngez", "Series times not set correctly");
    const int32_t n = static_cast<int32_t>(obs), scale_only = 2, bottom = 1, left = 2, yes = 1;
    float lo, hi;
    rangev_(y, &n, &lo, &hi);
    const char blank = ' ';
    const int32_t ny = static_cast<int32_t>(std::trunc(bgrp()[lab + 1]));
    // Both ranges are set without drawing first; the axes follow, and taxisz_ depends on the times
    // timaxz_ has just stored.
    stdaxz_(&left, &blank, &lo, &hi, &ny, &scale_only, 1);
    timaxz_(&bottom, &blank, start, end, freq, &scale_only, 1);
    taxisz_(&bottom, &yes, &yes);
    saxisz_(&left, &yes, &yes);
    boxz_();
}

}  // extern "C"
