// Linear axes and the ticks and labels of every axis.  The set-ups refuse
// limits that are not finite before any rule truncates them: the axis
// block and usr are then left as they were.
#include "graphics/plots/axes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/plots/layout.h"
#include "graphics/plots/lines.h"
#include "graphics/plots/scales.h"
#include "graphics/plots/text.h"

// Turns data limits into axis parameters kept in the block behind bgrp(), and draws ticks and
// labels from them. A set-up routine picks tick limits and a user range, store_axis and
// set_user_range write them, and saxisz_ later reads them back, so an axis can be drawn again
// without its data. Drawing runs through setaxz_ for the label style, vaxisz_ for the ticks and
// labels, and restore_label_style to put the old style back. The robust, functional and
// user-positioned axes feed the same path with altered limits, positions or margin lines.
KELB_ARG_SIGNATURES(grz_axis_signatures) = {
    {"setaxz_", "side:int[1] labline:real[1] axline:real[1] lablen:int[1] oldadj:real[1] oldsrt:real[1]"},
    {"vaxisz_", "side:int[1] labline:real[1] axline:real[1] at:real[n] values:real[n] strings:int[1] n:int "
                "lablen:int[1] c:int[1]"},
    {"vtickz_", "side:int[1] line:real[1] at:real[n] n:int tck:real[1]"},
    {"xtickz_", "x:real[n] n:int y0:real[1] y1:real[1]"},
    {"ytickz_", "y:real[n] n:int x0:real[1] x1:real[1]"},
    {"stdaxz_", "side:int[1] style:chr[1] lo:real[1] hi:real[1] n:int[1] what:int[1]"},
    {"saxisz_", "side:int[1] ticks:lgl[1] labels:lgl[1]"},
    {"diraxz_", "side:int[1] style:chr[1] lo:real[1] hi:real[1] n:real[1] ulo:real[1] uhi:real[1]"},
    {"uaxisz_", "side:int[1] at:real[1] ticks:lgl[1] labels:lgl[1]"},
    {"zutomz_", "u:real[1] side:int[1] line:real[1]"},
    {"faxisz_", "side:int[1] breaks:real[nb] nb:int f:fn ticks:lgl[1] labels:lgl[1]"},
    {"robaxz_", "side:int[1] style:chr[1] x:real[n] n:int nint:int[1] rlim:real[2] range:real[2] lims:real[2] "
                "what:int[1]"},
    {"escalz_", "code:int[1] xa:real[1] xb:real[1] ya:real[1] yb:real[1] xoff:real[1] xscale:real[1] "
                "yoff:real[1] yscale:real[1]"},
};

namespace {

using namespace bgrp_word;


// xpd on for the duration of an axis, as the margins lie outside the plot.
struct expanded_clip {
    // True if this object turned xpd on, so scopes can nest: vaxisz_ holds one while vtickz_ opens
    // another, and the inner one, finding xpd already set, must not clear it on leaving.
    bool switched;
    expanded_clip() : switched(bgrp()[xpd] <= 0.5f) {
        if (switched) bgrp()[xpd] = 1.0f, zscalz_();
    }
    ~expanded_clip() {
        if (switched) bgrp()[xpd] = 0.0f, zscalz_();
    }
};

// The user range along the side's axis, in ascending order.
void axis_range(int32_t side, float &lo, float &hi) {
    // usr can hold a descending pair; callers test positions with lo <= at <= hi, which would
    // reject everything if the pair were passed on as stored.
    const float *w = bgrp();
    const int k = x_side(side) ? usr : usr + 2;
    lo = std::fmin(w[k], w[k + 1]), hi = std::fmax(w[k], w[k + 1]);
}

// The label orientation table: string rotation and justification by las and side.
struct label_style {
    float srt, adj;
};
// Rows are las 0 to 2, columns are side - 1. With las 1 and side 2 the entry is {0, 1.0}:
// unrotated text with adj 1.
constexpr label_style label_styles[3][4] = {
    {{0, 0.5f}, {90, 0.5f}, {0, 0.5f}, {90, 0.5f}},
    {{0, 0.5f}, {0, 1.0f}, {0, 0.5f}, {0, 0.0f}},
    {{90, 1.0f}, {0, 1.0f}, {90, 0.0f}, {0, 0.0f}},
};

// The text of a label of kind 1 or 2, formatted and rewritten.
std::string number_label(float v, bool common, int32_t fw, int32_t fd, int32_t fe) {
    // The format arguments are by value, so without a common format each label starts again from
    // the caller's width and lets rdtfmt_ fit fd and fe to this number alone. The line buffer is
    // shared: it is emptied before encoding, so that earlier text cannot get into the label, and
    // again after the copy.
    line_buffer_clear();
    if (!common) {
        const int32_t one = 1;
        rdtfmt_(&v, &one, &fw, &fd, &fe);
        fw = 0;
    }
    encr00_(&v, &fw, &fd, &fe);
    line_buffer_record &b = line_buffer();
    // The clamp keeps the copy within text, whose one extra byte is for the terminator.
    const int32_t n = std::clamp(b.fill_count, 0, line_buffer_size);
    char text[line_buffer_size + 1];
    std::memcpy(text, b.line_text, static_cast<size_t>(n));
    text[n] = 0;
    line_buffer_clear();
    eatblz_(text, static_cast<size_t>(n) + 1);
    // The rewritten exponent is longer than the number (1.4e10 reads
    // 1.4*10^10), so it gets the whole buffer, not the number's length.
    zffmtz_(text, sizeof text);
    return text;
}

}  // namespace

