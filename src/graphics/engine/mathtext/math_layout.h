// The typesetter of mathematical annotation: the box every sub-expression
// is measured into, the layout state shared by the renderers (pen,
// reference point, rotation, style), the styles with their expansions, the
// font parameters and the drawing primitives.  Lengths are inches, in the
// unrotated frame of the annotation; the pen moves right and up.
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/mathtext/math_layout.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <S.h>

#include <string>
#include <vector>

struct device_record;
struct evaluator_record;

namespace math {

struct math_box {
    double height = 0;  // above the baseline
    double depth = 0;   // below the baseline, positive downward
    double width = 0;   // advance
    double italic = 0;  // owed when something upright follows a slanted glyph
    int simple = 0;     // 1: one glyph or a run of characters
};

inline math_box make_box(double h, double d, double w) { return math_box{h, d, w, 0, 0}; }
math_box join_boxes(const math_box &a, const math_box &b);
math_box overlay_boxes(const math_box &a, const math_box &b);
math_box raise_box(math_box b, double s);
math_box enlarge_box(math_box b, double dh, double dd, double dw);

// The state every layout pass reads; one per engine (graphics_st().math).
struct layout_state {
    device_record *math_device = nullptr;  // drawn on
    int math_style = 8;                    // 1..8, odd codes cramped
    double base_expansion = 1.0;      // word 17 when the last GMathText began
    double ref_x = 0, ref_y = 0;      // anchor, inches
    double pen_x = 0, pen_y = 0;      // next glyph's origin, inches, unrotated
    double text_angle = 0, cos_a = 1, sin_a = 0;  // rotation in degrees and its cosine, sine
    int depth = 0;                    // nesting of layout_expression now running
    // Messages given during the current entry point: each is given once,
    // although the expression is laid out more than once.
    std::vector<std::string> warned;
};
layout_state &state();

// ---- styles and fonts ----
void set_style(int code);
int superscript_style(int s);
int subscript_style(int s);
int numerator_style(int s);
int denominator_style(int s);
int cramped_style(int s);
// Sets the font word, returning the previous font.
int set_font(int f);
int current_font();

// ---- measures (inches) ----
double x_height();
double cap_height();
double axis_height();
double quad();
double rule_thickness();
double thin_space();
double medium_space();
double thick_space();
double narrow_space();
double TeX(int which);

// ---- pen ----
void move_across(double dx);
void move_up(double dy);
void set_pen(double x, double y);
void drawing_point(double &x, double &y);

// ---- primitives ----
math_box glyph(int code, bool draw);
math_box big_glyph(int code, bool draw);
math_box string_run(const char *text, bool draw);
math_box italic_correction(math_box b, bool draw);
math_box gap(double w, bool draw);
// A rule from the pen through n - 1 moves (dx, dy), drawn only when draw.
void rule(int n, const double *dx, const double *dy);
// An S warning, given once per entry point.
void warn_once(const char *message);
void warn_invalid();

// ---- layout ----
math_box layout_expression(s_object *e, bool draw);
math_box layout_call(s_object *call, bool draw);
// Element k of a call; null when the call has no such element.
s_object *argument(s_object *call, int k);
// Argument k laid out; an absent one is an empty box with a warning.
math_box layout_argument(s_object *call, int k, bool draw);
math_box raise_element(s_object *e, double dx, double dy, bool draw);
const char *name_text(s_object *e);
bool is_name(s_object *e, const char *text);

// ---- renderers (math_constructs.cc, math_leaves.cc) ----
math_box render_subscript(s_object *call, bool draw);
math_box render_superscript(s_object *call, bool draw);
math_box render_fraction(s_object *call, bool draw, bool with_rule);
math_box render_radical(s_object *call, bool draw);
math_box render_widetilde(s_object *call, bool draw);
math_box render_widehat(s_object *call, bool draw);
math_box render_bar(s_object *call, bool draw);
math_box render_accent(s_object *call, bool draw);
math_box render_group(s_object *call, bool draw);
math_box render_bgroup(s_object *call, bool draw);
math_box render_operator(s_object *call, bool draw);
math_box render_integral(s_object *call, bool draw);
math_box render_abs(s_object *call, bool draw);

math_box render_name(s_object *e, bool draw);
math_box render_number(s_object *e, bool draw, evaluator_record *ev);
math_box render_string(s_object *e, bool draw);
math_box render_dots(s_object *e, bool draw);
math_box render_space(s_object *call, bool draw);
math_box render_binary(s_object *call, bool draw);
math_box render_relation(s_object *call, bool draw);
math_box render_function(s_object *call, bool draw);
math_box render_paren_node(s_object *e, bool draw);
math_box render_brace_node(s_object *e, bool draw);
math_box render_paren_call(s_object *call, bool draw);
math_box render_brace_call(s_object *call, bool draw);
math_box render_list(s_object *call, bool draw);
math_box render_paste(s_object *call, bool draw);
math_box render_face(s_object *call, bool draw, int font);
math_box render_style(s_object *call, bool draw, int style);
math_box render_phantom(s_object *call, bool draw, bool vertical);
math_box comma_list(s_object *e, int from, bool draw);

}  // namespace math
