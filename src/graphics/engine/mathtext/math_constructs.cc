// The structural constructs of mathematical annotation: sub- and
// superscripts, fractions, radicals, wide accents and accents, groups with
// fixed and sized delimiters, large operators, integrals and absolute
// values.  Each leaves the pen at its start plus its width, on the starting
// baseline, and the style as it found it.  An argument the call lacks is an
// empty box with the warning "invalid mathematical annotation".
#include <S_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/mathtext/math_layout.h"
#include "graphics/engine/mathtext/math_tables.h"

namespace math {

namespace {

// The style in force on entry, set back on every way out.
struct style_scope {
    int saved = state().math_style;
    ~style_scope() {
        // A construct that has already put the style back itself makes this a no-op, so set_style
        // runs here only for a real change.
        if (state().math_style != saved) set_style(saved);
    }
};

// The expansion word scaled for a scope.
struct expansion_scope {
    float saved;
    explicit expansion_scope(float factor) : saved(bgrp()[bgrp_word::cex_abs]) {
        // A box measured outside the scope would not match glyphs drawn inside it, so both belong
        // within its lifetime. The old word is kept and written back, not divided out, so no
        // rounding error builds up.
        bgrp()[bgrp_word::cex_abs] = saved * factor;
    }
    ~expansion_scope() { bgrp()[bgrp_word::cex_abs] = saved; }
};

struct font_scope {
    int saved;
    // The value that set_font returns is kept as the font to go back to.
    explicit font_scope(int f) : saved(set_font(f)) {}
    ~font_scope() { set_font(saved); }
};

// Lays the element out without drawing, so that a construct can work out shifts and centring
// before it places anything. A null element warns and counts as an empty box; the caller's style
// is back in force on return.
math_box measure_in(int style, s_object *e) {
    style_scope back;
    set_style(style);
    if (!e) {
        warn_invalid();
        return math_box{};
    }
    return layout_expression(e, false);
}

// The placing half of the pair with measure_in: the same style must be passed to both, or the
// shifts computed from the measured box will not fit what is drawn.
math_box raise_in(int style, s_object *e, double dx, double dy, bool draw) {
    style_scope back;
    set_style(style);
    return raise_element(e, dx, dy, draw);
}

// A line through the given offsets from a start point (inches, unrotated).
void line_from(double x0, double y0, int n, const double *dx, const double *dy) {
    // The pen is put back afterwards, so the line does not disturb the caller's position.
    const double px = state().pen_x, py = state().pen_y;
    set_pen(x0, y0);
    // n counts points, including the start, so dx and dy hold n - 1 steps, each relative to the
    // point before. The arrays limit n to 11, which render_widetilde uses in full.
    double zx[11] = {0}, zy[11] = {0};
    for (int i = 1; i < n; i++) zx[i] = dx[i - 1], zy[i] = dy[i - 1];
    rule(n, zx, zy);
    set_pen(px, py);
}

// Argument 0 of a call is its head, so this matches x[i] by the name of the function called.
bool is_subscript_call(s_object *e) { return e && e->mode == S_MODE_FUN_CALL && is_name(argument(e, 0), "["); }

}  // namespace

// Draws the base at once, then measures the subscript to find its drop v, and only then places it
// where the base left the pen.
math_box render_subscript(s_object *call, bool draw) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    math_box B = italic_correction(layout_argument(call, 1, draw), draw);
    double v = B.simple ? 0 : TeX(14) + B.depth;
    s_object *sub = argument(call, 2);
    const math_box S = measure_in(subscript_style(s), sub);
    // The drop is the largest of three demands. The last keeps the top of the subscript at or
    // below 0.8 of the x-height: with an x-height of 0.10 and a subscript height of 0.12, v is at
    // least 0.04, which puts the top at 0.08.
    v = std::max({v, TeX(11), S.height - 0.8 * x_height()});
    const math_box R = raise_in(subscript_style(s), sub, 0, -v, draw);
    B = join_boxes(B, R);
    set_style(s);
    if (draw) set_pen(p0x + B.width, p0y);
    return B;
}