// An index outside the index memory gives an empty label here, and a string without a NUL stops at
// the end of that memory or after 511 characters.
std::string string_label(int32_t index) {
    size_t room = char_bytes_left(index);
    if (room == 0) return {};
    const char *s = char_address(index);
    size_t k = 0;
    while (k < room && k < 511 && s[k]) k++;
    return std::string(s, k);
}

void library_report(const char *name, const char *message) {
    zerrpz_(name, message, std::strlen(name), std::strlen(message));
}

// First of five consecutive words: type, style, low tick, high tick and number of intervals.
// store_axis and saxisz_ depend on this order.
int axis_block(int32_t side) { return x_side(side) ? xaxt : yaxt; }

char style_letter(const char *s, size_t len) { return len > 0 && s[0] ? s[0] : ' '; }

// Type and style are kept as character codes in floats, so readers cast back to an integer before
// comparing. The type decides whether saxisz_ will draw from the block.
void store_axis(int32_t side, char type, char style, float a, float b, float c) {
    float *w = bgrp();
    const int k = axis_block(side);
    w[k] = static_cast<float>(type), w[k + 1] = static_cast<float>(style);
    w[k + 2] = a, w[k + 3] = b, w[k + 4] = c;
}

// The pair is stored in the order given, and zscalz_ has to follow since usr has changed.
void set_user_range(int32_t side, float lo, float hi) {
    float *w = bgrp();
    const int k = x_side(side) ? usr : usr + 2;
    w[k] = lo, w[k + 1] = hi;
    zscalz_();
}

// srt and crt must be in place before zcsizz_ runs, and adj is written after it, the same order as
// in setaxz_.
void restore_label_style(float old_srt, float old_crt, float old_adj) {
    float *w = bgrp();
    w[srt] = old_srt, w[crt] = old_crt;
    zcsizz_();
    w[adj] = old_adj;
}

