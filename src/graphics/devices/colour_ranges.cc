// Parsing colour range texts into the range that color_fill walks, and
// the HLS/RGB conversions on this system's hue scale.
#include "graphics/devices/colour_ranges.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "graphics/devices/devices_state.h"
#include "io/io.h"

namespace {

// Cannot be mistaken for a parsed value, because the parser accepts no signs and its numbers are
// never negative.
constexpr double unset = -1234567;

struct colour_name {
    const char *name;
    int value;
};
// Hues by name; black, white and gray give 0 and change a default instead.
constexpr colour_name color_name_table[] = {
    {"blue", 0},     {"magenta", 60}, {"red", 120},   {"orange", 150}, {"yellow", 180},
    {"green", 240},  {"cyan", 300},   {"black", -1},  {"white", -2},   {"gray", -3},
};

// Reads the fields from left to right, with pos only moving forward. Colour names also change the
// defaults, which color_spec applies to empty fields after all four have been read. The text is
// held by reference and must outlive the parser.
struct parser {
    const std::string &text;  // no white space, a comma appended
    size_t pos = 0;
    double default_lightness = 50, default_saturation = 100;

    // One value: decimal digits, or a colour name of letters.  False when
    // neither (or an unknown name).
    bool value(double &v) {
        const size_t start = pos;
        if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            double d = 0;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
                d = d * 10 + (text[pos++] - '0');
            v = std::round(d * 100) / 100;
            return true;
        }
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) pos++;
        const size_t len = pos - start;
        // A sign, point or other symbol where a value should start leaves len at 0 and fails here
        // without a message; an unknown name is reported below.
        if (len == 0 || len > 19) return false;
        std::string name = text.substr(start, len);
        for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const colour_name &n : color_name_table) {
            if (name != n.name) continue;
            // The negative codes only mark the names that change a default; the value itself
            // becomes 0.
            v = n.value < 0 ? 0 : n.value;
            if (n.value == -1) default_lightness = 0;
            if (n.value == -2) default_lightness = 100;
            if (n.value == -3) default_saturation = 0;
            return true;
        }
        S_newio_fprintf(S_newio_stderr, "colstr: unknown color name: %s\n", name.c_str());
        return false;
    }

    // One field up to its comma: empty, a, a:b or a:b:c.
    bool field(double &from, double &to, double &step) {
        // color_spec calls this only while pos is inside the text, so the access is in range. An
        // empty field sets from alone; the caller supplies the end of the range.
        if (text[pos] == ',') {
            from = unset;
            pos++;
            return true;
        }
        double v[3];
        int k = 0;
        for (;;) {
            if (!value(v[k++])) return false;
            if (pos >= text.size()) return false;
            if (text[pos] == ',') break;
            // Stops at a third colon before a fourth value could be written past v.
            if (text[pos] != ':' || k == 3) return false;
            pos++;
        }
        pos++;
        from = v[0];
        to = k >= 2 ? v[1] : v[0];
        // The step also records how the field was written: "120" gives 0 and "120:120" gives 1,
        // which color_spec uses to tell a fixed hue from a full turn.
        step = k == 3 ? v[2] : k == 2 ? 1 : 0;
        return true;
    }
};

}  // namespace

