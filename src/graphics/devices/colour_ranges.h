// Colour range texts for devices with colour tables: a short text such
// as "2:16,0:360" naming a range of colour numbers with their hue,
// lightness and saturation (HLS, blue at hue 0, red at 120, green at 240),
// parsed by color_spec and written into arrays by color_fill; and the
// conversions between HLS and RGB.
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/colour_ranges.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <S.h>

#include <cstdint>

struct evaluator_record;

extern "C" {
// Parses *spec (nothing when null); answers the colour number at the to end
// of the range, also stored in *last.  A bad text is an S error and keeps
// the range of the last successful parse.
S_EXPORT int32_t color_spec(char **spec, int32_t *last, evaluator_record *ev);
// Writes the entries of the last parsed range (entry = colour number - 1).
S_EXPORT void color_fill(double *hue, double *lightness, double *saturation);
S_EXPORT void hlsrgb(double h, double l, double s, float *r, float *g, float *b);
S_EXPORT void rgbhls(double r, double g, double b, float *h, float *l, float *s);
S_EXPORT double S_fmax(double a, double b);
S_EXPORT double S_fmin(double a, double b);
}