extern "C" {

// ---- ticks and labels ----

void setaxz_(const int32_t *side, float *labline, float *axline, int32_t *lablen, float *oldadj, float *oldsrt) {
    // The outputs are filled before the test that may return early, so a caller can restore the
    // style whatever happens. crt is overwritten too but not handed back: callers save it
    // beforehand. lablen is bounded before the cast to an integer; a NaN comes out as 1000000,
    // because fmin ignores it.
    float *w = bgrp();
    *labline = w[mgp + 1], *axline = w[mgp + 2];
    *lablen = static_cast<int32_t>(std::fmax(std::fmin(std::trunc(w[lab + 2]), 1.0e6f), -1.0e6f));
    *oldadj = w[adj], *oldsrt = w[srt];
    // Written as a negated range test so that a NaN las is turned away too; the label style then
    // stays as it was.
    const float l = std::trunc(w[las]);
    const int32_t s = *side;
    if (!(l >= 0 && l <= 2) || s < 1 || s > 4) return;
    const label_style &st = label_styles[static_cast<int>(l)][s - 1];
    w[srt] = st.srt, w[crt] = st.srt;
    zcsizz_();
    w[adj] = st.adj;
}

// The count is tested before it sizes the vectors, as a negative one would become huge. With the
// coordinates exchanged and a count of one, vtickz_ uses this routine and ytickz_ to draw the axis
// line itself.
void xtickz_(const float *x, const int32_t *n, const float *y0, const float *y1) {
    if (*n < 1) return;
    std::vector<float> a(static_cast<size_t>(*n), *y0), b(static_cast<size_t>(*n), *y1);
    segmtz_(x, a.data(), x, b.data(), n);
}

void ytickz_(const float *y, const int32_t *n, const float *x0, const float *x1) {
    if (*n < 1) return;
    std::vector<float> a(static_cast<size_t>(*n), *x0), b(static_cast<size_t>(*n), *x1);
    segmtz_(a.data(), y, b.data(), y, n);
}

void vtickz_(const int32_t *side, const float *line, const float *at, const int32_t *n, const float *tck) {
    if (*n < 1) return;
    expanded_clip on;
    const float *w = bgrp();
    float p = 0;
    zmtouz_(side, line, &p);
    float lo, hi;
    axis_range(*side, lo, hi);
    // Trims positions outside the user range from both ends, relying on ascending order. With at =
    // 0, 2, ..., 10 and a range of 1 to 9, first is 1 and last is 4, leaving 2, 4, 6 and 8. The
    // negated comparisons also pass over NaN at the ends.
    int32_t first = 0, last = *n - 1;
    while (first < *n && !(at[first] >= lo)) first++;
    while (last >= 0 && !(at[last] <= hi)) last--;
    const bool x_axis = x_side(*side);
    const int cross = x_axis ? usr + 2 : usr;
    // Below 0.5, tck is a fraction of the shorter plot side in inches, turned into user units by
    // uin; from 0.5 on it is a fraction of the range across, so 1 gives grid lines. For tck -0.02,
    // a 5 by 4 inch plot and 0.5 inches per unit, L is -0.02 * 4 / 0.5 = -0.16. Adding L on sides
    // 1 and 2 and subtracting it on 3 and 4 makes a negative tck point outwards on all four.
    const float L = *tck < 0.5f ? *tck * std::fmin(w[pin], w[pin + 1]) / w[x_axis ? uin + 1 : uin]
                                : *tck * (w[cross + 1] - w[cross]);
    const float end = p + (*side <= 2 ? L : -L);
    if (last >= first) {
        const int32_t count = last - first + 1;
        if (x_axis)
            xtickz_(at + first, &count, &p, &end);
        else
            ytickz_(at + first, &count, &p, &end);
    }
    // The axis line spans the outermost positions, cut to the user range: 1 to 9 in the example
    // above, although the ticks run from 2 to 8.
    const float a = std::fmax(lo, at[0]), b = std::fmin(hi, at[*n - 1]);
    const int32_t one = 1;
    if (x_axis)
        ytickz_(&p, &one, &a, &b);
    else
        xtickz_(&p, &one, &a, &b);
}

void vaxisz_(const int32_t *side, const float *labline, const float *axline, const float *at, const float *values,
             const int32_t *strings, const int32_t *n, const int32_t *lablen, const int32_t *c) {
    // A nonzero result means the device has drawn the whole axis. Otherwise it is drawn here, and
    // devvaxiszdone_ is called once the inner block has put the clipping back.
    if (devvaxisz_(side, labline, axline, at, values, strings, n, lablen, c)) return;
    {
        expanded_clip on;
        float *w = bgrp();
        if (*c >= 0) vtickz_(side, axline, at, n, &w[tck]);
        // The sign of c says whether ticks are wanted, and its last digit picks the label source:
        // 1 the positions, 2 the values, otherwise the strings. Above 9 numeric labels share one
        // format. So 11 is ticks with commonly formatted positions, -11 the same without ticks,
        // and 0 ticks alone.
        const int32_t code = std::abs(*c), kind = code > 9 ? code % 10 : code;
        if (code != 0 && *lablen > 0 && *n > 0) {
            float p = 0;
            zmtouz_(side, labline, &p);
            const bool x_axis = x_side(*side);
            const float Ua = w[x_axis ? uin : uin + 1], Uc = w[x_axis ? uin + 1 : uin];
            float lo, hi;
            axis_range(*side, lo, hi);
            // Rotation of the text relative to the axis: on side 2 a string rotated by 90 gives r
            // = 0 and counts as parallel.
            const float r = w[srt] - (x_axis ? 0.0f : 90.0f);
            const bool common = code > 9 && (kind == 1 || kind == 2);
            int32_t fw = *lablen, fd = 0, fe = 0;
            if (common) rdtfmt_(kind == 1 ? at : values, n, &fw, &fd, &fe);
            // Within 15 degrees of the axis direction, either way round, text is parallel: r = 180
            // gives 195 mod 180 = 15, which is below 30. The same test shifted by 90 finds
            // perpendicular text, and the rest is oblique.
            const bool parallel = std::fmod(std::fabs(r) + 15, 180.0f) < 30;
            const bool perpendicular = !parallel && std::fmod(std::fabs(r - 90) + 15, 180.0f) < 30;
            const bool oblique = !parallel && !perpendicular;
            const float g = parallel ? w[adj] : 0.5f;
            const float rr = r * 0.0174533f;
            // Worked out for oblique text only, where r is at least 15 degrees from any multiple
            // of 180 and the sine cannot vanish.
            const float slant = oblique ? Uc * std::cos(rr) / std::sin(rr) : 0;
            // D is the distance in inches of the current position from at[0], and E the point up
            // to which the last drawn label fills the axis. A label is dropped when its leading
            // part, g * W, would reach back over E.
            float D = 0, E = 0, t0 = at[0];
            for (int32_t i = 0; i < *n; i++) {
                // A skipped position leaves t0 alone, so the next step of D covers the whole gap.
                if (!(at[i] >= lo && at[i] <= hi)) continue;
                const std::string label = kind == 1   ? number_label(at[i], common, fw, fd, fe)
                                          : kind == 2 ? number_label(values[i], common, fw, fd, fe)
                                                      : string_label(strings[i]);
                float W = w[cin + 1];
                if (parallel) {
                    int32_t longest = 0;
                    lenstz_(label.c_str(), &W, &longest, label.size());
                    W += w[cin];
                }
                D += (at[i] - t0) * Ua;
                t0 = at[i];
                // With labels 0.5 inches wide, g = 0.5 and positions 0.3 apart, the first sets E
                // to 0.25. The second has D = 0.3 and only 0.05 free, less than 0.25, and is
                // dropped; the third has 0.35 free and is drawn. An in-range position at index 0
                // is labelled without the test.
                if (i != 0 && !(D - E >= g * W)) continue;
                // ncp is preset to the label's own position, so what is read back after gtextz_
                // measures how far the text moved it along and across the axis.
                w[ncp] = x_axis ? at[i] : p, w[ncp + 1] = x_axis ? p : at[i];
                gtextz_(side, labline, &at[i], label.c_str(), label.size());
                w = bgrp();
                if (parallel) {
                    E = D + (1 - g) * W;
                } else {
                    const float along = x_axis ? w[ncp] : w[ncp + 1], across = x_axis ? w[ncp + 1] : w[ncp];
                    float e = (along - at[i]) * Ua;
                    if (oblique) e += std::fabs(across - p) * slant;
                    // At least half a line height is reserved, even if the text did not advance
                    // along the axis.
                    E = D + std::fmax(0.5f * w[cin + 1], e);
                }
            }
            line_buffer_clear();
        }
    }
    devvaxiszdone_(side);
}

// Rewrites exponent notation in place according to the exp parameter: 1 leaves the text alone, 2
// or more gives powers of ten, and other values break the line before the e. Text without an e is
// untouched.
void zffmtz_(char *s, size_t s_len) {
    const float e = std::trunc(bgrp()[bgrp_word::exp]);
    if (e == 1) return;
    size_t len = 0;
    while (len < s_len && s[len]) len++;
    std::string t(s, len);
    const size_t at = t.find('e');
    if (at == std::string::npos) return;
    // A zero mantissa needs no exponent in either form, so 0e5 becomes 0.
    if (at == 1 && t[0] == '0') {
        t = "0";
    } else if (e >= 2) {
        std::string mant = t.substr(0, at), rest = t.substr(at + 1);
        const size_t dot = mant.find('.');
        // A fraction of zeros is dropped first, so that 1.00e5 is seen as mantissa 1 and becomes
        // 10^5 instead of 1.00*10^5. The exponent's own text is carried over unchanged.
        if (dot != std::string::npos && mant.find_first_not_of('0', dot + 1) == std::string::npos) mant.erase(dot);
        if (mant == "0")
            t = "0";
        else if (mant == "1" || mant == "-1")
            t = (mant == "-1" ? "-" : "") + std::string("10^") + rest;
        else
            t = mant + "*10^" + rest;
    } else {
        t.insert(at, 1, '\n');
    }
    // The caller's buffer bounds the rewritten text.
    const size_t k = std::min(t.size(), s_len);
    std::memcpy(s, t.data(), k);
    if (k < s_len) s[k] = 0;
}

// ---- linear axes ----

void stdaxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const int32_t *n,
             const int32_t *what, size_t style_len) {
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return library_report("stdaxz", "Axis limits not finite");
    float *w = bgrp();
    const int b = axis_block(*side);
    // Type 'n' survives the set-up, so the parameters are computed but no axis is drawn; any other
    // type becomes 's', the one saxisz_ accepts.
    const char type = static_cast<int32_t>(w[b]) == 'n' ? 'n' : 's';
    const char stored = static_cast<char>(static_cast<int32_t>(w[b + 1]));
    const char requested = style_letter(style, style_len);
    char result = ' ';
    int32_t code = 0;
    zstylz_(&stored, &requested, &result, &code, 1, 1, 1);
    float l = *lo, h = *hi;
    // Equal limits would leave a range of zero width. Both at 8 become 6 and 10; both at 0 become
    // -0.01 and 0.01.
    if (l == h) {
        const float d = std::fmax(0.25f * std::fabs(l), 0.01f);
        l -= d, h += d;
    }
    float tlo = l, thi = h, ulo = l, uhi = h, step = 0;
    int32_t k = *n;
    bool ok = true;
    switch (code) {
    case 1:
        // zuintz_ rewrites the limits and the interval count in place and reports the step; a step
        // that is not positive counts as failure. In this case the user range is widened to the
        // tick limits.
        ok = (zuintz_(&tlo, &thi, &k, &step), step > 0);
        ulo = tlo, uhi = thi;
        break;
    case 2:
    case 7: {
        // Here the user range comes from the data and not from the ticks. Code 7 adds 4 percent at
        // both ends, so 0 to 100 becomes -4 to 104. The limits go to zuintz_ high end first, which
        // is why z comes back as the low tick and a as the high one.
        const float e = code == 7 ? 0.04f * (*hi - *lo) : 0.0f;
        ulo = l - e, uhi = h + e;
        float a = uhi, z = ulo;
        ok = (zuintz_(&a, &z, &k, &step), step > 0);
        tlo = z, thi = a;
        break;
    }
    case 3: {
        const bool x_axis = x_side(*side);
        // Half a character in user units. If the ticks overshoot the data by less than this, the
        // range is extended: data and ticks from 0 to 10, with characters 0.1 inches wide on a 5
        // inch plot, give ext = 0.1 and a range of -0.1 to 10.1.
        const float ext = (h - l) / 2 * (x_axis ? w[cin] / w[pin] : w[cin + 1] / w[pin + 1]);
        ok = (zuintz_(&tlo, &thi, &k, &step), step > 0);
        ulo = std::fmin(l - tlo < ext ? l - ext : l, tlo);
        uhi = std::fmax(thi - h < ext ? h + ext : h, thi);
        break;
    }
    case 4: k = *n; break;
    // Stores just the new style letter; the tick limits and user range of an earlier set-up stay
    // and serve for the drawing below.
    case 5:
        w[b + 1] = static_cast<float>(result);
        break;
    default: break;
    }
    // Leaves before anything but a style letter could have been stored, so a failed search for
    // ticks keeps the previous axis intact.
    if (!ok) return;
    const bool set = code != 5 && code != 6;
    if (set && code != 6) store_axis(*side, type, result, tlo, thi, static_cast<float>(k));
    // what is 1 to draw, 2 to set the user range and 3 for both, hence the odd test for drawing.
    // robaxz_ passes 1 to keep the range it has set itself.
    if (set && (*what == 2 || *what == 3)) set_user_range(*side, ulo, uhi);
    if (*what % 2 != 0 && type != 'n') {
        const int32_t yes = 1;
        saxisz_(side, &yes, &yes);
    }
}

