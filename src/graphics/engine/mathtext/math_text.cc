// The entry points of mathematical annotation: GMathText at a position,
// GMMathText in a margin, the measures GExpressionWidth and
// GExpressionHeight, and the .Call routines smathtext and smmathtext.  Each
// lays the expression out once to measure it and once to draw it, and
// leaves the parameter block's expansion, font and rotation as it found
// them, also when an error unwinds out of the layout.
#include <S_graphics.h>

#include <cmath>

#include "core/core.h"
#include "graphics/engine/engine.h"
#include "graphics/engine/device.h"
#include "graphics/engine/mathtext/math_layout.h"

using namespace bgrp_word;

namespace {

constexpr double radians_per_degree = 0.017453292519943295;

// The words the layout changes and the layout state's style, put back.
// Annotation is not clipped to the plot region (margin annotation lies
// outside it): the clip rectangle is the device's extent meanwhile.
struct annotation_guard {
    float expansion, font_word, rotation, clip_box[4];
    int style;
    annotation_guard()
        : expansion(bgrp()[cex_abs]), font_word(bgrp()[font]), rotation(bgrp()[srt]),
          style(math::state().math_style) {
        float *w = bgrp();
        for (int i = 0; i < 4; i++) clip_box[i] = w[clip + i];
        w[clip] = w[dev_x1], w[clip + 1] = w[dev_x2], w[clip + 2] = w[dev_y1], w[clip + 3] = w[dev_y2];
        math::state().depth = 0;
        math::state().warned.clear();
    }
    ~annotation_guard() {
        float *w = bgrp();
        w[cex_abs] = expansion;
        w[font] = font_word;
        w[srt] = rotation;
        for (int i = 0; i < 4; i++) w[clip + i] = clip_box[i];
        math::state().math_style = style;
        math::state().depth = 0;
    }
    annotation_guard(const annotation_guard &) = delete;
    annotation_guard &operator=(const annotation_guard &) = delete;
};

void check_metrics(device_record *dd) {
    double a, d, w;
    char_metrics(0, S_UNITS_INCHES, &a, &d, &w, dd);
    if (a == 0 && d == 0 && w == 0) math::warn_once("Metric information not yet available for this device");
}

// The first element of an expression vector or list; null when it has none.
s_object *first_element(s_object *expr) {
    if (!expr || expr->length < 1 || !expr->value.tree) return nullptr;
    if (expr->mode == S_MODE_LIST || expr->mode == TOK_EXPRESSION || expr->mode >= S_MODE_FIRST_LANGUAGE)
        return expr->value.tree[0];
    return nullptr;
}

// A margin line of a side as a raster coordinate across that side, from
// the edge of the plot region (margins) or of the inner region (outer
// margins), as the library's margin text places it: one line is 1em times
// mex, undone of the relative expansion.
double margin_raster(int side, double line, bool outer) {
    const float *w = bgrp();
    const bool horizontal = side % 2 == 1;  // sides 1 and 3 run along x
    const double rel = w[base_cex] != 0 ? w[cex_abs] / w[base_cex] : 1;
    const double em_user = horizontal ? w[em + 1] : w[em];
    const double scale = std::fabs(horizontal ? w[y_scale] : w[x_scale]);
    const double step = em_user * scale * w[mex] / rel;
    double edge;
    if (outer) {
        const double lo = horizontal ? w[dev_y1] : w[dev_x1], hi = horizontal ? w[dev_y2] : w[dev_x2];
        const double f = side == 1 ? w[omd + 2] : side == 2 ? w[omd] : side == 3 ? w[omd + 3] : w[omd + 1];
        edge = lo + f * (hi - lo);
    } else {
        const double u = side == 1 ? w[usr + 2] : side == 2 ? w[usr] : side == 3 ? w[usr + 3] : w[usr + 1];
        edge = horizontal ? w[y_scale] * u + w[y_offset] : w[x_scale] * u + w[x_offset];
    }
    return edge + (side <= 2 ? -1 : 1) * line * step;
}

// A position to inches.  Codes 2-5 (outer margins) and 8-11 (margins) read
// x as the position along the side in user coordinates and y as the margin
// line; the other codes convert as GConvert does.
void to_inches(double &x, double &y, int units, device_record *dd) {
    const bool outer = units >= 2 && units <= 5, margin = units >= 8 && units <= 11;
    if (!outer && !margin) {
        GConvert(&x, &y, units, S_UNITS_INCHES, dd);
        return;
    }
    const float *w = bgrp();
    const int side = outer ? units - 1 : units - 7;
    const double across = margin_raster(side, y, outer);
    double rx, ry;
    if (side % 2 == 1) {
        rx = w[x_scale] * x + w[x_offset];
        ry = across;
    } else {
        rx = across;
        ry = w[y_scale] * x + w[y_offset];
    }
    x = rx * w[raster_x];
    y = ry * w[raster_y];
}

void begin_layout(device_record *dd) {
    math::layout_state &st = math::state();
    st.math_device = dd;
    st.math_style = 8;
    math::set_font(1);
}

}  // namespace

