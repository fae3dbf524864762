// The vu command: a text page (a slide) from lines of text and formatting
// commands (sizes, bold and shadow copies, colour, centring, space, nested
// lists with bullets, diamonds, numbers or a mark of one's own, fonts),
// fitted into a region: a measuring pass, a character size that makes
// everything fit, and a drawing pass in device text or stroked fonts.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ffi/ffi_types.h"
#include "ffi/ffi.h"
#include "graphics/engine/engine.h"
#include "graphics/plots/plots.h"
#include "graphics/commands/chart_args.h"
#include "graphics/commands/commands.h"
#include "graphics/commands/commands_state.h"
#include "graphics/commands/stroked_fonts.h"
#include "stats/classic/classic.h"

// The passes, texts and marks take string indices and font entries: only
// zvu_ calls them, so they are not exported; vusetz_ is.
extern "C" {
// Runs both passes over the n string indices in text. A font of 0 means device text, and csize is
// not read when ncsize is 0.
void vudraw_(const int32_t *text, const int32_t *n, const float *width, const float *height,
                      const float *line, const int32_t *indent, const float *csize, const int32_t *ncsize,
                      const int32_t *font);
// b is the number of extra copies, dx apart, that make text bold; h above 0 is the colour of a
// shadow drawn beneath them.
void vutext_(const float *x, const float *y, const char *s, const int32_t *nchar, const float *dx,
                      const float *adj, const int32_t *b, const int32_t *h, const int32_t *font, size_t s_len);
void vusymb_(const float *x, const float *y, const int32_t *b, const float *dx, const int32_t *type,
                      int32_t *counter, const char *mark, const int32_t *h, const int32_t *font, size_t mark_len);
S_EXPORT void vusetz_(const float *value, const float *table, const int32_t *ntable);
}

namespace {

using namespace bgrp_word;

// Enforced in the measuring pass alone; the drawing pass relies on having seen the same lines
// already.
constexpr int max_depth = 13;   // nested lists
// A longer mark is cut to this many characters. Reads are bounded by the same number, so a mark
// that fills it needs no terminator.
constexpr size_t mark_room = 20;  // characters of a ".GL" mark
// The two factors are reciprocals, so .L followed by .S, both without a number, comes back to the
// earlier size.
constexpr float larger = 1.25f, smaller = 0.8f;

// A command line: its name and its argument (the first two fields).
struct command_line {
    std::string name, arg;
    bool has_arg = false;
};

// Runs of blanks, tabs and commas count as one separator, and scanning stops after the second
// field: ".GL  *, x" gives the name ".GL" and the argument "*", and the x is ignored.
command_line fields_of(const char *line) {
    command_line c;
    std::vector<std::string> f;
    std::string cur;
    for (const char *p = line;; p++) {
        if (*p == 0 || *p == ' ' || *p == '\t' || *p == ',') {
            if (!cur.empty()) f.push_back(cur), cur.clear();
            if (*p == 0 || f.size() == 2) break;
        } else {
            cur += *p;
        }
    }
    if (!f.empty()) c.name = f[0];
    if (f.size() > 1) c.arg = f[1], c.has_arg = true;
    return c;
}

// The whole argument must be a number, so "12pt" aborts. errno is cleared first because strtod
// sets it only when the value is out of range.
float number_of(const command_line &c) {
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(c.arg.c_str(), &end);
    if (end == c.arg.c_str() || *end != 0 || errno == ERANGE)
        rtl_abort(("Error: Bad number \"" + c.arg + "\" in the vu command " + c.name).c_str());
    return static_cast<float>(v);
}

float number_or(const command_line &c, float otherwise) { return c.has_arg ? number_of(c) : otherwise; }
// A fraction is cut off towards zero: 2.9 counts as 2.
int32_t count_or(const command_line &c, int32_t otherwise) {
    return c.has_arg ? static_cast<int32_t>(number_of(c)) : otherwise;
}

// Both passes ask this function, so they agree on which lines change the indent.
bool opens_list(const std::string &n) { return n == ".GL" || n == ".BL" || n == ".DL" || n == ".NL"; }

// The margins, plot type, colour and character size vu changes, put back
// at the end of the drawing or when an S error (a bad number, a missing
// font) unwinds it.
class layout_guard {
public:
    layout_guard() {
        const float *w = bgrp();
        std::copy(w + mai, w + mai + 4, mai_);
        pty_ = w[pty], col_ = w[col], size_ = w[cin + 1];
    }
    // Runs the restoration only if restore() was not already called. An exception must not leave a
    // destructor during unwinding, since that would end the program, so it is swallowed.
    ~layout_guard() {
        if (!done_) try {
                restore();
            } catch (...) {
            }
    }
    layout_guard(const layout_guard &) = delete;
    layout_guard &operator=(const layout_guard &) = delete;
    void restore() {
        // Set before the work starts, so a failure inside restore() is not followed by a second
        // attempt in the destructor.
        done_ = true;
        float *w = bgrp();
        w[pty] = pty_, w[col] = col_;
        std::copy(mai_, mai_ + 4, w + mai);
        zzpltz_();
        spcsiz_(&size_);
    }

private:
    float mai_[4], pty_, col_, size_;
    bool done_ = false;
};

// gtfont_ takes the address of a string index, so the name is turned into one first. The passes
// treat a result of 0 as device text and anything else as a stroked font.
int32_t font_named(const std::string &name) {
    const int32_t s = old_s_string(name.c_str());
    return gtfont_(&s);
}

}  // namespace