void saxisz_(const int32_t *side, const int32_t *ticks, const int32_t *labels) {
    const bool t = logical_true(ticks), l = logical_true(labels);
    if (!t && !l) return;
    const int32_t code = t && l ? 11 : l ? -11 : 0;
    const float *w = bgrp();
    const int b = axis_block(*side);
    const float tlo = w[b + 2], thi = w[b + 3], k = w[b + 4];
    // Blocks of type 'n', or 'd' from diraxz_, are passed over without a report.
    if (static_cast<int32_t>(w[b]) != 's') return;
    // The bounds on k also limit the size of the position vector; the negated comparisons refuse
    // NaN.
    if (!std::isfinite(tlo) || !std::isfinite(thi) || !(k > 0) || !(k < 1.0e6f))
        return library_report("saxisz", "Axis parameters not set correctly");
    const int32_t m = static_cast<int32_t>(std::trunc(k + 0.5f));
    const float step = (thi - tlo) / k;
    float labline, axline, oldadj, oldsrt;
    int32_t lablen;
    const float oldcrt = bgrp()[crt];
    setaxz_(side, &labline, &axline, &lablen, &oldadj, &oldsrt);
    std::vector<float> at(static_cast<size_t>(m) + 1);
    // Rounding can leave a tiny residue where a tick should be at zero, which would be labelled in
    // exponent notation. Anything below 1e-5 of the larger limit becomes exactly 0.
    const float small = 1.0e-5f * std::fmax(std::fabs(tlo), std::fabs(thi));
    for (int32_t i = 0; i <= m; i++) {
        float v = tlo + static_cast<float>(i) * step;
        at[static_cast<size_t>(i)] = std::fabs(v) < small ? 0.0f : v;
    }
    const int32_t count = m + 1, none = 0;
    vaxisz_(side, &labline, &axline, at.data(), at.data(), &none, &count, &lablen, &code);
    restore_label_style(oldsrt, oldcrt, oldadj);
}