// For x[i]^2 the base is itself a subscript call. It is taken apart here so that both scripts are
// attached to x and positioned against each other, instead of the superscript following the
// finished x[i].
math_box render_superscript(s_object *call, bool draw) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    s_object *base = argument(call, 1), *sup = argument(call, 2), *sub = nullptr;
    if (is_subscript_call(base)) {
        sub = argument(base, 2);
        if (!sub) warn_invalid();
        base = argument(base, 1);
    }
    math_box B = base ? layout_expression(base, draw) : (warn_invalid(), math_box{});
    // Read before B is replaced by its corrected box; a superscript set together with a subscript
    // is moved right by this extra amount.
    const double theta = B.italic;
    B = italic_correction(B, draw);
    const double w0 = B.width;
    double u = 0, v = 0;
    // Scripts on a composite base hang from its actual top and bottom. A simple base starts from
    // 0, so the minimum shifts below decide.
    if (!B.simple) {
        u = B.height - TeX(13);
        v = TeX(14) + B.depth;
    }
    // Style 7 is odd and so takes TeX(10) here, although render_fraction treats it as a display
    // style along with 8.
    const double p = s == 8 ? TeX(8) : (s % 2 == 1 ? TeX(10) : TeX(9));
    const math_box P = measure_in(superscript_style(s), sup);
    // The last term keeps the bottom of the superscript at least a quarter of the x-height above
    // the baseline.
    u = std::max({u, p, 0.25 * x_height() + P.depth});
    // The test looks at the call again because base no longer holds the subscript call once it has
    // been unwrapped.
    const bool with_sub = is_subscript_call(argument(call, 1));
    if (!with_sub) {
        B = join_boxes(B, raise_in(superscript_style(s), sup, 0, u, draw));
    } else {
        const math_box S = measure_in(subscript_style(s), sub);
        v = std::max(v, TeX(12));
        if ((u - P.depth) - (S.height - v) < 4 * rule_thickness()) {
            const double e = 0.8 * x_height() - (u - P.depth);
            if (e > 0) {
                u += e;
                v -= e;
            }
        }
        // Both scripts are offset from the start of the construct, not from the end of the base,
        // so the pen returns there before each one. For the same reason their boxes are overlaid
        // on B and not joined to it.
        if (draw) set_pen(p0x, p0y);
        const math_box Sr = raise_in(subscript_style(s), sub, w0, -v, draw);
        if (draw) set_pen(p0x, p0y);
        const math_box Pr = raise_in(superscript_style(s), sup, w0 + theta, u, draw);
        B = overlay_boxes(overlay_boxes(B, Sr), Pr);
    }
    if (draw) set_pen(p0x + B.width, p0y);
    set_style(s);
    return B;
}