extern "C" {

int32_t color_spec(char **spec, int32_t *last, evaluator_record *ev) {
    // Without a text the stored range stays as it is and the caller's number is handed back.
    if (!spec || !*spec) return last ? *last : 0;
    std::string text;
    for (const char *p = *spec; *p; p++)
        if (!std::isspace(static_cast<unsigned char>(*p))) text += *p;
    text += ',';
    // Parsed into a scratch range: a bad text leaves the last good one whole.
    colour_range r;
    parser ps{text};
    for (int f = 0; f < 4; f++) {
        if (ps.pos >= text.size()) {
            r.from[f] = unset;
            continue;
        }
        if (!ps.field(r.from[f], r.to[f], r.step[f])) s_error(ev, "color_spec: bad specification: %s", *spec);
    }
    if (r.from[0] == unset) r.from[0] = r.to[0] = 1;
    // A single colour number has step 0, which would divide by zero when the steps are counted.
    if (!(r.step[0] > 0)) r.step[0] = 1;
    r.from[0] = std::trunc(r.from[0]);
    r.to[0] = std::trunc(r.to[0]);
    r.step[0] = std::trunc(r.step[0]);
    if (r.from[0] < 1 || r.to[0] < 1) s_error(ev, "color_spec: color numbers must be positive");
    // From here on the ends are array positions, which color_fill uses directly.
    r.from[0] -= 1;
    r.to[0] -= 1;
    if (r.from[1] == unset) {
        r.from[1] = 0;
        r.to[1] = 360;
    } else if (r.from[1] == r.to[1] && r.step[1] != 0) {
        // A hue range with equal ends is a full turn: "120:120" runs from 120 to 480, and hlsrgb
        // wraps the excess. A lone "120" has step 0 and stays fixed.
        r.to[1] += 360;
    }
    if (r.from[2] == unset) {
        // Without a lightness field, coloured ranges use the default, and gray ones run from 0 to
        // 100 so that the entries differ: "1:11,gray" rises by 10 per entry. A single gray entry
        // gets 50.
        if (ps.default_saturation != 0) {
            r.from[2] = r.to[2] = ps.default_lightness;
        } else if (r.from[0] != r.to[0]) {
            r.from[2] = 0;
            r.to[2] = 100;
        } else {
            r.from[2] = r.to[2] = 50;
        }
    }
    if (r.from[3] == unset) r.from[3] = r.to[3] = ps.default_saturation;
    double span[4];
    for (int f = 0; f < 4; f++) span[f] = r.to[f] - r.from[f];
    r.direction = 1;
    if (span[0] < 0) {
        r.direction = -1;
        span[0] = -span[0];
    }
    // Steps are whole, and the other components are spread over them: "2:16,0:360" has 14 steps of
    // about 25.7 degrees. "1:10:4" has 2 steps and reaches colours 1, 5 and 9, the last with the
    // end values. A single entry divides by 1 instead of 0.
    r.steps = static_cast<long>(std::trunc(span[0] / r.step[0]));
    const double d = r.steps == 0 ? 1 : static_cast<double>(r.steps);
    for (int f = 0; f < 3; f++) r.increment[f] = span[f + 1] / d;
    devices_st().colours = r;
    const int32_t answer = static_cast<int32_t>(std::trunc(1 + r.to[0]));
    if (last) *last = answer;
    return answer;
}

// Writes steps + 1 entries and leaves the others alone. The arrays must reach the highest colour
// number: "2:16" fills positions 1 to 15, so each needs 16 entries.
void color_fill(double *hue, double *lightness, double *saturation) {
    const colour_range &r = devices_st().colours;
    for (long i = 0; i <= r.steps; i++) {
        const long k = static_cast<long>(std::trunc(r.direction * static_cast<double>(i) * r.step[0] + r.from[0]));
        if (k < 0) continue;
        hue[k] = r.from[1] + static_cast<double>(i) * r.increment[0];
        lightness[k] = r.from[2] + static_cast<double>(i) * r.increment[1];
        saturation[k] = r.from[3] + static_cast<double>(i) * r.increment[2];
    }
}

// The result is rounded to float. rgbhls passes in floats, which come back exactly, so it can
// compare the maximum with its components by equality.
double S_fmax(double a, double b) { return static_cast<float>(a <= b ? b : a); }
double S_fmin(double a, double b) { return static_cast<float>(a < b ? a : b); }

}  // extern "C"

namespace {

float clamp01(double v) { return static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v); }

// One RGB component as a function of hue: it rises from p to q up to 60, stays at q up to 180,
// falls back by 240 and then stays at p. The caller's shifts go no lower than -240, so adding 360
// once is enough.
double hls_value(double p, double q, double x) {
    if (x < 0) x += 360;
    if (x < 60) return p + (q - p) * x / 60;
    if (x < 180) return q;
    if (x < 240) return p + (q - p) * (240 - x) / 60;
    return p;
}

}  // namespace

extern "C" void hlsrgb(double h, double l, double s, float *r, float *g, float *b) {
    // Brings the hue into 0 up to 360, negative ones included: -60 becomes 300.
    h -= std::floor(h / 360) * 360;
    const float lf = clamp01(l / 100), sf = clamp01(s / 100);
    // m2 and m1 are the highest and lowest component, equally far from the lightness. Hue 120,
    // lightness 50 and saturation 100 give 1 and 0, and the shifted hues 120, 0 and -120 then give
    // red 1, green 0 and blue 0.
    const float m2 = static_cast<float>(sf * (lf <= 0.5f ? lf : 1 - lf) + lf);
    const float m1 = static_cast<float>(2.0 * lf - m2);
    *r = static_cast<float>(hls_value(m1, m2, h));
    *g = static_cast<float>(hls_value(m1, m2, h - 120));
    *b = static_cast<float>(hls_value(m1, m2, h - 240));
}

extern "C" void rgbhls(double r, double g, double b, float *h_out, float *l_out, float *s_out) {
    const float rf = clamp01(r), gf = clamp01(g), bf = clamp01(b);
    const double mx = S_fmax(S_fmax(rf, gf), bf), mn = S_fmin(S_fmin(rf, gf), bf);
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    const double delta = mx - mn;
    // Equal components skip this block, which would divide by zero, and keep hue and saturation 0.
    // Inside it neither divisor can be 0, since the components differ.
    if (delta > 0) {
        s = l < 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
        if (mx == rf)
            h = (gf - bf) / delta + 2;
        else if (mx == gf)
            h = (bf - rf) / delta + 4;
        else
            h = (rf - gf) / delta + 6;
        // The offsets 2, 4 and 6 put red at 120, green at 240 and blue at 360, which the line
        // below wraps to 0. On a tie the first match decides: yellow (1, 1, 0) takes the red
        // branch, (1 - 0) / 1 + 2 = 3, and gives 180.
        h *= 60;
    }
    h -= std::floor(h / 360) * 360;
    *h_out = static_cast<float>(h);
    *l_out = static_cast<float>(l * 100);
    *s_out = static_cast<float>(s * 100);
}
