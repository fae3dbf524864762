// The shared index memory and the storage stack of compiled code.
//
// Compiled and old-S routines address their data by 32-bit indices from one
// origin B at three scales: item k (4 bytes) at B + 4k, double item d at
// B - 4 + 8d, character c at B - 29 + c.  B lies at the start of one large
// zero-filled reservation, so every index handed out stays within 32 bits;
// storage-stack records and raw allocations come from a bump allocator in
// it.  Control words are items 1 to 10: 1 the live record count, 2 the guard
// word (0 while intact), 3 the item index of the newest record, 4 a
// statistic no routine changes.
//
// Every allocation is tagged with the storage frame that was current when it
// was made; records of frames cleared since then leave the chain (and the
// live count) at the next storage-stack call, and their space is reused.
#pragma once
#ifndef KELB_IN_FFI
#error "ffi/index_memory.h is private to src/ffi/: include ffi/ffi.h"
#endif

#include "ffi/ffi.h"
