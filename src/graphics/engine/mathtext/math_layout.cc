// The core of the annotation typesetter: box operations, styles and their
// expansions, fonts, the measures and font parameters, the pen, the drawing
// primitives (glyphs, big glyphs, string runs, gaps, rules) and the
// dispatch of layout_expression and layout_call.  Renderers of the
// constructs are in math_constructs.cc and math_leaves.cc.
#include "graphics/engine/mathtext/math_layout.h"

#include <S_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/graphics_state.h"
#include "graphics/engine/mathtext/math_tables.h"

namespace math {

// Typesets an annotation by turning each sub-expression into a box and, when draw is true, also
// drawing it at a shared pen. layout_expression picks a renderer by node mode and hands calls to
// layout_call, which picks one by the head's name; layout_argument leads back into
// layout_expression, so the layout is recursive. The pen, reference point, rotation and style live
// in state(), while the font and expansion are words of bgrp() that are changed around measuring
// and drawing and then put back. The device, reference point, rotation and base expansion must be
// set before drawing starts. A renderer that draws must move the pen by the width it reports, or
// later boxes land in the wrong place.
layout_state &state() { return graphics_st().math; }

// ---- boxes ----

math_box join_boxes(const math_box &a, const math_box &b) {
    // Not symmetric: italic and simple come from the right-hand box alone, so a correction still
    // owed by a is dropped unless italic_correction was applied to a first.
    return math_box{std::max(a.height, b.height), std::max(a.depth, b.depth), a.width + b.width, b.italic, b.simple};
}
math_box overlay_boxes(const math_box &a, const math_box &b) {
    // Both boxes share one origin, so the width is the larger one, not the sum; the result owes no
    // italic correction.
    return math_box{std::max(a.height, b.height), std::max(a.depth, b.depth), std::max(a.width, b.width), 0, 0};
}
math_box raise_box(math_box b, double s) {
    // Height plus depth stays constant. Height 0.10 and depth 0.02 raised by 0.05 give 0.15 and
    // -0.03; a negative depth means the bottom lies above the baseline.
    b.height += s;
    b.depth -= s;
    return b;
}
math_box enlarge_box(math_box b, double dh, double dd, double dw) {
    b.height += dh;
    b.depth += dd;
    b.width += dw;
    return b;
}

// ---- styles and fonts ----

namespace {
// Codes 5 to 8 are full size, 3 and 4 are 0.7 and 1 and 2 are 0.5, so an odd code and the even
// code above it share one size.
double style_factor(int s) { return s >= 5 ? 1.0 : s >= 3 ? 0.7 : 0.5; }
}  // namespace

void set_style(int code) {
    layout_state &st = state();
    if (code < 1 || code > 8) {
        warn_once("invalid math style encountered");
    } else {
        // Computed from base_expansion, not from the current word, so nested styles do not
        // compound: style 4 set inside style 4 is still 0.7 of the base.
        bgrp()[bgrp_word::cex_abs] = static_cast<float>(style_factor(code) * st.base_expansion);
    }
    st.math_style = code;
}

// Goes one size down and keeps the parity, so cramped stays cramped: 8 gives 4, 7 gives 3, 4 gives
// 2. Styles 1 and 2 stay as they are, being the smallest.
int superscript_style(int s) {
    static constexpr int to[] = {1, 2, 1, 2, 3, 4, 3, 4};
    return s >= 1 && s <= 8 ? to[s - 1] : s;
}
// Same sizes as superscript_style, but the result is cramped whatever s was: 8 and 7 give 3, 4
// gives 1.
int subscript_style(int s) {
    static constexpr int to[] = {1, 1, 1, 1, 3, 3, 3, 3};
    return s >= 1 && s <= 8 ? to[s - 1] : s;
}
// Styles 8 and 7 move to 6 and 5, which keeps full size; from 6 down a numerator shrinks like a
// superscript, so 6 gives 4.
int numerator_style(int s) { return s == 8 ? 6 : s == 7 ? 5 : superscript_style(s); }
// The cramped counterpart of numerator_style: 8 and 7 give 5, still full size, and 6 gives 3.
int denominator_style(int s) { return s >= 7 ? 5 : subscript_style(s); }
// Lowers an even code by one and leaves odd codes alone, so the size never changes: 8 gives 7, 7
// stays 7.
int cramped_style(int s) {
    static constexpr int to[] = {1, 1, 3, 3, 5, 5, 7, 7};
    return s >= 1 && s <= 8 ? to[s - 1] : s;
}

// The caller keeps the returned font and passes it back to set_font when done; nothing here
// restores it.
int set_font(int f) {
    float &w = bgrp()[bgrp_word::font];
    const int previous = static_cast<int>(w);
    w = static_cast<float>(f);
    return previous;
}
int current_font() { return bgrp_int(bgrp_word::font); }

// ---- measures ----

namespace {
struct metrics {
    double ascent, descent, width;
};
metrics char_box(int c) {
    metrics m;
    // Measures on math_device in inches, so that device must be set even for a pass that draws
    // nothing.
    char_metrics(c, S_UNITS_INCHES, &m.ascent, &m.descent, &m.width, state().math_device);
    return m;
}
}  // namespace

// This and the measures below that call char_box are taken afresh on each call, so a value saved
// before a change of font or style is not updated by it.
double x_height() { return char_box('x').ascent; }
double cap_height() { return char_box('X').ascent; }
double axis_height() { return 0.5 * char_box('+').ascent; }
double quad() { return char_box('M').width; }
// A fixed length in inches: unlike its neighbours it does not depend on the font or the style.
double rule_thickness() { return 0.015; }
// The spaces are 3, 4, 5 and 1 eighteenths of a quad: for a quad of 0.18 inch, thin is 0.03,
// medium 0.04, thick 0.05 and narrow 0.01.
double thin_space() { return quad() / 6; }
double medium_space() { return quad() * 4 / 18; }
double thick_space() { return quad() * 5 / 18; }
double narrow_space() { return quad() / 18; }

double TeX(int which) {
    // Every measure is taken before the switch, whichever parameter is asked for, so one call
    // costs six character measurements. Callers needing a parameter repeatedly can keep it while
    // font and style stand still.
    const double XH = x_height(), CH = cap_height(), AX = axis_height(), RT = rule_thickness();
    const double DG = char_box('0').ascent, DS = char_box('g').descent, Q = quad();
    switch (which) {
    case 0:
    case 1: return XH;
    case 2: return Q;
    case 3: return AX + 3.51 * RT + 0.15 * CH + 0.7 * DS;
    case 4: return AX + 1.51 * RT + 0.08333333 * CH;
    case 5: return AX + 1.51 * RT + 0.1333333 * CH;
    case 6: return -AX + 3.51 * RT + 0.7 * DG + 0.344444 * CH;
    case 7: return -AX + 1.51 * RT + 0.7 * DG + 0.08333333 * CH;
    case 8: return 0.95 * XH;
    case 9: return 0.825 * XH;
    case 10: return 0.7 * XH;
    case 11: return 0.35 * XH;
    case 12: return 0.45 * CH;
    case 13: return 0.3861111 * CH;
    case 14: return 0.05 * CH;
    case 15: return 2.39 * CH;
    case 16: return 1.01 * CH;
    case 17: return AX;
    case 18: return RT;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23: return 0.15 * CH;
    // An unknown number yields 0 after a warning, so the layout goes on with no shift.
    default: warn_once("invalid `which' in TeX()!"); return 0;
    }
}

// ---- pen ----

void move_across(double dx) { state().pen_x += dx; }
void move_up(double dy) { state().pen_y += dy; }
void set_pen(double x, double y) {
    state().pen_x = x;
    state().pen_y = y;
}
void drawing_point(double &x, double &y) {
    const layout_state &st = state();
    // The offset from the reference point is rotated, not the pen itself, which stays in the
    // unrotated frame. At 90 degrees a pen 2 inches right of the reference gives a point 2 inches
    // above it.
    const double px = st.pen_x - st.ref_x, py = st.pen_y - st.ref_y;
    x = st.ref_x + px * st.cos_a - py * st.sin_a;
    y = st.ref_y + px * st.sin_a + py * st.cos_a;
}

// ---- primitives ----

namespace {
void draw_text(const char *text) {
    double x, y;
    drawing_point(x, y);
    // text_angle turns the characters while cos_a and sin_a turn their origins, so the three must
    // describe the same rotation. The pen is not advanced here; callers do that.
    GText(x, y, text, 0, 0, state().text_angle, state().math_device);
}
}  // namespace

math_box glyph(int code, bool draw) {
    // The switch to font 8 comes before measuring so that the metrics and the drawn character use
    // the same font; the caller's font returns before the box does.
    const int previous = set_font(8);
    const metrics m = char_box(code);
    math_box b{m.ascent, m.descent, m.width, 0, 1};
    if (draw) {
        const char s[2] = {static_cast<char>(code), '\0'};
        draw_text(s);
        move_across(b.width);
    }
    set_font(previous);
    return b;
}

math_box big_glyph(int code, bool draw) {
    float &w17 = bgrp()[bgrp_word::cex_abs];
    const float saved = w17;
    // Enlarges relative to the current style, so a big glyph in a script is 1.25 times the script
    // size. The saved value is written back, leaving the style's expansion exact.
    w17 = saved * 1.25f;
    math_box b = glyph(code, draw);
    w17 = saved;
    return b;
}

math_box string_run(const char *text, bool draw) {
    math_box b;
    b.simple = 1;
    // Null and empty text give a zero-sized box that still counts as simple, and nothing is drawn.
    if (!text || !*text) return b;
    double last_height = 0;
    for (const char *p = text; *p; p++) {
        // The cast keeps bytes above 127 from turning into negative character codes where char is
        // signed.
        const metrics m = char_box(static_cast<unsigned char>(*p));
        b = join_boxes(b, math_box{m.ascent, m.descent, m.width, 0, 0});
        last_height = m.ascent;
    }
    if (draw) {
        draw_text(text);
        move_across(b.width);
    }
    const int f = current_font();
    // Only the last character matters, since it is the one an upright neighbour would touch. In
    // fonts 3 and 4 a last character 0.10 high owes 0.015.
    b.italic = f == 3 || f == 4 ? 0.15 * last_height : 0;
    // Set again because join_boxes took the 0 of the last character's box.
    b.simple = 1;
    return b;
}

math_box italic_correction(math_box b, bool draw) {
    if (b.italic > 0) {
        if (draw) move_across(b.italic);
        b.width += b.italic;
        // Cleared so the correction cannot be paid twice. Width 0.50 owing 0.015 becomes 0.515
        // owing nothing; the pen moves by the same amount, so call this right after the box is
        // drawn.
        b.italic = 0;
    }
    return b;
}

math_box gap(double w, bool draw) {
    if (draw) move_across(w);
    // The box owes no italic, so joining a gap after a slanted box discards any correction not yet
    // paid.
    return make_box(0, 0, w);
}

void rule(int n, const double *dx, const double *dy) {
    double xs[11], ys[11];
    const layout_state &st = state();
    // Copied before the loop because st refers to the live state, whose pen the loop moves.
    const double px = st.pen_x, py = st.pen_y;
    double x = px, y = py;
    // Offsets accumulate and the first pair is applied before the first point, so {0, 0} there
    // starts the line at the pen. At most 11 points are used, the size of the arrays.
    for (int i = 0; i < n && i < 11; i++) {
        x += dx[i];
        y += dy[i];
        set_pen(x, y);
        drawing_point(xs[i], ys[i]);
    }
    // The pen was moved only so that drawing_point could rotate each vertex; the caller finds it
    // where it was and must advance it itself.
    set_pen(px, py);
    GPolyline(std::min(n, 11), xs, ys, S_UNITS_INCHES, st.math_device);
}

void warn_once(const char *message) {
    std::vector<std::string> &w = state().warned;
    // Messages are compared by text, so the measuring and drawing passes over one expression give
    // a single warning.
    for (const std::string &m : w)
        if (m == message) return;
    w.emplace_back(message);
    s_warning(S_evaluator, "%s", message);
}

void warn_invalid() { warn_once("invalid mathematical annotation"); }

// ---- arguments ----

s_object *argument(s_object *call, int k) {
    // Element 0 is the head, so the first argument is k = 1. An element present but marked missing
    // counts as absent too.
    if (!call || k < 0 || call->length <= k || !call->value.tree) return nullptr;
    s_object *a = call->value.tree[k];
    return a && a->mode != S_MODE_MISSING ? a : nullptr;
}

math_box layout_argument(s_object *call, int k, bool draw) {
    s_object *a = argument(call, k);
    if (!a) {
        warn_invalid();
        return math_box{};
    }
    return layout_expression(a, draw);
}

math_box raise_element(s_object *e, double dx, double dy, bool draw) {
    const double px = state().pen_x, py = state().pen_y;
    // The offset applies only to this element: the pen goes back afterwards, and the caller
    // advances it. The box is measured from the original pen, so width 0.20 with dx 0.05 is
    // reported as 0.25.
    if (draw) set_pen(px + dx, py + dy);
    math_box b = e ? layout_expression(e, draw) : math_box{};
    if (!e) warn_invalid();
    b.width += dx;
    b.height += dy;
    b.depth -= dy;
    set_pen(px, py);
    return b;
}

const char *name_text(s_object *e) {
    // Points into the node's own text, not a copy, and is null for a node that is not a name.
    return e && e->mode == S_MODE_NAME && e->value.Char ? e->value.Char : nullptr;
}
bool is_name(s_object *e, const char *text) {
    const char *n = name_text(e);
    return n && std::strcmp(n, text) == 0;
}

// ---- dispatch ----

namespace {

// Deeper nesting than this is refused: the layout recurses once per level.
constexpr int deepest = 1000;

struct depth_count {
    depth_count() {
        if (++state().depth > deepest) {
            // Reset before the error is raised, because the destructor does not run for an object
            // whose constructor did not finish. Level 1000 is accepted and level 1001 refused.
            state().depth = 0;
            s_error(S_evaluator, "expression nested too deeply for mathematical annotation (over %d levels)",
                    deepest);
        }
    }
    ~depth_count() {
        // After that reset, outer guards may still unwind; the test keeps the count from going
        // below zero.
        if (state().depth > 0) state().depth--;
    }
};

bool one_of(const char *n, std::initializer_list<const char *> names) {
    for (const char *m : names)
        if (std::strcmp(n, m) == 0) return true;
    return false;
}

}  // namespace

math_box layout_expression(s_object *e, bool draw) {
    evaluator_record *ev = S_evaluator;
    if (!e) return math_box{};
    // Must be a named object: it lives until the chosen renderer has returned, so depth counts the
    // levels really open.
    depth_count guard;
    switch (e->mode) {
    case S_MODE_FUN_CALL: return layout_call(e, draw);
    case TOK_LPAREN: return render_paren_node(e, draw);
    case TOK_LBRACE: return render_brace_node(e, draw);
    case TOK_DOTS_CALL: return e->length > 0 ? layout_expression(e->value.tree[0], draw) : math_box{};
    case S_MODE_NAME: {
        const char *n = name_text(e);
        // Tested before render_name, which would otherwise set these words as ordinary names.
        if (n && one_of(n, {"cdots", "...", "ldots"})) return render_dots(e, draw);
        return render_name(e, draw);
    }
    case S_MODE_INT:
    case S_MODE_REAL:
    case S_MODE_DOUBLE:
    case S_MODE_COMPLEX: return render_number(e, draw, ev);
    case S_MODE_CHAR: return render_string(e, draw);
    // Other modes, lists included, give an empty box without a warning, so a caller that wants a
    // list shown must handle it itself.
    default: return math_box{};
    }
}

math_box layout_call(s_object *call, bool draw) {
    s_object *head = argument(call, 0);
    const char *n = name_text(head);
    // A head that is not a name, such as another call, can only be shown in function notation.
    if (!n) return render_function(call, draw);
    if (std::strcmp(n, "~") == 0) return render_space(call, draw);
    // The first match wins, so the order of these tests decides for a name that also stands in one
    // of the code tables.
    if (binary_operator_code(head)) return render_binary(call, draw);
    if (std::strcmp(n, "^") == 0) return render_superscript(call, draw);
    if (std::strcmp(n, "[") == 0) return render_subscript(call, draw);
    if (std::strcmp(n, "widetilde") == 0) return render_widetilde(call, draw);
    if (std::strcmp(n, "widehat") == 0) return render_widehat(call, draw);
    if (std::strcmp(n, "bar") == 0) return render_bar(call, draw);
    if (accent_code(head)) return render_accent(call, draw);
    if (one_of(n, {"over", "frac"})) return render_fraction(call, draw, true);
    if (std::strcmp(n, "atop") == 0) return render_fraction(call, draw, false);
    if (std::strcmp(n, "(") == 0) return render_paren_call(call, draw);
    if (std::strcmp(n, "bgroup") == 0) return render_bgroup(call, draw);
    if (std::strcmp(n, "group") == 0) return render_group(call, draw);
    if (std::strcmp(n, "integral") == 0) return render_integral(call, draw);
    if (operator_code(head)) return render_operator(call, draw);
    if (one_of(n, {"root", "sqrt"})) return render_radical(call, draw);
    if (std::strcmp(n, "abs") == 0) return render_abs(call, draw);
    if (std::strcmp(n, "{") == 0) return render_brace_call(call, draw);
    if (relation_code(head)) return render_relation(call, draw);
    // The last argument is the font word: 1 plain, 2 bold, 3 italic, 4 bold italic. Fonts 3 and 4
    // are the ones string_run treats as slanted.
    if (std::strcmp(n, "bold") == 0) return render_face(call, draw, 2);
    if (one_of(n, {"italic", "math"})) return render_face(call, draw, 3);
    if (std::strcmp(n, "plain") == 0) return render_face(call, draw, 1);
    if (one_of(n, {"bolditalic", "boldmath"})) return render_face(call, draw, 4);
    // The named styles are the even, uncramped codes 8, 6, 4 and 2.
    if (std::strcmp(n, "displaystyle") == 0) return render_style(call, draw, 8);
    if (std::strcmp(n, "textstyle") == 0) return render_style(call, draw, 6);
    if (std::strcmp(n, "scriptstyle") == 0) return render_style(call, draw, 4);
    if (std::strcmp(n, "scriptscriptstyle") == 0) return render_style(call, draw, 2);
    if (std::strcmp(n, "phantom") == 0) return render_phantom(call, draw, false);
    if (std::strcmp(n, "vphantom") == 0) return render_phantom(call, draw, true);
    if (std::strcmp(n, "paste") == 0) return render_paste(call, draw);
    if (std::strcmp(n, "list") == 0) return render_list(call, draw);
    // An unrecognized name is not an error: f(x) is shown as written.
    return render_function(call, draw);
}

}  // namespace math
