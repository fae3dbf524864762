// The graphical parameter block of the current device: 200 single-precision
// words, numbered from 0, that the device table swaps on every switch and
// the display lists record.  Word numbers are part of the display-list and
// driver formats: they never move.  The library's routines over the block
// are in graphics/plots/.
#pragma once

#include <cstdint>

namespace bgrp_word {
// ---- device words (0-38), set by a driver's open routine ----
constexpr int char_scaling = 0;  // 0: fixed character cells
constexpr int lpp = 5;           // last plotting position x, y (5, 6)
constexpr int lty = 7;
constexpr int lwd = 8;
constexpr int col = 9;
constexpr int unread10 = 10;
constexpr int srt = 13;
constexpr int pch = 14;
constexpr int ask = 15;
constexpr int scaled = 16;       // 3.0 after a successful zscalz_
constexpr int cex_abs = 17;      // absolute expansion; cex = word 17 / word 88
constexpr int cell_w = 19;       // character cell in rasters (19, 20)
constexpr int cell_h = 20;
constexpr int dev_x1 = 21;       // device extent in rasters (21-24)
constexpr int dev_x2 = 22;
constexpr int dev_y1 = 23;
constexpr int dev_y2 = 24;
constexpr int char_xoff = 25;    // reference point in the cell (25, 26)
constexpr int char_yoff = 26;
constexpr int raster_x = 27;     // inches per raster (27, 28)
constexpr int raster_y = 28;
constexpr int dev = 29;          // device code
constexpr int text_rotation = 30;
constexpr int clip = 31;         // clip rectangle in rasters: 31-34
constexpr int x_offset = 35;     // raster x = w35 + w36 * x
constexpr int x_scale = 36;
constexpr int y_offset = 37;     // raster y = w37 + w38 * y
constexpr int y_scale = 38;
constexpr int device_words = 39;
// ---- library words (39-130) ----
constexpr int plt = 39;          // 39-42
constexpr int fig = 43;          // 43-46
constexpr int crt = 47;
constexpr int frm = 48;
constexpr int mai = 49;          // 49-52: bottom, left, top, right
constexpr int mex = 53;
constexpr int pin = 54;          // 54, 55
constexpr int lab = 56;          // 56-58
constexpr int blk = 59;
constexpr int usr = 60;          // 60-63
constexpr int xpd = 64;
constexpr int tck = 65;
constexpr int cxy = 66;          // 66, 67
constexpr int csm = 68;
constexpr int rsz = 69;          // 69, 70
constexpr int em = 71;           // 1em: 71, 72
constexpr int cin = 73;          // 73, 74
constexpr int uin = 75;          // 75, 76
constexpr int font = 78;
constexpr int mfg = 79;          // 79-82: row, column, rows, columns
constexpr int csr = 83;
constexpr int unread84 = 84;
constexpr int ncp = 85;          // 85, 86
constexpr int base_cex = 88;
constexpr int omd = 89;          // 89-92
constexpr int smo = 93;
constexpr int err = 95;
constexpr int pty = 96;
constexpr int din = 97;          // 97, 98
constexpr int adj = 99;
constexpr int unread100 = 100;
constexpr int xaxt = 101;
constexpr int xaxs = 102;
constexpr int xaxp = 103;        // 103-105
constexpr int yaxt = 106;
constexpr int yaxs = 107;
constexpr int yaxp = 108;        // 108-110
constexpr int mgp = 111;         // 111-113
constexpr int las = 114;
constexpr int tsp = 115;         // 115-117
constexpr int bty = 118;
constexpr int omo = 119;
constexpr int used = 120;        // figure used; the users' `new` is its negation
constexpr int fty = 121;
constexpr int fin = 122;         // 122, 123
constexpr int mkh = 127;
constexpr int acc = 129;
constexpr int exp = 130;
constexpr int meaningful = 131;  // 131-199 stay 0
constexpr int count = 200;
}  // namespace bgrp_word

// The block of the current device (a field of the graphics state).
float *bgrp();

// Flags are on above 0.5; whole numbers and letters read by truncation.
inline bool bgrp_flag(int word) { return bgrp()[word] > 0.5f; }
inline int32_t bgrp_int(int word) { return static_cast<int32_t>(bgrp()[word]); }