// Measures both parts first, since centring and clearance depend on both sizes, then draws each
// from the same starting pen. Without the rule the spacing stays the same and only the line is
// left out.
math_box render_fraction(s_object *call, bool draw, bool with_rule) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    s_object *num = argument(call, 1), *den = argument(call, 2);
    const math_box N = italic_correction(measure_in(numerator_style(s), num), false);
    const math_box D = italic_correction(measure_in(denominator_style(s), den), false);
    const double W = std::max(N.width, D.width);
    // Only the narrower part is indented: widths 2 and 3 give nx = 0.5 and dx = 0. The wider part
    // keeps offset 0, so it sets the width of the overlay.
    double nx = 0, dx = 0;
    if (N.width <= D.width) nx = (D.width - N.width) / 2;
    else dx = (N.width - D.width) / 2;
    const double A = TeX(17), R = TeX(18);
    const bool display = s == 7 || s == 8;
    double u = display ? TeX(3) : TeX(4), v = display ? TeX(6) : TeX(7);
    const double phi = display ? 3 * R : R;
    // d1 is the space between the bottom of the numerator and the upper edge of the rule, which is
    // R thick and centred on height A.
    const double d1 = (u - N.depth) - (A + 0.5 * R);
    // A numerator that is too close ends up phi + R clear of the rule. In a text style with R = 1,
    // phi is 1; if d1 is 0.5, u grows by 1.5 and the space becomes 2.
    if (d1 < phi) u += (phi - d1) + R;
    const double d2 = (A + 0.5 * R) - (D.height - v);
    if (d2 < phi) v += (phi - d2) + R;
    if (draw) set_pen(p0x, p0y);
    const math_box Nr = raise_in(numerator_style(s), num, nx, u, draw);
    if (draw) set_pen(p0x, p0y);
    const math_box Dr = raise_in(denominator_style(s), den, dx, -v, draw);
    set_style(s);
    if (draw) {
        if (with_rule) {
            set_pen(p0x, p0y + A);
            const double mx[] = {0, W}, my[] = {0, 0};
            rule(2, mx, my);
        }
        set_pen(p0x + W, p0y);
    }
    return overlay_boxes(Nr, Dr);
}

// The radicand is measured first because the sign is drawn to its size. The sign, and the index if
// there is one, go down before the radicand, which is laid out last from the pen position after
// the sign.
math_box render_radical(s_object *call, bool draw) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    const double X = x_height(), r1 = 0.4 * X, r2 = 0.2 * X, r3 = narrow_space(), t = 0.6 * cap_height();
    s_object *radicand = argument(call, 1);
    const math_box B = italic_correction(measure_in(cramped_style(s), radicand), false);
    // top is the height of the bar, r1 above the radicand; h is the radicand's middle, where the
    // hook of the sign peaks.
    const double top = B.height + r1, h = 0.5 * (B.height - B.depth);
    double lead = t;
    math_box K;
    // The length counts the head, so more than 2 means that an index follows the radicand.
    if (call->length > 2) {
        s_object *index = argument(call, 2);
        const int is = superscript_style(superscript_style(s));
        const math_box I = measure_in(is, index);
        // The index ends 0.4 t before the radicand side of the sign, and lead widens only if it
        // needs the room. With t = 1, an index 0.3 wide leaves lead at 1 and ix = 0.3; one 1.0
        // wide gives lead = 1.4 and ix = 0.
        lead = std::max(lead, I.width + 0.4 * t);
        const double ix = lead - I.width - 0.4 * t;
        double iy = top - I.height;
        // The index is normally level with the bar at its top. If it would reach down too near the
        // hook, it is lifted until its bottom is r1 above h.
        if (iy - I.depth < h + r1) iy = h + I.depth + r1;
        if (draw) {
            set_pen(p0x + ix, p0y + iy);
            style_scope inner;
            set_style(is);
            if (index) layout_expression(index, true);
        }
        K = enlarge_box(I, iy, 0, ix);
    }
    if (draw) {
        set_pen(p0x + lead - t, p0y);
        // Steps, each from the point before: up to 0.8 h, on to the hook at h, down to the
        // radicand's depth, up to the bar, then along it. The first three widths add up to t, so
        // the upstroke ends at lead.
        const double dx[] = {0, 0.3 * t, 0.3 * t, 0.4 * t, r2 + B.width + r3};
        const double dy[] = {0.8 * h, 0.2 * h, -(h + B.depth), B.depth + B.height + r1, 0};
        rule(5, dx, dy);
        set_pen(p0x, p0y);
    }
    // The index shares the space of the sign, hence an overlay. When drawing, the gap also carries
    // the pen from the start to where the radicand begins.
    K = overlay_boxes(K, gap(lead + r2, draw));
    set_style(cramped_style(s));
    K = join_boxes(K, radicand ? layout_expression(radicand, draw) : (warn_invalid(), math_box{}));
    // The bar overhangs the radicand by r3, and the second r3 is blank space after it.
    K = join_boxes(K, gap(2 * r3, draw));
    set_style(s);
    return K;
}