void diraxz_(const int32_t *side, const char *style, const float *lo, const float *hi, const float *n,
             const float *ulo, const float *uhi, size_t style_len) {
    if (!std::isfinite(*ulo) || !std::isfinite(*uhi)) return library_report("diraxz", "Axis limits not finite");
    store_axis(*side, 'd', style_letter(style, style_len), *lo, *hi, *n);
    set_user_range(*side, *ulo, *uhi);
}

void faxisz_(const int32_t *side, const float *breaks, const int32_t *nb, float (*f)(const float *),
             const int32_t *ticks, const int32_t *labels) {
    const bool t = logical_true(ticks), l = logical_true(labels);
    if (!t && !l) return;
    if (*nb < 3 || !f) return library_report("faxisz", "Needs at least one segment of breaks");
    // breaks alternates limits and spacings. For 0, 1, 5, 5, 20 there are m = 3 limits and two
    // segments: 0 to 5 by 1 and 5 to 20 by 5, giving 5 and 3 steps. The 0.01 keeps a quotient just
    // below a whole number from losing a step. A zero spacing yields infinity or NaN and is
    // refused before the label style has been changed.
    const int32_t m = (*nb + 1) / 2;
    std::vector<int32_t> steps;
    for (int32_t j = 0; j + 1 < m; j++) {
        const float k = std::trunc((breaks[2 * j + 2] - breaks[2 * j]) / breaks[2 * j + 1] + 0.01f);
        if (!(k >= 0) || !(k < 1.0e6f)) return library_report("faxisz", "Break spacing not set correctly");
        steps.push_back(static_cast<int32_t>(k));
    }
    float labline, axline, oldadj, oldsrt;
    int32_t lablen;
    const float oldcrt = bgrp()[crt];
    setaxz_(side, &labline, &axline, &lablen, &oldadj, &oldsrt);
    float lo, hi;
    axis_range(*side, lo, hi);
    std::vector<float> at, values;
    // f maps a label value to its axis position. Both are pushed together so the vectors stay
    // parallel, and positions that are NaN or outside the user range are dropped.
    auto keep = [&](float v) {
        const float p = f(&v);
        if (p >= lo && p <= hi) at.push_back(p), values.push_back(v);
    };
    // Segments leave out their end point, which starts the next one, so no tick appears twice; the
    // last limit is added after the loop.
    for (int32_t j = 0; j + 1 < m; j++)
        for (int32_t i = 0; i < steps[static_cast<size_t>(j)]; i++)
            keep(breaks[2 * j] + static_cast<float>(i) * breaks[2 * j + 1]);
    keep(breaks[2 * (m - 1)]);
    const int32_t code = t && l ? 2 : l ? -2 : 0, count = static_cast<int32_t>(at.size()), none = 0;
    if (count > 0) vaxisz_(side, &labline, &axline, at.data(), values.data(), &none, &count, &lablen, &code);
    restore_label_style(oldsrt, oldcrt, oldadj);
}

