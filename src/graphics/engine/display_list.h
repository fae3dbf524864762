// Display lists: each device's record of its current page (the parameter
// block once in full, then the changed words before each primitive, and the
// primitives with private copies of their coordinates), for replay on the
// same device and for copying, rescaled, to another.
//
// Invariant: `recorded` always equals the block that replaying the entries
// from the start produces; after an eject or S_init_displaylist the list
// starts with an INITPAR entry.
#pragma once
#ifndef KELB_IN_GRAPHICS_ENGINE
#error "graphics/engine/display_list.h is private to src/graphics/engine/: include graphics/engine/engine.h"
#endif

#include <S.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/engine/engine.h"

enum display_type : int32_t {
    DISPLAY_LINES = 1,
    DISPLAY_POLYGON = 2,
    DISPLAY_POINTS = 3,
    DISPLAY_SEGMENTS = 4,
    DISPLAY_TEXT = 5,
    DISPLAY_DIFFPAR = 6,
    DISPLAY_INITPAR = 7,
    DISPLAY_BRUSH = 8,  // named only
    DISPLAY_SPIN = 9,   // named only
    DISPLAY_IMAGE = 10,
};

struct display_list_entry {
    display_type type = DISPLAY_LINES;
    std::vector<float> a, b, c, d;  // x, y (x0, y0, x1, y1; image x, y, z; DIFFPAR pairs in a)
    std::string text;               // DISPLAY_TEXT
    int32_t n = 0;                  // values per array (count for DIFFPAR, INITPAR)
    int32_t nx = 0, ny = 0, nz = 0; // image
    float x = 0, y = 0, adj = 0;    // text position and justification
    float zmin = 0, zmax = 0, blank = 0;  // image
};

struct display_list_head {
    std::vector<display_list_entry> entries;
    float recorded[bgrp_word::count] = {};     // the block as recorded so far
    int rescale = 0;                           // 1 while a copied list is rescaled
    float source[bgrp_word::count] = {};       // the copy's source block
    float destination[bgrp_word::count] = {};  // the copy's destination block
};

display_list_head *disp_alloc_head();
void disp_free_head(display_list_head *head);

// Recording on the current device; each does nothing when its list is inhibited.
void disp_saveam();
void disp_zinitz(const float *block, long n);
void disp_zpntsz(const float *x, const float *y, const int32_t *n);
void disp_zlinsz(const float *x, const float *y, const int32_t *n);
void disp_zpolyz(const float *x, const float *y, const int32_t *n);
void disp_zsegsz(const float *x0, const float *y0, const float *x1, const float *y1, const int32_t *n);
void disp_ztextz(const float *x, const float *y, const char *s, const int32_t *n, const float *adj);
void disp_zimagz(const float *x, const float *y, const float *z, const int32_t *nx,
                 const int32_t *ny, const int32_t *nz, const float *zmin, const float *zmax,
                 const float *blank);
void disp_zejecz();
void disp_zwrapz();

// The rescaled parameter block L of a copied record R from source page S to
// destination page D (all 200 words); exposed for its tests.
void disp_rescaled_block(const float *R, const float *S, const float *D, float *L);

extern "C" {
S_EXPORT void S_dump_displaylist(int32_t *verbose);
S_EXPORT void S_init_displaylist();
}