math_box render_widetilde(s_object *call, bool draw) {
    const double p0x = state().pen_x, p0y = state().pen_y;
    const math_box B = layout_argument(call, 1, draw);
    const double W = B.width + B.italic, g = 0.2 * cap_height(), a = 0.15 * cap_height();
    if (draw) {
        const double y0 = p0y + B.height + g;
        double dx[10], dy[10], x = p0x, y = y0;
        // Nine samples cover one full sine period between 0.05 W and 0.95 W, lifted so that the
        // wave stays between y0 and y0 + a: i = 2 is at the top, i = 6 at the bottom. Each is
        // stored as a step from the previous point.
        for (int i = 0; i <= 8; i++) {
            const double nx = p0x + 0.05 * W + i * 0.9 * W / 8, ny = y0 + 0.5 * a * (std::sin(i * M_PI / 4) + 1);
            dx[i] = nx - x, dy[i] = ny - y;
            x = nx, y = ny;
        }
        dx[9] = p0x + W - x, dy[9] = y0 + a - y;
        line_from(p0x, y0, 11, dx, dy);
        set_pen(p0x + W, p0y);
    }
    // The width here takes in the italic overhang, and the pen was moved to match. render_widehat
    // also spans the overhang with its mark but advances by B.width alone.
    return make_box(B.height + g + a, B.depth, W);
}

math_box render_widehat(s_object *call, bool draw) {
    const double p0x = state().pen_x, p0y = state().pen_y;
    const math_box B = layout_argument(call, 1, draw);
    const double g = 0.2 * cap_height(), a = 0.3 * cap_height(), W = B.width + B.italic;
    if (draw) {
        // The peak is over the middle of W: one stroke up by a, then one down by a.
        const double dx[] = {W / 2, W / 2}, dy[] = {a, -a};
        line_from(p0x, p0y + B.height + g, 3, dx, dy);
        set_pen(p0x + B.width, p0y);
    }
    return enlarge_box(B, g + a, 0, 0);
}

math_box render_bar(s_object *call, bool draw) {
    const double p0x = state().pen_x, p0y = state().pen_y;
    const math_box B = layout_argument(call, 1, draw);
    const double g = 0.2 * cap_height();
    if (draw) {
        const double dx[] = {B.width}, dy[] = {0};
        // The bar keeps the length of the base and is shifted right by the italic amount, to sit
        // over the slanted top.
        line_from(p0x + B.italic, p0y + B.height + g, 2, dx, dy);
        set_pen(p0x + B.width, p0y);
    }
    return enlarge_box(B, g, 0, 0);
}

// The base is measured first because an accent wider than the base needs a gap on both sides
// before the base can be drawn. An unknown accent has code 0: it warns, and the base is still set,
// without a mark.
math_box render_accent(s_object *call, bool draw) {
    const int code = accent_code(argument(call, 0));
    if (call->length != 2 || code == 0) warn_once("invalid accent");
    const double p0x = state().pen_x, p0y = state().pen_y;
    s_object *base = argument(call, 1);
    const math_box B = base ? layout_expression(base, false) : (warn_invalid(), math_box{});
    const double it = B.italic;
    double aa = 0, ad = 0, aw = 0;
    if (code) char_metrics(code, S_UNITS_INCHES, &aa, &ad, &aw, state().math_device);
    // A base 0.10 wide with no italic under an accent 0.16 wide gives W = 0.16 and g = 0.03 on
    // each side.
    const double W = std::max(B.width + it, aw), g = (W - B.width) / 2;
    math_box K = gap(g, draw);
    K = join_boxes(K, base ? layout_expression(base, draw) : math_box{});
    K = join_boxes(K, gap(g, draw));
    if (draw) set_pen(p0x, p0y);
    // Adding ad puts the lowest point of the accent, not its baseline, a tenth of the capital
    // height above the base. The italic term shifts it along the slant.
    const double ax = (W - aw) / 2 + 0.9 * it, ay = K.height + ad + 0.1 * cap_height();
    if (draw && code) {
        set_pen(p0x + ax, p0y + ay);
        const char str[2] = {static_cast<char>(code), '\0'};
        string_run(str, true);
    }
    math_box r{std::max(K.height, aa + ay), std::max(K.depth, ad - ay), std::max(K.width, aw + ax), 0, 0};
    if (draw) set_pen(p0x + W, p0y);
    return r;
}