extern "C" {

void GMathText(double x, double y, int units, s_object *expr, double xc, double yc, double rot,
               device_record *dd) {
    annotation_guard guard;
    check_metrics(dd);
    math::layout_state &st = math::state();
    st.base_expansion = bgrp()[cex_abs];
    begin_layout(dd);
    s_object *e = first_element(expr);
    if (!e) return;
    const math::math_box B = math::layout_expression(e, false);
    to_inches(x, y, units, dd);
    st.ref_x = x;
    st.ref_y = y;
    st.pen_x = std::isfinite(xc) ? x - xc * B.width : x;
    st.pen_y = std::isfinite(yc) ? y + B.depth - (B.height + B.depth) * yc : y;
    st.text_angle = rot;
    st.cos_a = std::cos(rot * radians_per_degree);
    st.sin_a = std::sin(rot * radians_per_degree);
    // The drawing pass starts with the style and expansion of the measuring one.
    math::set_style(8);
    math::set_font(1);
    math::layout_expression(e, true);
}

void GMMathText(s_object *expr, int side, double line, int outer, double at, int las, device_record *dd) {
    const double N = NAN;
    const float *w = bgrp();
    const double w25 = w[char_xoff], w26 = w[char_yoff];
    double rotation = 0, yc = 0, used = line;
    int units = 0;
    if (side >= 1 && side <= 4) {
        units = outer ? 1 + side : 7 + side;
        const bool across = side % 2 == 1 ? (las == 2 || las == 3) : (las == 1 || las == 2);
        if (across) {
            rotation = side % 2 == 1 ? 90 : 0;
            yc = 0.5;
        } else {
            rotation = side % 2 == 1 ? 0 : 90;
            yc = N;
            used = side == 1 || side == 4 ? line + 1 - w26 : line + w26;
        }
    }
    GMathText(at, used, units, expr, w25, yc, rotation, dd);
}

double GExpressionWidth(s_object *expr, int units, device_record *dd) {
    annotation_guard guard;
    begin_layout(dd);
    const math::math_box B = math::layout_expression(expr, false);
    return units == S_UNITS_INCHES ? B.width : GConvertXUnits(B.width, S_UNITS_INCHES, units, dd);
}

double GExpressionHeight(s_object *expr, int units, device_record *dd) {
    annotation_guard guard;
    begin_layout(dd);
    const math::math_box B = math::layout_expression(expr, false);
    const double h = B.height + B.depth;
    return units == S_UNITS_INCHES ? h : GConvertYUnits(h, S_UNITS_INCHES, units, dd);
}

}  // extern "C"

namespace {

double first_double(s_object *x, const char *what) {
    if (!x || x->length < 1 || (x->mode != S_MODE_DOUBLE && x->mode != S_MODE_INT && x->mode != S_MODE_REAL))
        s_error(S_evaluator, "mathematical annotation: %s must be numeric", what);
    if (x->mode == S_MODE_DOUBLE) return x->value.Double[0];
    if (x->mode == S_MODE_REAL) return x->value.Float[0];
    return x->value.Long[0] == static_cast<int32_t>(S_NA_WORD) ? NAN : x->value.Long[0];
}

void require_device() {
    if (!device_usable()) s_error(S_evaluator, "no graphics device is open for mathematical annotation");
}

}  // namespace

extern "C" {

s_object *smathtext(s_object *x, s_object *y, s_object *expr, s_object *, s_object *rot) {
    const double xv = first_double(x, "x"), yv = first_double(y, "y"), r = first_double(rot, "srt");
    require_device();
    GMathText(xv, yv, S_UNITS_NDC, expr, 0, 0, r, current_device());
    return S_void;
}

s_object *smmathtext(s_object *expr, s_object *side, s_object *line, s_object *outer, s_object *at, s_object *las) {
    const double s = first_double(side, "side"), l = first_double(line, "line"), o = first_double(outer, "outer");
    const double a = first_double(at, "at"), la = first_double(las, "las");
    require_device();
    GMMathText(expr, static_cast<int>(s), l, o != 0, a, static_cast<int>(la), current_device());
    return S_void;
}

}  // extern "C"