void zutomz_(const float *u, int32_t *side, float *line) {
    const float *w = bgrp();
    // A side of 0 or more lets the position choose the nearer of two opposite sides, while a
    // negative one fixes the side: -1 stays 1 even beyond the middle. Lines inside the plot are
    // negative: u = 2 in a range of 0 to 10 gives f = 0.2, and with 4 inches across, 0.2 inch
    // lines and the other factors 1, the line is -4.
    const int32_t given = *side, s = std::abs(given);
    const bool on_x = x_side(s);
    const int c = on_x ? usr + 2 : usr;
    const float across = w[on_x ? pin + 1 : pin];
    *side = on_x ? 1 : 2;
    float f = (*u - w[c]) / (w[c + 1] - w[c]);
    if ((f > 0.5001f && given >= 0) || given < -2) {
        *side = on_x ? 3 : 4;
        f = 1 - f;
    }
    *line = -f * across * (w[cex_abs] / w[base_cex]) / (w[cin + 1] * w[mex]);
}

void uaxisz_(const int32_t *side, const float *at, const int32_t *ticks, const int32_t *labels) {
    if (!std::isfinite(*at)) return library_report("uaxisz", "Axis position not finite");
    // Negated so that zutomz_ keeps the requested side instead of switching to the nearer one.
    int32_t s = -*side;
    float L = 0;
    zutomz_(at, &s, &L);
    float *w = bgrp();
    const float m2 = w[mgp + 1], m3 = w[mgp + 2];
    w[mgp + 1] = m2 - m3 + L, w[mgp + 2] = L;
    saxisz_(side, ticks, labels);
    w = bgrp();
    w[mgp + 1] = m2, w[mgp + 2] = m3;
}