namespace {

// Code 2 is a pair of bars set side by side. Code 46 takes no space and draws nothing; the callers
// also pass it for a missing delimiter.
math_box fixed_delimiter(int code, bool draw) {
    expansion_scope big(1.25f);
    if (code == 2) return join_boxes(glyph(124, draw), glyph(124, draw));
    if (code == 46) return math_box{};
    return glyph(code, draw);
}

// Extension pieces of one delimiter, bounded: a device without metrics has
// pieces of no height.
constexpr int most_pieces = 1000;

// size is half the wanted extent, measured from the axis at height A, so the result reaches from A
// - size to A + size. The pieces are measured and drawn in the font set here, which is put back on
// the early returns too.
math_box sized_delimiter(int code, double size, bool draw) {
    font_scope f(8);
    const double A = TeX(17);
    if (code == 46) return math_box{};
    extensible pc;
    if (!extensible_pieces(code, pc)) {
        warn_once("group is incomplete");
        return math_box{};
    }
    auto piece = [](int c) {
        math_box b;
        char_metrics(c, S_UNITS_INCHES, &b.height, &b.depth, &b.width, state().math_device);
        b.simple = 1;
        return b;
    };
    const math_box T = piece(pc.top), E = piece(pc.extension), U = piece(pc.bottom);
    const bool brace = code == 123 || code == 125;
    // A minimum half-extent. With a top piece 10 tall, a brace spans at least 24, leaving room for
    // its middle piece, while other delimiters may shrink to 16, where the end pieces overlap.
    const double least = (brace ? 1.2 : 0.8) * (T.height + T.depth);
    if (least > size) size = least;
    const double t = size - T.height + A, b = size - U.depth - A, e = 0.5 * (E.height - E.depth);
    math_box K = overlay_boxes(raise_box(T, t), raise_box(U, -b));
    double m = 0;
    if (brace) {
        const math_box M = piece(pc.middle);
        // Lifts the middle piece so that its centre, not its baseline, lies on the axis.
        m = A - 0.5 * (M.height - M.depth);
        K = overlay_boxes(K, raise_box(M, m));
    }
    if (draw) {
        const double p0x = state().pen_x, p0y = state().pen_y;
        auto at = [&](int c, double dy) {
            set_pen(p0x, p0y + dy);
            glyph(c, true);
        };
        at(pc.top, t);
        if (brace) at(pc.middle, m);
        at(pc.bottom, -b);
        if (!brace) {
            // hi and lo are the inner edges of the end pieces; the extension pieces fill the
            // stretch between them.
            const double hi = A + size - (T.height + T.depth), lo = A - size + (U.height + U.depth);
            const double step = 0.99 * (E.height + E.depth);
            // A zero step would divide by zero below.
            if (step > 0) {
                const double count = std::ceil((hi - lo) / step);
                // The limit is applied before the conversion, since a huge count would not fit an
                // int. When the end pieces already meet, the count is zero or negative and the
                // loop does not run.
                const int n = count > most_pieces ? most_pieces : static_cast<int>(count);
                // Spreads the piece centres evenly; e turns a centre into a baseline. A stretch of
                // 25 with pieces 10 tall has a step of 9.9, so 3 pieces are set about 8.33 apart
                // and overlap.
                for (int i = 0; i < n; i++) at(pc.extension, lo + (i + 0.5) * (hi - lo) / n - e);
            }
        }
        set_pen(p0x + K.width, p0y);
    }
    return K;
}

s_object *delimiter_argument(s_object *call, int k) {
    s_object *a = argument(call, k);
    if (!a) warn_invalid();
    return a;
}

}  // namespace

