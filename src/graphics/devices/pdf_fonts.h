// The 35 standard fonts as the PDF device names them: base names, whether
// the font takes the device's encoding, ascenders and advance widths
// (fixed for the monospaced and symbol fonts, else the generated tables).
#pragma once
#ifndef KELB_IN_GRAPHICS_DEVICES
#error "graphics/devices/pdf_fonts.h is private to src/graphics/devices/: include graphics/devices/devices.h"
#endif

#include <cstddef>

struct pdf_font {
    const char *name;  // the /BaseFont name
    bool encoded;      // carries /Encoding 5 0 R
    int ascender;      // 1/1000 em, used as the character height
    int fixed;         // advance of every character; 0: from the width table
};

// Font number 1-35.
const pdf_font &pdf_font_info(int number);
// The advance of character code c (0-255) in 1/1000 em.
int pdf_char_width(int number, unsigned char c);
