// Stored-object images: the byte layout shared by object files and the
// __Objects index, and the reader (object_reader.h) and writer of one
// object image.
//
// Layout: an 8-byte header (0, "S V", "4-M", version), the class name, the
// mode and length, then the values part by mode.  Padding is counted from the
// start of the file (of __Objects for packed images).  Words are 4 bytes; a
// "long" is 4 or 8 bytes as bit 0x40 of the version byte says.  The engine
// writes version 3, little-endian, 4-byte longs; it reads both byte orders,
// both long widths and versions 0 to 3.
#pragma once
#ifndef KELB_IN_DB
#error "db/store_format.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"