// The length of 4 is the head, the left delimiter, the body and the right delimiter. A wrong count
// only warns, and the group is still set from the arguments found.
math_box render_group(s_object *call, bool draw) {
    if (call->length != 4) warn_once("invalid group specification");
    s_object *l = delimiter_argument(call, 1), *r = delimiter_argument(call, 3);
    math_box K = fixed_delimiter(l ? delimiter_code(l) : 46, draw);
    K = join_boxes(K, layout_argument(call, 2, draw));
    K = italic_correction(K, draw);
    return join_boxes(K, fixed_delimiter(r ? delimiter_code(r) : 46, draw));
}

math_box render_bgroup(s_object *call, bool draw) {
    if (call->length != 4) warn_once("invalid group specification");
    const double A = TeX(17), g = 0.2 * x_height();
    s_object *l = delimiter_argument(call, 1), *body = argument(call, 2), *r = delimiter_argument(call, 3);
    const math_box B = body ? layout_expression(body, false) : math_box{};
    // Takes the farther of the body's top and bottom from the axis, since the delimiters are
    // symmetric about it. With height 10, depth 2 and A = 3 the distances are 7 and 5, so the size
    // is 7 + g.
    const double size = std::max(B.height - A, B.depth + A) + g;
    const int lc = l ? delimiter_code(l) : 46, rc = r ? delimiter_code(r) : 46;
    math_box K = sized_delimiter(lc, size, draw);
    K = join_boxes(K, layout_argument(call, 2, draw));
    K = italic_correction(K, draw);
    return join_boxes(K, sized_delimiter(rc, size, draw));
}

namespace {

// The sign of a large operator: text operators in the plain font, glyphs
// enlarged and centred on the axis in display styles.
math_box operator_symbol(s_object *head, int code, bool draw) {
    if (code > text_operator_base) {
        font_scope f(1);
        return string_run(name_text(head), draw);
    }
    if (state().math_style > 6) {
        expansion_scope big(1.25f);
        const math_box g = glyph(code, false);
        // q is how far the glyph's centre lies above the axis. With height 10, depth 2 and the
        // axis at 3 the centre is at 4, so the glyph goes down by 1; the second move returns the
        // pen to the baseline.
        const double q = 0.5 * (g.height - g.depth) - TeX(17);
        if (draw) {
            move_up(-q);
            glyph(code, true);
            move_up(q);
        }
        return raise_box(g, -q);
    }
    return glyph(code, draw);
}

}  // namespace

// Arguments 2 and 3 are the limits and argument 1 is the body. The symbol and limits are measured
// first, then each is centred in the widest width W, and the body follows after a thin space.
math_box render_operator(s_object *call, bool draw) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    s_object *head = argument(call, 0);
    const int code = operator_code(head);
    const math_box O = operator_symbol(head, code, false);
    double W = O.width;
    s_object *lower = argument(call, 2), *upper = argument(call, 3);
    math_box L, H;
    double l = 0, h = 0;
    if (lower) {
        L = measure_in(subscript_style(s), lower);
        W = std::max(W, L.width);
        // The limit's top stays at least TeX(20) below the symbol and its baseline at least
        // TeX(22) below. If these were 1 and 4, a limit 2 high would get a space of 2 and a
        // baseline 4 down.
        l = O.depth + L.height + std::max(TeX(20), TeX(22) - L.height);
    }
    if (upper) {
        H = measure_in(superscript_style(s), upper);
        W = std::max(W, H.width);
        h = O.height + H.depth + std::max(TeX(19), TeX(21) - H.depth);
    }
    math_box K = gap((W - O.width) / 2, draw);
    K = join_boxes(K, operator_symbol(head, code, draw));
    if (draw) set_pen(p0x, p0y);
    if (lower) {
        K = overlay_boxes(K, raise_in(subscript_style(s), lower, (W - L.width) / 2, -l, draw));
        if (draw) set_pen(p0x, p0y);
    }
    if (upper) {
        K = overlay_boxes(K, raise_in(superscript_style(s), upper, (W - H.width) / 2, h, draw));
        if (draw) set_pen(p0x, p0y);
    }
    K = enlarge_box(K, TeX(23), TeX(23), 0);
    // The pen is back at the start here, so this crosses the whole stack whichever part was
    // widest.
    if (draw) move_across(W);
    K = join_boxes(K, gap(thin_space(), draw));
    return join_boxes(K, layout_argument(call, 1, draw));
}

