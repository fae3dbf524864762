// The storage switches: what start-up, the options and the test hooks set and
// the allocator's inline roads read.  One record at a fixed address, so those
// roads test a switch without a load; shared, like the heap they steer, by
// every engine of the process.
#pragma once

#include <cstdint>

struct storage_switch_record {
    // ---- heap.cc
    // Nonzero while something watches every heap call (storage_watch_bits of
    // allocation.h); the quick roads of the allocator run only while it is 0.
    int storage_watch = 0;
    int reload_requested = 0;        // a reload was requested by mem_exceeded
    // ---- arenas.cc
    int zero_new_blocks = -1;        // zeroing of new arenas: 1 on, 0 off, -1 not yet decided
    // ---- refcount.cc
    int alloc_ptr_enabled = -1;      // -1: decided on first use from S_USE_ALLOC_PTR
    // ---- mmap.cc (mem_init sets them)
    long map_threshold = 2147483647L;  // bytes from which stored objects are mapped
    int32_t map_protection = 3;      // protection of new maps
    int32_t map_read_type = 2;       // type of maps made when reading (S_MAP_PRIVATE)
};

extern storage_switch_record s_switches;