void zrobdz_(const float *x, const int32_t *n, float *range, float *rlim) {
    // Sorts a copy, as psort_ reorders its input and need only put the four listed ranks in place.
    // Ranks count from 1, so n must be at least 4 for the lower quartile to exist; robaxz_ checks
    // this. Quartiles of 10 and 20 give robust limits of -10 and 40.
    std::vector<float> v(x, x + *n);
    const int32_t q = *n / 4, r = 3 * *n / 4;
    const int32_t ind[4] = {1, q, r, *n}, four = 4;
    psort_(v.data(), n, ind, &four);
    range[0] = v[0], range[1] = v[static_cast<size_t>(*n) - 1];
    const float Q1 = v[static_cast<size_t>(q) - 1], Q3 = v[static_cast<size_t>(r) - 1], D = Q3 - Q1;
    rlim[0] = Q1 - 2 * D, rlim[1] = Q3 + 2 * D;
}

void robaxz_(const int32_t *side, const char *style, const float *x, const int32_t *n, const int32_t *nint,
             float *rlim, float *range, float *lims, const int32_t *what, size_t style_len) {
    if (*n < 4) return library_report("robaxz", "Needs at least 4 values");
    for (int32_t i = 0; i < *n; i++)
        if (!std::isfinite(x[i])) return library_report("robaxz", "Axis limits not finite");
    zrobdz_(x, n, range, rlim);
    const bool low = range[0] < rlim[0], high = range[1] > rlim[1];
    if (!low && !high) return stdaxz_(side, style, &range[0], &range[1], nint, what, style_len);
    // lims comes in as two fractions and goes out as the positions where the extremes are shown.
    // With robust limits -10 and 40 and a fraction of 0.1, a low outlier is placed at -10 - 0.1 *
    // 50 = -15. An end without outliers shrinks to the data, and the low end is settled first, so
    // the high offset uses the adjusted width.
    const float f1 = lims[0], f2 = lims[1];
    if (low)
        lims[0] = rlim[0] - f1 * (rlim[1] - rlim[0]);
    else
        rlim[0] = lims[0] = range[0];
    if (high)
        lims[1] = rlim[1] + f2 * (rlim[1] - rlim[0]);
    else
        rlim[1] = lims[1] = range[1];
    if (*what == 2 || *what == 3) set_user_range(*side, std::fmin(rlim[0], lims[0]), std::fmax(rlim[1], lims[1]));
    const int32_t draw = 1;
    stdaxz_(side, style, &rlim[0], &rlim[1], nint, &draw, style_len);
    if (*what % 2 == 0) return;
    const float *w = bgrp();
    // The outlying extremes get one tick each, labelled with their value,
    // and a dashed stretch of axis line across the gap to the robust range.
    for (int e = 0; e < 2; e++) {
        if (!(e == 0 ? low : high)) continue;
        const float labline = w[mgp + 1], axline = w[mgp + 2];
        const int32_t one = 1, none = 0, code = 2;
        const int32_t lablen = static_cast<int32_t>(std::trunc(w[lab + 2]));
        // The tick stands at the substitute position lims[e], while its label shows the true
        // extreme range[e].
        vaxisz_(side, &labline, &axline, &lims[e], &range[e], &none, &one, &lablen, &code);
        float p = 0;
        zmtouz_(side, &axline, &p);
        const float a = rlim[e], b = lims[e];
        if (x_side(*side))
            dashlz_(&a, &p, &b, &p);
        else
            dashlz_(&p, &a, &p, &b);
        w = bgrp();
    }
}