KELB_ARG_SIGNATURES(commands_vu_signatures) = {
    {"vusetz_", "value:real[1] table:real[ntable] ntable:int"},
};

extern "C" {

// With one entry the table is a step: the value is rounded down to a multiple of it but never
// below one step, so with 0.5 a value of 1.3 gives 1 and 0.3 gives 0.5. With several entries the
// last one not above the value wins, which needs ascending order: 1, 2, 4 and a value of 3 give 2.
// A value below them all gives the first entry, and an empty table leaves the value as it is.
void vusetz_(const float *value, const float *table, const int32_t *ntable) {
    float e = *value;
    if (*ntable == 1) {
        e = std::max(1.0f, std::floor(*value / table[0])) * table[0];
    } else if (*ntable > 1) {
        e = table[0];
        for (int32_t k = 0; k < *ntable; k++)
            if (table[k] <= *value) e = table[k];
    }
    spcexz_(&e);
}

void vutext_(const float *x, const float *y, const char *s, const int32_t *nchar, const float *dx, const float *adj,
             const int32_t *b, const int32_t *h, const int32_t *font, size_t s_len) {
    // A negative count hides the text and its shadow, but vudraw_ still moves down by the line's
    // height.
    if (*b < 0) return;
    float at = *x;
    // The shadow takes the first b + 1 positions and the text the next b + 1. With b at 1 the
    // shadow is drawn at x and x + dx, the text at x + 2 dx and x + 3 dx. The guard's block ends
    // before the text is drawn, so the text has the former colour.
    if (*h > 0) {
        bgrp_word_guard shadow(col, static_cast<float>(*h));
        for (int32_t k = 0; k <= *b; k++) {
            const float xk = at + static_cast<float>(k) * *dx;
            legnfz_(&xk, y, s, nchar, adj, font, s_len);
        }
        at += static_cast<float>(*b + 1) * *dx;
    }
    for (int32_t k = 0; k <= *b; k++) {
        const float xk = at + static_cast<float>(k) * *dx;
        legnfz_(&xk, y, s, nchar, adj, font, s_len);
    }
}

void vusymb_(const float *x, const float *y, const int32_t *b, const float *dx, const int32_t *type, int32_t *counter,
             const char *mark, const int32_t *h, const int32_t *font, size_t mark_len) {
    const float w = bgrp()[cxy], ch = bgrp()[cxy + 1], left = 0;
    switch (*type) {
    case 0: {
        const int32_t n = static_cast<int32_t>(strnlen(mark, mark_len));
        vutext_(x, y, mark, &n, dx, &left, b, h, font, mark_len);
        break;
    }
    case 1: {
        // Concentric circles fill the bullet: with w at 1 and dx at 0.15 the radii are 0.4, 0.25
        // and 0.1. The bold count, shadow and font have no effect on this mark.
        const float cx = *x + 0.5f * w;
        const int32_t one = 1;
        // dx is above 0 (vu refuses a line offset that is not), so the
        // radii shrink to 0.
        for (float r = 0.4f * w; r > 0 && *dx > 0; r -= *dx) crclsz_(&cx, y, &r, &one);
        break;
    }
    case 2:
        // One outline is drawn even when b is negative, unlike text, which is then hidden. The
        // fifth point repeats the first to close the diamond.
        for (int32_t k = 0; k <= std::max(*b, 0); k++) {
            const float s = static_cast<float>(k) * *dx;
            const float px[5] = {*x + 0.5f * w + s, *x + 0.1f * w + s, *x + 0.5f * w + s, *x + 0.9f * w + s,
                                 *x + 0.5f * w + s};
            const float py[5] = {*y + 0.3f * ch, *y, *y - 0.3f * ch, *y, *y + 0.3f * ch};
            const int32_t five = 5;
            linesz_(px, py, &five);
        }
        break;
    case 3: {
        // The counter is raised before use, so the 0 set by .NL makes the first item "1-". It
        // advances even when a negative b keeps the number from being drawn.
        const std::string number = std::to_string(++*counter) + "-";
        const int32_t n = static_cast<int32_t>(number.size());
        vutext_(x, y, number.c_str(), &n, dx, &left, b, h, font, number.size());
        break;
    }
    default:
        break;
    }
}

void vudraw_(const int32_t *text, const int32_t *n, const float *width, const float *height, const float *line,
             const int32_t *indent, const float *csize, const int32_t *ncsize, const int32_t *font) {
    float *w = bgrp();
    // Must be constructed before the margins are cleared below, because it saves the values it
    // will put back.
    layout_guard kept;
    std::fill(w + mai, w + mai + 4, 0.0f);
    inpltz_(width, height);
    const int32_t none = 0;
    gtfont_(&none);
    const int32_t start_font = *font ? gtfont_(font) : 0;
    // The indent is counted in characters, the same unit as the measured text lengths.
    const float step = static_cast<float>(*indent);

    // Measuring pass.
    float s = 1, T = 0, W = 0, I = 0;
    int32_t depth = 0, current = start_font;
    bool device_text = false, stroked_text = false;
    for (int32_t i = 0; i < *n; i++) {
        const char *l = char_address(text[i]);
        // A line that starts with a dot is never drawn as text: an unknown name matches none of
        // the tests and is skipped without a message in both passes.
        if (l[0] == '.') {
            const command_line c = fields_of(l);
            // Only commands that change sizes, heights, indents or fonts matter here. The others
            // add no room; .LI adds none because its mark shares the row of the next text line. A
            // number after .L or .S replaces the size, while none scales the current one.
            if (c.name == ".L") s = number_or(c, s * larger);
            else if (c.name == ".S") s = number_or(c, s * smaller);
            else if (c.name == ".SP") T += number_or(c, 1);
            else if (opens_list(c.name)) {
                // An .LE without an open list is ignored below, and the drawing pass does the
                // same; if the two differed, the text would be drawn at indents that were not
                // measured.
                if (depth >= max_depth) rtl_abort("Error: Lists in vu are nested more than 13 deep");
                depth++, I += step;
            } else if (c.name == ".LE" && depth > 0) depth--, I -= step;
            else if (c.name == ".F") current = c.has_arg ? font_named(c.arg) : start_font;
            continue;
        }
        // T adds up the page height in lines of size 1: ".L 2", a title, ".S 1", a line and ".SP"
        // give 2 + 1 + 1 = 4.
        T += s;
        (current ? stroked_text : device_text) = true;
        // Dividing by 18 puts the length in the unit of the indent, so both grow with s: a length
        // of 180 at indent 3 and size 2 needs (10 + 3) * 2 = 26.
        const float length = flengz_(l, &current, std::strlen(l));
        W = std::max(W, (length / 18 + I) * s);
    }

    // The character size that fits the page.
    const float cw = device_text ? w[cin] : 18, ch = device_text ? w[cin + 1] : 32;
    // A text without any lines leaves both at 0, which would divide by zero below and give an
    // empty coordinate range.
    T = std::max(T, 1.0f), W = std::max(W, 1.0f);
    // cs1 is the size at which T lines fill the height, cs2 the size at which W characters fill
    // the width. With height 5, T 20, width 6, W 30 and ch/cw 1.6 they are 0.25 and 0.32, and the
    // smaller one satisfies both.
    const float cs1 = *height / T;
    // When both kinds of text occur, the height to width ratio is capped at 32/18, the ratio used
    // for stroked text, so the size suits whichever kind is relatively wider.
    const float cs2 = device_text && stroked_text ? (*width / W) * std::min(ch / cw, 1.7777778f)
                                                  : ch * *width / (W * cw);
    const float size = std::min(cs1, cs2);
    spcsiz_(&size);
    // One unit up is a line of size 1 and one unit across a character of size 1, so the drawing
    // pass can use the measured numbers as coordinates.
    w[usr] = 0, w[usr + 1] = W, w[usr + 2] = 0, w[usr + 3] = T;
    zscalz_();

    // Drawing pass.
    gtfont_(&none);
    // Starts again from the initial font, since .F commands in the measuring pass may have changed
    // the current one.
    current = *font ? gtfont_(font) : 0;
    // Taken after the fitted size is set, so that .L and .S sizes are relative to it.
    const float base = w[cex_abs] / w[base_cex];
    commands_state &st = commands_st();
    std::vector<int32_t> types;  // the list type of each open level
    s = 1, I = 0;
    int32_t b = 0, h = 0, centre = 0;
    w[col] = 1;
    float y = T;
    // Converts the line offset from the unit of the width to user units: W 30, width 6 and an
    // offset of 0.015 give 0.075.
    const float dx = (W / *width) * *line;
    for (int32_t i = 0; i < *n; i++) {
        const char *l = char_address(text[i]);
        if (l[0] == '.') {
            const command_line c = fields_of(l);
            const std::string &name = c.name;
            if (name == ".L" || name == ".S") {
                // Only the drawn size goes through the csize table. Line spacing keeps using s, so
                // the rows still add up to the measured height.
                s = number_or(c, s * (name == ".L" ? larger : smaller));
                const float v = base * s;
                vusetz_(&v, csize, ncsize);
            } else if (name == ".SP") {
                y -= number_or(c, 1);
            } else if (name == ".CE") {
                // Counts text lines only; commands in between do not use it up.
                centre = count_or(c, 1);
            } else if (name == ".B") {
                b = count_or(c, 1);
            } else if (name == ".R") {
                b = 0;
            } else if (name == ".H") {
                // Without an argument the colour is 0, which turns the shadow off.
                h = count_or(c, 0);
            } else if (name == ".C") {
                w[col] = number_or(c, 1);
            } else if (opens_list(name)) {
                st.vu_list_type = name == ".GL" ? 0 : name == ".BL" ? 1 : name == ".DL" ? 2 : 3;
                if (name == ".GL") {
                    // A .GL without an argument leaves the mark empty, and .LI then passes a
                    // length of 0.
                    std::memset(st.vu_mark, 0, sizeof st.vu_mark);
                    std::strncpy(st.vu_mark, c.arg.c_str(), mark_room);
                }
                if (name == ".NL") st.vu_counter = 0;
                types.push_back(st.vu_list_type);
                I += step;
            } else if (name == ".LE") {
                if (types.empty()) continue;
                types.pop_back();
                I -= step;
                // Goes back to the enclosing list's type, so its later items get their own kind of
                // mark again.
                if (!types.empty()) st.vu_list_type = types.back();
            } else if (name == ".LI") {
                // The mark stands one indent to the left of the list's text. y is not moved, so
                // the next text line lands on the same row.
                const float x = I - step, at = y - s / 2;
                vusymb_(&x, &at, &b, &dx, &st.vu_list_type, &st.vu_counter, st.vu_mark, &h, &current,
                        strnlen(st.vu_mark, mark_room));
            } else if (name == ".F") {
                current = c.has_arg ? font_named(c.arg) : (*font ? gtfont_(font) : 0);
            }
            continue;
        }
        // Matches the measuring pass, where the indent is also multiplied by s.
        const float x0 = I * s;
        float x = x0, adj = 0;
        if (centre >= 1) {
            // Centres between the indent and the right edge, not on the whole page: W 30 and x0 6
            // give x = 18.
            x = x0 + (W - x0) / 2, adj = 0.5f;
            centre--;
        }
        // Text goes at the middle of its row: with T 4 and a first line of size 2 it is placed at
        // 3, and the next row starts at 2.
        const float at = y - s / 2;
        const int32_t len = static_cast<int32_t>(std::strlen(l));
        vutext_(&x, &at, l, &len, &dx, &adj, &b, &h, &current, std::strlen(l));
        y -= s;
    }

    kept.restore();
    // Set again after the margins and plot type are back, so the page's 0 to W and 0 to T remain
    // the user coordinates under the restored layout.
    w[usr] = 0, w[usr + 1] = W, w[usr + 2] = 0, w[usr + 3] = T;
    zscalz_();
}

}  // extern "C"

