// Stroked fonts: characters drawn as polylines read from an S object
// "font." + name (components left, right and Data, one glyph per printable
// character, every coordinate a character whose code minus 77 is the
// value), so that text can be scaled and rotated on any device.  A font is
// named by the entry gtfont_ returns; 0 is the device's own text.  Only
// fdeltz_ is reachable from S: the others take string indices and font
// entries that only the engine's own callers can vouch for.
#pragma once
#ifndef KELB_IN_GRAPHICS_COMMANDS
#error "graphics/commands/stroked_fonts.h is private to src/graphics/commands/: include graphics/commands/commands.h"
#endif

#include <S.h>

#include <cstddef>
#include <cstdint>

extern "C" {
int32_t gtfont_(const int32_t *name);
void ptfont_(const int32_t *font, int32_t *left, int32_t *right, int32_t *data);
float flengz_(const char *s, const int32_t *font, size_t s_len);
S_EXPORT float fdeltz_(float *l1, float *r1, float *t1, float *b1, float *l2, float *r2, float *t2, float *b2,
                       const float *angle);
void fdraw_(const char *glyph, const float *x, const float *y, const float *sx, const float *sy,
                     const float *angle, size_t glyph_len);
void legnfz_(const float *x, const float *y, const char *s, const int32_t *n, const float *adj,
                      const int32_t *font, size_t s_len);
float fspwid_(const int32_t *font);
}