void escalz_(int32_t *code, float *xa, float *xb, float *ya, float *yb, float *xoff, float *xscale, float *yoff,
             float *yscale) {
    const float *w = bgrp();
    const float x1 = w[usr], x2 = w[usr + 1], y1 = w[usr + 2], y2 = w[usr + 3];
    // H is the x range that would give both axes the same scale in inches. For x from 5 to 15, y
    // from 0 to 10 and a 4 by 2 inch plot, W is 10 and H is 20: code 1, x limits 0 to 20, scale 2
    // and offset -10, so that 5 maps to 0 and 15 to 20. Ranges within 0.1 percent of each other
    // are left alone.
    const float W = x2 - x1, H = (y2 - y1) * w[pin] / w[pin + 1];
    *xoff = 0, *xscale = 1, *yoff = 0, *yscale = 1;
    if (std::fabs(W - H) / W <= 0.001f) {
        *code = 0, *xa = x1, *xb = x2, *ya = y1, *yb = y2;
    } else if (W < H) {
        *code = 1, *xa = 0, *xb = H, *ya = y1, *yb = y2;
        *xscale = H / W, *xoff = -x1 * H / W;
    } else {
        *code = 2, *xa = x1, *xb = x2, *ya = 0, *yb = W * w[pin + 1] / w[pin];
        *yscale = W / H, *yoff = -y1 * W / H;
    }
}

}  // extern "C"