int32_t zvu_(const int32_t *code) {
    command_frame f;
    if (!f.open(code, commands_st().vu_name, {"text", "indent", "width", "height", "line", "csize", "font"})) return 3;
    int32_t text = f.find("text", lookup::partial);
    if (!text) return f.fail("missing argument text ");
    text = coerced(text, OLD_S_CHARACTER, false);
    const int32_t indent = first_integer(f, "indent", 3);
    const int32_t width = real_arg(f, "width"), height = real_arg(f, "height");
    const float line = first_real(f, "line", 0.015f);
    int32_t csize = real_arg(f, "csize");
    const int32_t font = f.find("font", lookup::partial);
    const char *font_name = font ? first_string_of(font) : nullptr;
    if (const int32_t bad = f.check_leftovers()) return bad;
    // Bullets are circles shrinking by the line offset: it must be above 0.
    if (!(line > 0)) return f.fail("line must be above 0");
    const float *w = bgrp();
    const int32_t device = static_cast<int32_t>(w[dev]);
    float wd, ht;
    if (width && entry_length(width) > 0) {
        const float given = real_values(width)[0];
        // A request is cut to 98 percent of the figure: 12 in a figure 10 wide becomes 9.8, with a
        // warning. Without a request the same figure gives 0.98 * 7 = 6.86. A NaN passes through
        // min unchanged and is refused further down.
        wd = std::min(given, 0.98f * w[fin]);
        if (given > wd) f.warn("Could not fit specified width");
    } else {
        wd = device == -512 ? w[fin] : 0.98f * std::min(w[fin], 7.0f);
    }
    if (height && entry_length(height) > 0) {
        const float given = real_values(height)[0];
        ht = std::min(given, 0.98f * w[fin + 1]);
        if (given > ht) f.warn("Could not fit specified height");
    } else {
        ht = device == -512 ? w[fin + 1] : 0.98f * std::min(w[fin + 1], 7.0f);
    }
    std::vector<float> steps;
    if (csize) {
        steps.assign(real_values(csize), real_values(csize) + entry_length(csize));
        // vusetz_ takes the last entry not above its value, so the sizes must ascend.
        std::sort(steps.begin(), steps.end());
    } else if ((device == 470 || device == 670) && !font) {
        steps.push_back(0.5f);
    }
    const int32_t nsteps = static_cast<int32_t>(steps.size());
    const int32_t n = entry_length(text), font_index = font_name ? old_s_string(font_name) : 0;
    // Written as a negated test so that NaN is refused too, and placed before beginz_ so that a
    // refusal starts no new figure.
    if (!(wd > 0) || !(ht > 0)) return f.fail("The region for the text is empty");
    beginz_();
    const float none = 0;
    vudraw_(item_address(item_address(text)[3]), &n, &wd, &ht, &line, &indent, steps.empty() ? &none : steps.data(),
            &nsteps, &font_index);
    return f.finish();
}
