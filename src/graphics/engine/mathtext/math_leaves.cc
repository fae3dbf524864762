// The leaves and flat constructs of mathematical annotation: names as
// Symbol glyphs or as text with the digit rule, numbers, strings, dots,
// spaces, binary operators and relations with their spacing by style,
// function-call notation, parentheses and braces, comma lists, paste, font
// faces, styles and phantoms.
#include <S_graphics.h>

#include <string>

#include "core/core.h"
#include "graphics/engine/mathtext/math_layout.h"
#include "graphics/engine/mathtext/math_tables.h"

namespace math {

namespace {

// Renders the leaves and the one-line constructs by joining boxes from left to right, in the order
// in which the pen moves. Each renderer measures and draws in one pass, so a gap or correction
// added to the box must also move the pen. Operands go back through layout_argument or
// layout_expression, which may call these renderers again. Font and style are shared state, so the
// functions that change them restore them before returning.
constexpr double italic_factor = 0.15;

// A name's text character by character: digits in the plain font, the rest
// in the font in force when the name began.
math_box name_with_digits(const char *text, bool draw) {
    // Remembered because set_font changes a shared word: letters return to this font after a
    // digit, and the caller gets it back at the end.
    const int font0 = current_font();
    int f = font0;
    math_box b;
    double owed = 0;
    for (const char *p = text; *p; p++) {
        const bool digit = *p >= '0' && *p <= '9';
        const int want = digit ? 1 : font0;
        // set_font returns the previous font, so the comma expression is what stores the new one
        // in f. In font 3, "x12y" switches twice: to 1 at the first digit and back to 3 at y.
        if (want != f) f = (set_font(want), want);
        math_box c;
        // Has to follow the font switch, since the character is measured in the font it will be
        // drawn in.
        char_metrics(static_cast<unsigned char>(*p), S_UNITS_INCHES, &c.height, &c.depth, &c.width,
                     state().math_device);
        c.italic = f == 3 || f == 4 ? italic_factor * c.height : 0;
        if (draw) {
            // The previous character's correction is paid before this one is placed. Unlike
            // string_run, which owes only for the last character, this leaves room after each
            // slanted character.
            move_across(owed);
            const char s[2] = {*p, '\0'};
            double x, y;
            drawing_point(x, y);
            GText(x, y, s, 0, 0, state().text_angle, state().math_device);
            move_across(c.width);
        }
        // Matches the pen movement above, so the measured and drawn widths agree. After a slanted
        // letter 0.10 high, 0.015 is added before the next character.
        b.width += owed;
        b = join_boxes(b, c);
        owed = c.italic;
    }
    set_font(font0);
    b.simple = 1;
    // The last character's correction is not in the width; the caller pays it through
    // italic_correction if something follows.
    b.italic = owed;
    return b;
}

// A name as its glyph when the Symbol encoding draws it so, else as text.
math_box symbol_or_text(s_object *e, bool draw, bool digit_rule) {
    const int code = symbol_code(e);
    if (glyph_drawn(code)) return glyph(code, draw);
    const char *n = name_text(e);
    // name_with_digits reads its text at once, so a null name becomes an empty string; string_run
    // accepts null itself.
    return digit_rule ? name_with_digits(n ? n : "", draw) : string_run(n, draw);
}


}  // namespace

math_box render_name(s_object *e, bool draw) { return symbol_or_text(e, draw, true); }

math_box render_number(s_object *e, bool draw, evaluator_record *ev) {
    if (e->length < 1) return math_box{};
    // Numbers are set in font 1 whatever face surrounds them, so they owe no italic correction.
    const int previous = set_font(1);
    struct back {
        int f;
        // Runs after string_run has built the box, so measuring and drawing both happen in font 1.
        ~back() { set_font(f); }
    } restore{previous};
    return string_run(string_value(e, ev), draw);
}

math_box render_string(s_object *e, bool draw) {
    if (e->length < 1 || !e->value.String[0]) return math_box{};
    // The whole string stays in the current font: no digit rule and no look-up as a symbol.
    return string_run(e->value.String[0], draw);
}

math_box render_dots(s_object *e, bool draw) {
    if (is_name(e, "ldots")) return glyph(188, draw);
    // Measured first because the shift depends on the glyph's height, and the shift must be known
    // before drawing.
    const math_box g = glyph(188, false);
    // Centres the dots on the axis: with the axis at 0.04 and a glyph 0.02 high, the shift is
    // 0.03.
    const double s = axis_height() - 0.5 * g.height;
    if (draw) {
        move_up(s);
        glyph(188, true);
        // Undoes only the vertical move; the advance made by glyph stays.
        move_up(-s);
    }
    return raise_box(g, s);
}

math_box render_space(s_object *call, bool draw) {
    // The length counts the head, so 2 is the unary form, with the space before its operand, and 3
    // has the space between two operands.
    if (call->length == 2) {
        math_box b = glyph(32, draw);
        return join_boxes(b, layout_argument(call, 1, draw));
    }
    if (call->length == 3) {
        math_box b = layout_argument(call, 1, draw);
        b = join_boxes(b, glyph(32, draw));
        return join_boxes(b, layout_argument(call, 2, draw));
    }
    warn_invalid();
    return math_box{};
}

namespace {

// The slash of "/": a rising line as tall as a capital plus half the axis.
math_box slash(bool draw) {
    const double X = x_height(), A = axis_height(), C = cap_height();
    // The line fills the width X as margins of a quarter on both sides and a run of half: for X =
    // 0.08 that is 0.02, 0.04 and 0.02.
    math_box b = make_box(C + 0.5 * A, 0.5 * A, X);
    if (draw) {
        move_across(0.25 * X);
        const double px = state().pen_x, py = state().pen_y;
        // Starts at the bottom of the box. rule returns the pen to this lowered point, so the
        // later set_pen must bring it back to the baseline.
        set_pen(px, py - b.depth);
        const double dx[] = {0, 0.5 * X}, dy[] = {0, b.depth + b.height};
        rule(2, dx, dy);
        set_pen(px + 0.5 * X, py);
        move_across(0.25 * X);
    }
    return b;
}

}  // namespace

math_box render_binary(s_object *call, bool draw) {
    s_object *head = argument(call, 0);
    const int code = binary_operator_code(head);
    if (call->length == 3) {
        // The left operand's correction is paid here, since join_boxes would drop it once the
        // operator is joined.
        math_box a = italic_correction(layout_argument(call, 1, draw), draw);
        // Code 42 draws no sign: the operands stand side by side without a gap.
        if (code == 42) return join_boxes(a, layout_argument(call, 2, draw));
        if (code == 47) {
            a = join_boxes(a, gap(0, draw));
            a = join_boxes(a, slash(draw));
            a = join_boxes(a, gap(0, draw));
            return join_boxes(a, layout_argument(call, 2, draw));
        }
        // Space surrounds the operator only in the full-size styles 5 to 8; in scripts it closes
        // up.
        const double g = state().math_style >= 5 ? medium_space() : 0;
        a = join_boxes(a, gap(g, draw));
        a = join_boxes(a, glyph(code, draw));
        a = join_boxes(a, gap(g, draw));
        return join_boxes(a, layout_argument(call, 2, draw));
    }
    if (call->length == 2) {
        // The unary form has a thin space after the sign and none before it.
        const double g = state().math_style >= 5 ? thin_space() : 0;
        math_box a = glyph(code, draw);
        a = join_boxes(a, gap(g, draw));
        return join_boxes(a, layout_argument(call, 1, draw));
    }
    warn_invalid();
    return math_box{};
}

math_box render_relation(s_object *call, bool draw) {
    if (call->length != 3) {
        warn_invalid();
        return math_box{};
    }
    const int code = relation_code(argument(call, 0));
    // Wider than around a binary operator, so that a + b == c groups around the relation; it too
    // vanishes in styles below 5.
    const double g = state().math_style >= 5 ? thick_space() : 0;
    math_box a = italic_correction(layout_argument(call, 1, draw), draw);
    a = join_boxes(a, gap(g, draw));
    a = join_boxes(a, glyph(code, draw));
    a = join_boxes(a, gap(g, draw));
    return join_boxes(a, layout_argument(call, 2, draw));
}

math_box comma_list(s_object *e, int from, bool draw) {
    // The small gap after dots is 0.4 of a sixth of a quad, or one fifteenth of a quad.
    const double s = 0.4 * thin_space();
    math_box b;
    // from is 0 for a list node and 1 for a call, whose element 0 is the head.
    for (int i = from; i < e->length; i++) {
        if (i > from) {
            b = join_boxes(b, glyph(44, draw));
            b = join_boxes(b, glyph(32, draw));
        }
        s_object *x = e->value.tree[i];
        // Handled here because layout_expression would centre "..." on the axis; between commas
        // the dots stay on the baseline.
        if (is_name(x, "...")) {
            b = join_boxes(b, glyph(188, draw));
            b = join_boxes(b, gap(s, draw));
        } else {
            b = join_boxes(b, layout_expression(x, draw));
        }
    }
    return b;
}

namespace {

// Head, an opening parenthesis unless the head is "(" itself, the first
// argument, and an enlarged closing parenthesis; further arguments are not
// shown.  A list argument is shown as its elements separated by commas.
math_box call_notation(s_object *call, bool draw) {
    s_object *head = argument(call, 0);
    math_box b;
    // The digit rule is off for a head, so a name such as log10 keeps one font throughout.
    if (head && head->mode == S_MODE_NAME) b = symbol_or_text(head, draw, false);
    else if (head) b = layout_expression(head, draw);
    b = italic_correction(b, draw);
    // A head that is "(" has already been drawn as the opening parenthesis; a second would double
    // it.
    if (!is_name(head, "(")) b = join_boxes(b, big_glyph(40, draw));
    // Without an argument the parentheses stay empty and no warning is given, as for f().
    if (s_object *a = argument(call, 1)) {
        // A list has to go to comma_list directly: layout_expression returns an empty box for that
        // mode.
        if (a->mode == S_MODE_LIST) b = join_boxes(b, comma_list(a, 0, draw));
        else b = join_boxes(b, layout_expression(a, draw));
    }
    b = italic_correction(b, draw);
    return join_boxes(b, big_glyph(41, draw));
}

}  // namespace

math_box render_function(s_object *call, bool draw) { return call_notation(call, draw); }
math_box render_paren_node(s_object *e, bool draw) { return call_notation(e, draw); }

math_box render_brace_node(s_object *e, bool draw) {
    // Only the first element is laid out, and the braces themselves are not drawn.
    return e->length > 0 ? layout_expression(e->value.tree[0], draw) : math_box{};
}

math_box render_paren_call(s_object *call, bool draw) {
    math_box b = big_glyph(40, draw);
    // Unlike call_notation, an absent argument gives a warning here, through layout_argument.
    b = join_boxes(b, layout_argument(call, 1, draw));
    b = italic_correction(b, draw);
    return join_boxes(b, big_glyph(41, draw));
}

math_box render_brace_call(s_object *call, bool draw) { return layout_argument(call, 1, draw); }

math_box render_list(s_object *call, bool draw) { return comma_list(call, 1, draw); }

math_box render_paste(s_object *call, bool draw) {
    math_box b;
    for (int i = 1; i < call->length; i++) {
        b = join_boxes(b, layout_expression(call->value.tree[i], draw));
        // Paid between elements only; what the last one owes stays in the box for whatever follows
        // the paste.
        if (i + 1 < call->length) b = italic_correction(b, draw);
    }
    return b;
}

math_box render_face(s_object *call, bool draw, int font) {
    const int previous = set_font(font);
    struct back {
        int f;
        // The font returns after the argument's box is complete. The box keeps its italic, so
        // upright text after a slanted face can still be spaced.
        ~back() { set_font(f); }
    } restore{previous};
    return layout_argument(call, 1, draw);
}

math_box render_style(s_object *call, bool draw, int style) {
    const int previous = state().math_style;
    struct back {
        int s;
        // Goes through set_style rather than assigning the field, so the expansion word returns
        // along with the style code.
        ~back() { set_style(s); }
    } restore{previous};
    set_style(style);
    return layout_argument(call, 1, draw);
}

math_box render_phantom(s_object *call, bool draw, bool vertical) {
    // Measured with draw off, so nothing appears on the device.
    math_box b = layout_argument(call, 1, false);
    if (vertical) {
        // Keeps height and depth but takes no room across, which is why the pen is not moved here.
        b.width = 0;
        b.italic = 0;
        return b;
    }
    // Called only for the pen movement, which must equal the width reported in b; the box from gap
    // is not needed.
    gap(b.width, draw);
    return b;
}

}  // namespace math