math_box render_integral(s_object *call, bool draw) {
    style_scope back;
    const int s = state().math_style;
    const double p0x = state().pen_x, p0y = state().pen_y;
    math_box K;
    if (s <= 6) {
        K = glyph(242, draw);
    } else {
        const double A = TeX(17);
        const math_box tp = glyph(243, false), bt = glyph(245, false);
        // The factor 0.99 makes the two halves overlap slightly at the axis, so no seam shows
        // between them.
        const double ts = A + 0.99 * tp.depth, bs = A - 0.99 * bt.height;
        if (draw) {
            set_pen(p0x, p0y + ts);
            glyph(243, true);
            set_pen(p0x, p0y + bs);
            glyph(245, true);
        }
        K = overlay_boxes(raise_box(tp, ts), raise_box(bt, bs));
        if (draw) set_pen(p0x + std::max(tp.width, bt.width), p0y);
    }
    // Saved before the limits widen K, so that the upper limit is placed by the sign alone.
    const double w = K.width;
    if (draw) set_pen(p0x, p0y);
    if (s_object *lower = argument(call, 2)) {
        const math_box L = measure_in(subscript_style(s), lower);
        // Centres the lower limit vertically on the bottom of the sign; the upper one is centred
        // on the top of K in the same way.
        const double sh = 0.5 * (L.height - L.depth) + K.depth;
        K = overlay_boxes(K, raise_in(subscript_style(s), lower, thin_space() + 0.5 * w, -sh, draw));
        if (draw) set_pen(p0x, p0y);
    }
    if (s_object *upper = argument(call, 3)) {
        const math_box H = measure_in(superscript_style(s), upper);
        const double sh = K.height - 0.5 * (H.height - H.depth);
        K = overlay_boxes(K, raise_in(superscript_style(s), upper, thin_space() + w, sh, draw));
        if (draw) set_pen(p0x, p0y);
    }
    if (draw) move_across(K.width);
    if (s_object *f = argument(call, 1)) K = join_boxes(K, layout_expression(f, draw));
    return K;
}

// The body is measured first because the left bar, drawn before it, needs its height and depth.
math_box render_abs(s_object *call, bool draw) {
    s_object *arg = argument(call, 1);
    const math_box B = arg ? layout_expression(arg, false) : (warn_invalid(), math_box{});
    const double h = B.height, d = B.depth, n = narrow_space();
    // A bar adds no width and leaves the pen where it was; the spacing comes from the four gaps of
    // n, one on each side of each bar.
    auto bar = [&] {
        if (!draw) return;
        const double px = state().pen_x, py = state().pen_y;
        const double dx[] = {0}, dy[] = {h + d};
        line_from(px, py - d, 2, dx, dy);
        set_pen(px, py);
    };
    math_box K = gap(n, draw);
    bar();
    K = join_boxes(K, gap(n, draw));
    K = join_boxes(K, arg ? layout_expression(arg, draw) : math_box{});
    K = italic_correction(K, draw);
    K = join_boxes(K, gap(n, draw));
    bar();
    return join_boxes(K, gap(n, draw));
}

}  // namespace math
