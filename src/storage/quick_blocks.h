// The quick road of the small values blocks: declared in the face, storage/storage.h.
#pragma once
#ifndef KELB_IN_STORAGE
#error "storage/quick_blocks.h is private to src/storage/: include storage/storage.h"
#endif

#include "storage/storage.h"
